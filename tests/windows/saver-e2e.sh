#!/usr/bin/env bash
# saver-e2e.sh TEMPLATE BUILD_DIR CASE: vintrel.scr run under Wine as the
# screen-saver host and the user would, on a private 640x480x16 X display
# and a private copy of the Wine prefix.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-lib.sh"

if [[ ${1:-} != --on-display ]]; then
  template=$1 build=$2 case=$3
  use_private_prefix "$template"
  # The saver runs from a folder of its own, with a blank in its name as
  # installed savers often have.
  app="$VW_WORK/Vintrel Saver"
  mkdir -p "$app"
  cp "$build/vintrel.scr" "$build/flake.bmp" "$app/"
  [[ $case == missing_picture_shows_box_then_ends ]] || cp "$build/vintrel.bmp" "$app/"
  "$here/../support/with-xvfb" 640x480x16 -- "$0" --on-display "$case" "$app" "$build"
  exit $?
fi
case=$2 app=$3 build=$4
scr="$app/vintrel.scr"
key='HKCU\Software\vintrel\Settings'
value='Number of Snowflakes'
fail() { echo "FAILED: $*" >&2; exit 1; }

# The stored count as text, or "<absent>". Through reg export and import
# (UTF-16 files): reg query prints in the console's code page, which loses
# characters.
stored_count() {
  local line
  if ! wine reg export "$key" "$VW_WORK/out.reg" /y >/dev/null 2>&1; then
    echo "<absent>"
    return
  fi
  line=$(iconv -f UTF-16 -t UTF-8 "$VW_WORK/out.reg" | tr -d '\r' | grep -a "^\"$value\"=\"" || true)
  if [[ -z $line ]]; then
    echo "<absent>"
    return
  fi
  line=${line#"\"$value\"=\""}
  line=${line%\"}
  line=${line//\\\"/\"}
  echo "${line//\\\\/\\}"
}
store_count() {
  local text=${1//\\/\\\\}
  text=${text//\"/\\\"}
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n"%s"="%s"\r\n' \
    "${key/HKCU/HKEY_CURRENT_USER}" "$value" "$text" | iconv -f UTF-8 -t UTF-16 >"$VW_WORK/in.reg"
  wine reg import "$VW_WORK/in.reg" >/dev/null 2>&1 || fail "could not store \"$1\""
}

start() {
  # Wine turns the pointer's first position into a movement from 0, 0; park
  # it there so that the saver starts from stillness.
  xdotool mousemove 0 0
  wine "$scr" "$@" >"$VW_LOG" 2>&1 &
  pid=$!
}

# Waits for the end; the exit status must be the one given (0 unless told).
expect_exit_within() {
  local seconds=$1 expected=${2:-0} status=0
  wait_for_exit "$pid" "$seconds" || fail "still running after ${seconds}s"
  wait "$pid" || status=$?
  [[ $status == "$expected" ]] || fail "exit status $status, expected $expected"
}

screenshot() { xwd -root -silent | convert xwd:- "ppm:$1"; }

# Polls until a screenshot passes the frame check; the last one is kept.
expect_frames() {
  convert "$build/vintrel.bmp" "ppm:$VW_WORK/backdrop.ppm"
  convert "$build/flake.bmp" "ppm:$VW_WORK/flake.ppm"
  local deadline=$((SECONDS + 90))
  until screenshot "$VW_WORK/first.ppm" &&
        "$here/frame-check.py" "$VW_WORK/first.ppm" "$VW_WORK/backdrop.ppm" "$VW_WORK/flake.ppm" >"$VW_WORK/check.txt"; do
    kill -0 "$pid" 2>/dev/null || { cat "$VW_LOG" >&2; fail "the saver ended before drawing a frame"; }
    ((SECONDS < deadline)) || { cat "$VW_WORK/check.txt" >&2; fail "no frame as expected within 90s"; }
    sleep 1
  done
  cat "$VW_WORK/check.txt"
  # Frames go on: the flakes have moved a second later.
  sleep 1
  screenshot "$VW_WORK/second.ppm"
  "$here/frame-check.py" "$VW_WORK/second.ppm" "$VW_WORK/backdrop.ppm" "$VW_WORK/flake.ppm" "$VW_WORK/first.ppm" ||
    fail "the next frame is not as expected, or nothing moved"
}

open_setup() {
  start /c
  dialog=$(wait_for_window "Vintrel Setup" 60) || fail "no \"Vintrel Setup\" window"
  # No window manager here: the pointer's window has the keyboard.
  xdotool mousemove --window "$dialog" 20 20
  sleep 0.5
}

VW_LOG="$(mktemp)"
trap 'rm -f "$VW_LOG"' EXIT

case $case in
  saver_draws_frames_and_ends_on_key)
    start /s
    expect_frames
    # Held for a moment, as a finger does: the saver polls the keyboard's
    # state once a frame, and a busy machine may make frames slow.
    xdotool keydown a
    sleep 0.5
    xdotool keyup a
    expect_exit_within 30
    ;;
  saver_ends_on_pointer_movement)
    start /s
    expect_frames
    xdotool mousemove 200 150
    expect_exit_within 30
    ;;
  switch_a_ends_at_once | switch_p_ends_at_once)
    [[ $case == switch_a_ends_at_once ]] && switch=(/a) || switch=(/p 1234)
    start "${switch[@]}"
    expect_exit_within 30
    # Nothing opened: no window of the program ever mapped a frame.
    screenshot "$VW_WORK/after.ppm"
    [[ $(convert "$VW_WORK/after.ppm" -format '%[fx:maxima]' info:) == 0 ]] || fail "something was drawn"
    [[ $(stored_count) == "<absent>" ]] || fail "the setting was touched"
    ;;
  setup_saves_typed_text)
    open_setup
    # The text box has the focus with its text (the default 100) selected.
    xdotool key 5 0 0 Return
    expect_exit_within 30
    [[ $(stored_count) == 500 ]] || fail "stored \"$(stored_count)\", expected \"500\""
    ;;
  setup_saves_empty_text)
    open_setup
    xdotool key BackSpace Return
    expect_exit_within 30
    [[ $(stored_count) == "" ]] || fail "stored \"$(stored_count)\", expected an empty text"
    ;;
  setup_keeps_setting_on_escape | setup_keeps_setting_on_close)
    store_count 42
    open_setup
    xdotool key 9
    [[ $case == setup_keeps_setting_on_escape ]] && xdotool key Escape || xdotool key alt+F4
    expect_exit_within 30
    [[ $(stored_count) == 42 ]] || fail "stored \"$(stored_count)\", expected \"42\" kept"
    ;;
  setup_round_trips_stored_text)
    # Shown as stored (blanks and non-ASCII included), edited at its end,
    # saved back exactly.
    text=' Schnee ❄ äöü 12 '
    store_count "$text"
    [[ $(stored_count) == "$text" ]] || fail "could not store the text to start from"
    open_setup
    xdotool key End 7 Return
    expect_exit_within 30
    [[ $(stored_count) == "${text}7" ]] || fail "stored \"$(stored_count)\", expected \"${text}7\""
    ;;
  hostile_pictures_show_box_then_fail)
    # A picture file of 154 bytes whose header claims a huge size, as the
    # backdrop and then as the flake: refused before anything large is
    # allocated, with the set-up box naming the file.
    for claim in vintrel.bmp:9000 flake.bmp:11000; do
      file=${claim%%:*} side=${claim##*:}
      cp "$build/vintrel.bmp" "$build/flake.bmp" "$app/"
      python3 -c 'import struct, sys
side = int(sys.argv[2])
header = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, 0, 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(b"BM" + struct.pack("<IHHI", 154, 0, 0, 54) + header + b"\x80" * 100)' "$app/$file" "$side"
      WINEDEBUG=-all,+msgbox start /s
      box=$(wait_for_window "SCRNSAVE:Vintrel" 60) || fail "$file: no message box"
      grep -a -q "MSGBOX_OnInit L\"Error Number Returned: -2005529767 Error Message: The picture file .*$file.* too short to hold them" "$VW_LOG" ||
        { cat "$VW_LOG" >&2; fail "$file: the box does not say why"; }
      # The peak of the process's life so far, less the libraries it maps
      # (Wine's and its OpenGL's, some 75 MB, also there when all is well).
      own=$(awk '/^VmHWM:/ {peak = $2} /^RssFile:|^RssShmem:/ {shared += $2} END {print peak - shared}' "/proc/$pid/status")
      echo "$file claiming $side x $side: peak resident $(awk '/^VmHWM:/ {print int($2 / 1024)}' "/proc/$pid/status") MB, of its own $((own / 1024)) MB"
      ((own > 0 && own < 100 * 1024)) || fail "$file: $own kB of memory of its own at the peak"
      eval "$(xdotool getwindowgeometry --shell "$box")"
      xdotool mousemove --window "$box" $((WIDTH / 2)) $((HEIGHT - 20)) click 1
      expect_exit_within 30 2
    done
    ;;
  missing_picture_shows_box_then_ends)
    WINEDEBUG=-all,+msgbox start /s
    box=$(wait_for_window "SCRNSAVE:Vintrel" 60) || fail "no message box"
    grep -q 'MSGBOX_OnInit L"Error Number Returned: -' "$VW_LOG" ||
      { cat "$VW_LOG" >&2; fail "the box does not begin with \"Error Number Returned: -\""; }
    grep -o 'MSGBOX_OnInit L".*"' "$VW_LOG"
    kill -0 "$pid" 2>/dev/null || fail "the process ended before the box was answered"
    # Click OK: the one button, centred at the bottom of the box.
    eval "$(xdotool getwindowgeometry --shell "$box")"
    xdotool mousemove --window "$box" $((WIDTH / 2)) $((HEIGHT - 20)) click 1
    # A failed set-up is no success (platform/run_outcome.h).
    expect_exit_within 30 2
    ;;
  *)
    fail "no case named $case"
    ;;
esac
echo "$case: passed"
