#!/usr/bin/env bash
# saver-e2e.sh TEMPLATE BUILD_DIR CASE [ARGUMENTS...]: vintrel.scr run under
# Wine as the screen-saver host and the user would, on a private 640x480x16 X
# display and a private copy of the Wine prefix. The display starts with the
# pointer at its centre. The cases named monitors_* run on monitors of their
# own instead (with-monitors), given as their first two arguments: the
# depth and the sizes (WxH,WxH, the primary first).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-lib.sh"

if [[ ${1:-} != --on-display ]]; then
  template=$1 build=$2 case=$3
  shift 3
  use_private_prefix "$template"
  # The saver runs from a folder of its own, with a blank in its name as
  # installed savers often have.
  app="$VW_WORK/Vintrel Saver"
  mkdir -p "$app"
  cp "$build/vintrel.scr" "$build/flake.bmp" "$app/"
  case $case in
    missing_picture_shows_box_then_ends) ;;
    unreadable_picture_shows_box_on_screen | monitors_setup_failure_box_on_screen) : >"$app/vintrel.bmp" ;;
    *) cp "$build/vintrel.bmp" "$app/" ;;
  esac
  if [[ $case == monitors_* ]]; then
    "$here/with-monitors" --depth "$1" "$2" -- "$0" --on-display "$case" "$app" "$build" "$@"
  else
    # Xvfb has its one mode: it can't give a 1024 x 768 screen the saver's.
    screen=640x480x16
    [[ $case == display_mode_unavailable_is_named ]] && screen=1024x768x24
    "$here/../support/with-xvfb" "$screen" -- "$0" --on-display "$case" "$app" "$build" "$@"
  fi
  exit $?
fi
case=$2 app=$3 build=$4
scr="$app/vintrel.scr"
key='HKCU\Software\vintrel\Settings'
value='Number of Snowflakes'
fail() { echo "FAILED: $*" >&2; exit 1; }

# The registry as the saver's own processor sees it: `wine reg` is the
# 32-bit reg.exe even in a 64-bit prefix, which sees the 64-bit side only
# when asked to.
registry_view=()
[[ $WINEARCH == win64 ]] && registry_view=(/reg:64)

# A string value of the registry as text, or "<absent>". Through reg export
# and import (UTF-16 files): reg query prints in the console's code page,
# which loses characters.
registry_value() {
  local key=$1 value=$2 line
  if ! wine reg export "$key" "$VW_WORK/out.reg" /y "${registry_view[@]}" >/dev/null 2>&1; then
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
# The icon published for the installed product, or nothing.
published_icon() {
  wine reg export 'HKCR\Installer\Products' "$VW_WORK/products.reg" /y "${registry_view[@]}" >/dev/null 2>&1 ||
    return 0
  iconv -f UTF-16 -t UTF-8 "$VW_WORK/products.reg" | tr -d '\r' | awk '
    /^\[/ { if (name == "SCRNSAVE:Vintrel" && icon != "") { print icon; exit } name = icon = "" }
    /^"ProductName"=/ { name = substr($0, 16, length($0) - 16) }
    /^"ProductIcon"=/ { icon = substr($0, 16, length($0) - 16); gsub(/\\\\/, "\\", icon) }
    END { if (name == "SCRNSAVE:Vintrel" && icon != "") print icon }' | head -n 1
}
# The stored count as text, or "<absent>".
stored_count() { registry_value "$key" "$value"; }
store_count() {
  local text=${1//\\/\\\\}
  text=${text//\"/\\\"}
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n"%s"="%s"\r\n' \
    "${key/HKCU/HKEY_CURRENT_USER}" "$value" "$text" | iconv -f UTF-8 -t UTF-16 >"$VW_WORK/in.reg"
  wine reg import "$VW_WORK/in.reg" >/dev/null 2>&1 || fail "could not store \"$1\""
}

# The pointer stays wherever the display or the case left it.
start() {
  "$wine_loader" "$scr" "$@" >"$VW_LOG" 2>&1 &
  pid=$!
}

# Waits for the end; the exit status must be the one given (0 unless told).
expect_exit_within() {
  local seconds=$1 expected=${2:-0} status=0
  wait_for_exit "$pid" "$seconds" || fail "still running after ${seconds}s"
  wait "$pid" || status=$?
  [[ $status == "$expected" ]] || fail "exit status $status, expected $expected"
}

# Clicks the one button of a message box, centred at its bottom, once the
# box is on the screen at its final size: Wine names the window before its
# dialog has measured its text and grown to fit it, and a click at the
# middle of the first size lands beside the button.
click_ok_of() {
  local box=$1 deadline=$((SECONDS + 20)) before= now
  while ((SECONDS < deadline)); do
    if xwininfo -id "$box" 2>/dev/null | grep -q "Map State: IsViewable"; then
      now=$(xdotool getwindowgeometry --shell "$box" 2>/dev/null | grep -E "^(WIDTH|HEIGHT)=" | tr '\n' ' ')
      [[ -n $now && $now == "$before" ]] && break
      before=$now
    fi
    sleep 0.3
  done
  eval "$(xdotool getwindowgeometry --shell "$box")"
  xdotool mousemove --window "$box" $((WIDTH / 2)) $((HEIGHT - 20)) click 1
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The saver ends by itself within a second of what the user did at $1 (ms).
# On the dummy driver's monitors, Wine takes some 0.6 s more to give two
# monitors their modes back as the process ends: two seconds there.
input_to_exit_ms=1000
[[ $case == monitors_* ]] && input_to_exit_ms=2000
expect_exit_within_a_second_of() {
  local since=$1 status=0
  while kill -0 "$pid" 2>/dev/null && (($(now_ms) - since <= input_to_exit_ms)); do
    sleep 0.02
  done
  kill -0 "$pid" 2>/dev/null && fail "still running $input_to_exit_ms ms after the input"
  echo "ended $(($(now_ms) - since)) ms after the input"
  wait "$pid" || status=$?
  [[ $status == 0 ]] || fail "exit status $status"
}

# Pressed and let go as a finger does, in about a tenth of a second: the
# saver polls the keyboard's state once a frame, so an instant tap could fall
# between two polls.
press_a_key() {
  xdotool keydown a
  sleep 0.1
  xdotool keyup a
}

pointer_at() { xdotool getmouselocation | sed 's/^x:\([0-9]*\) y:\([0-9]*\) .*/\1 \2/'; }

screenshot() { xwd -root -silent | convert xwd:- "ppm:$1"; }

# Whether the screenshots show the frame (tests/support/frame_on_screen.py)
# and, given two, moving: flakes in the flake picture's colours, the backdrop
# as the texel under a pixel or one beside it (for Wine's sampling steps), at
# most 100 pixels unexplained, at least 100 of flakes.
# frame_check [--window X Y W H --bars-black] SCREENSHOT...: with a window,
# that part of the screenshots (a monitor) shows the frame at its fit.
frame_check() {
  local window=()
  [[ ${1:-} != --window ]] || { window=("$1" "$2" "$3" "$4" "$5" "$6"); shift 6; }
  "$here/../support/frame_on_screen.py" --flakes "$VW_WORK/flake.ppm" --slack 1 \
    --least-backdrop $((630 * 470 * 9 / 10)) --most-unexplained 100 --least-flakes 100 --flakes-on-bands-count \
    --moved-every 2 "${window[@]}" "$VW_WORK/backdrop.ppm" "$@"
}

# Polls until a screenshot passes the frame check; the last one is kept.
expect_frames() {
  convert "$build/vintrel.bmp" "ppm:$VW_WORK/backdrop.ppm"
  convert "$build/flake.bmp" "ppm:$VW_WORK/flake.ppm"
  local deadline=$((SECONDS + 90))
  until screenshot "$VW_WORK/first.ppm" &&
        frame_check "$VW_WORK/first.ppm" >"$VW_WORK/check.txt"; do
    kill -0 "$pid" 2>/dev/null || { cat "$VW_LOG" >&2; fail "the saver ended before drawing a frame"; }
    ((SECONDS < deadline)) || { cat "$VW_WORK/check.txt" >&2; fail "no frame as expected within 90s"; }
    sleep 1
  done
  cat "$VW_WORK/check.txt"
  # Frames go on: the flakes have moved a second later.
  sleep 1
  screenshot "$VW_WORK/second.ppm"
  frame_check "$VW_WORK/first.ppm" "$VW_WORK/second.ppm" ||
    fail "the next frame is not as expected, or nothing moved"
}

# The monitors as the X server has them now, primary first: WxH+X+Y each.
monitor_areas() { xrandr | sed -n 's/^DUMMY[0-9]* connected \(primary \)\{0,1\}\([0-9]*x[0-9]*+[0-9]*+[0-9]*\).*/\2/p'; }

# Polls until every monitor shows the frame at its fit; then, a second
# later, that the flakes have moved on every one. Screenshots by import
# (xwd gives wrong colours on this server).
expect_frames_on_every_monitor() {
  convert "$build/vintrel.bmp" "ppm:$VW_WORK/backdrop.ppm"
  convert "$build/flake.bmp" "ppm:$VW_WORK/flake.ppm"
  local deadline=$((SECONDS + 90)) area all
  all_monitors_show() {
    local area
    import -window root "ppm:$1" 2>/dev/null || return 1
    for area in $(monitor_areas); do
      # WxH+X+Y as the checker's window: X Y W H.
      IFS='x+' read -r w h x y <<<"$area"
      frame_check --window "$x" "$y" "$w" "$h" --bars-black "$@" >>"$VW_WORK/check.txt" || return 1
    done
  }
  : >"$VW_WORK/check.txt"
  until all_monitors_show "$VW_WORK/first.ppm"; do
    kill -0 "$pid" 2>/dev/null || { cat "$VW_LOG" >&2; fail "the saver ended before every monitor showed a frame"; }
    ((SECONDS < deadline)) || { cat "$VW_WORK/check.txt" >&2; fail "no frame on every monitor within 90s"; }
    : >"$VW_WORK/check.txt"
    sleep 1
  done
  cat "$VW_WORK/check.txt"
  sleep 1
  : >"$VW_WORK/check.txt"
  all_monitors_show "$VW_WORK/second.ppm" "$VW_WORK/first.ppm" ||
    { cat "$VW_WORK/check.txt" >&2; fail "the next frame is not as expected on every monitor, or nothing moved"; }
  cp "$VW_WORK/second.ppm" "$VW_WORK/first.ppm"
}

# The pointer put to rest on the monitor named (primary or second), off its
# centre, before the saver starts.
rest_pointer_on() {
  local area w h x y
  area=$(monitor_areas | sed -n "$([[ $1 == primary ]] && echo 1 || echo 2)p")
  IFS='x+' read -r w h x y <<<"$area"
  xdotool mousemove $((x + w * 3 / 4)) $((y + h / 3))
  echo "pointer resting at $(pointer_at) on the $1 monitor ($area)"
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
    since=$(now_ms)
    press_a_key
    expect_exit_within_a_second_of "$since"
    ;;
  saver_keeps_the_display_pace)
    # No vertical sync here (no GPU): the saver itself holds its frames to
    # the display's 60 Hz, so it never runs faster, however little a frame
    # costs. Wine's Direct3D reports the rate about once a second. How near
    # 60 a machine comes is its speed, not this behaviour: a busy one gives
    # fewer (measure-frame-rate.sh measures it; the pacing's own steps have
    # unit tests).
    WINEDEBUG=-all,+fps start /s
    expect_frames
    sleep 5
    kill -0 "$pid" 2>/dev/null || fail "the saver ended by itself"
    rates=$(grep -ao 'approx [0-9.]*fps' "$VW_LOG" | sed 's/approx \([0-9.]*\)fps/\1/' | tail -n 5)
    [[ -n $rates ]] || fail "Wine reported no frame rate"
    median=$(sort -n <<<"$rates" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    echo "frames per second: $median (median of the last reports: $(tr '\n' ' ' <<<"$rates"))"
    awk -v fps="$median" 'BEGIN { exit !(fps > 0 && fps <= 75) }' ||
      fail "$median frames a second: more than the display's 60 (up to 75 for Wine's counting) or none"
    since=$(now_ms)
    press_a_key
    expect_exit_within_a_second_of "$since"
    ;;
  saver_keeps_running_with_pointer_at)
    # The pointer rests where the case puts it before the saver starts, and
    # nothing moves it: the saver must not take that for movement.
    read -r x y <<<"$5 $6"
    xdotool mousemove "$x" "$y"
    [[ $(pointer_at) == "$x $y" ]] || fail "the pointer is at $(pointer_at), not at $x $y"
    start /s
    expect_frames
    sleep 8
    kill -0 "$pid" 2>/dev/null || fail "the saver ended by itself with the pointer resting at $x $y"
    [[ $(pointer_at) == "$x $y" ]] || fail "something moved the pointer to $(pointer_at)"
    screenshot "$VW_WORK/later.ppm"
    frame_check "$VW_WORK/second.ppm" "$VW_WORK/later.ppm" ||
      fail "frames stopped while the pointer rested"
    since=$(now_ms)
    press_a_key
    expect_exit_within_a_second_of "$since"
    ;;
  saver_ends_only_on_a_new_press_of_keys_held_at_start)
    # Started from a key combination, let go once the saver draws: the keys
    # held at the start don't end it, a new press of one of them does.
    xdotool keydown ctrl+alt+s
    start /s
    expect_frames
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "the keys held as it started ended the saver"
    xdotool keyup s keyup alt keyup ctrl
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "letting go of the keys held as it started ended the saver"
    since=$(now_ms)
    xdotool keydown s
    sleep 0.1
    xdotool keyup s
    expect_exit_within_a_second_of "$since"
    ;;
  saver_ends_on_pointer_movement_of)
    # From rest at the centre, once the saver draws: a movement of the given
    # size, straight to the right.
    distance=$5
    xdotool mousemove 320 240
    start /s
    expect_frames
    since=$(now_ms)
    xdotool mousemove_relative -- "$distance" 0
    expect_exit_within_a_second_of "$since"
    [[ $(pointer_at) == "$((320 + distance)) 240" ]] || fail "the pointer went to $(pointer_at)"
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
      click_ok_of "$box"
      expect_exit_within 30 2
    done
    ;;
  picture_beyond_the_pixel_bound_shows_box)
    # A valid PNG of 0.8 MB claiming 16384 x 16384: it would decode to 1 GB,
    # which a 32-bit process never has. Refused before decoding, saying why.
    "$here/../support/write-png" "$app/vintrel.bmp" 16384 16384
    WINEDEBUG=-all,+msgbox start /s
    box=$(wait_for_window "SCRNSAVE:Vintrel" 60) || fail "no message box"
    grep -a -q "MSGBOX_OnInit L\"Error Number Returned: -2005529767 Error Message: The picture file .*vintrel.bmp.* says in its header that the picture is 16384 x 16384 pixels, more than the 67108864 pixels (8192 x 8192) a picture may have." "$VW_LOG" ||
      { cat "$VW_LOG" >&2; fail "the box does not say why"; }
    click_ok_of "$box"
    expect_exit_within 30 2
    ;;
  display_mode_unavailable_is_named)
    # The display can't be switched to 640 x 480 in 16-bit colour: the box
    # names Direct3D's status, not an unknown error, and the run ends as a
    # set-up that failed.
    WINEDEBUG=-all,+msgbox start /s
    box=$(wait_for_window "SCRNSAVE:Vintrel" 60) || fail "no message box"
    grep -o 'MSGBOX_OnInit L".*"' "$VW_LOG"
    grep -a -q 'MSGBOX_OnInit L"Error Number Returned: -2005530518 Error Message: .*(D3DERR_NOTAVAILABLE)"' "$VW_LOG" ||
      { cat "$VW_LOG" >&2; fail "the box does not name D3DERR_NOTAVAILABLE"; }
    click_ok_of "$box"
    expect_exit_within 30 2
    ;;
  missing_picture_shows_box_then_ends)
    WINEDEBUG=-all,+msgbox start /s
    box=$(wait_for_window "SCRNSAVE:Vintrel" 60) || fail "no message box"
    grep -q 'MSGBOX_OnInit L"Error Number Returned: -' "$VW_LOG" ||
      { cat "$VW_LOG" >&2; fail "the box does not begin with \"Error Number Returned: -\""; }
    grep -o 'MSGBOX_OnInit L".*"' "$VW_LOG"
    kill -0 "$pid" 2>/dev/null || fail "the process ended before the box was answered"
    click_ok_of "$box"
    # A failed set-up is no success (platform/run_outcome.h).
    expect_exit_within 30 2
    ;;
  installer_installs_runs_and_uninstalls)
    # The MSI as a user's installer runs it, silently: the three files in
    # the system folder, an entry in Add/Remove Programs, the saver run from
    # there as the host runs it, then all of it gone again.
    msi=$5
    # The system folder of the saver's own processor: in a 64-bit Windows
    # the 64-bit one; the 32-bit one there is SysWOW64.
    system="$WINEPREFIX/drive_c/windows/system32"
    other_system=
    [[ $WINEARCH == win64 ]] && other_system="$WINEPREFIX/drive_c/windows/syswow64"
    files=(vintrel.scr vintrel.bmp flake.bmp)
    product=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F '\t' '$1 == "ProductCode" { print $2 }')
    [[ -n $product ]] || fail "the package has no product code"
    entry="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
    for file in "${files[@]}"; do
      [[ ! -e $system/$file ]] || fail "$file is in the system folder before the install"
    done
    wine msiexec /i "$(winepath -w "$msi")" /qn >"$VW_LOG" 2>&1 || { cat "$VW_LOG" >&2; fail "the install failed"; }
    for file in "${files[@]}"; do
      cmp -s "$system/$file" "$build/$file" || fail "$file is not in the system folder as built"
      [[ -z $other_system || ! -e $other_system/$file ]] || fail "$file is in $other_system too"
    done
    [[ $(registry_value "$entry" DisplayName) == SCRNSAVE:Vintrel ]] ||
      fail "Add/Remove Programs names it \"$(registry_value "$entry" DisplayName)\""
    [[ $(registry_value "$entry" DisplayVersion) == 1.0.0.0 ]] ||
      fail "Add/Remove Programs gives version \"$(registry_value "$entry" DisplayVersion)\""
    # Add/Remove Programs shows an installed package's icon from what the
    # installer published of the product.
    icon=$(published_icon)
    cmp -s "$(winepath -u "$icon" 2>/dev/null)" "$here/../../assets/vintrel.ico" ||
      fail "the product's icon is not the application's (\"$icon\")"
    echo "installed: ${files[*]} in the system folder; Add/Remove Programs: SCRNSAVE:Vintrel 1.0.0.0, icon $icon"

    scr='C:\windows\system32\vintrel.scr'
    start /s
    expect_frames
    press_a_key
    expect_exit_within 30
    open_setup
    xdotool key 2 5 0 Return
    expect_exit_within 30
    [[ $(stored_count) == 250 ]] || fail "the installed saver's setup stored \"$(stored_count)\", expected \"250\""

    wine msiexec /x "$(winepath -w "$msi")" /qn >"$VW_LOG" 2>&1 || { cat "$VW_LOG" >&2; fail "the uninstall failed"; }
    for file in "${files[@]}"; do
      [[ ! -e $system/$file ]] || fail "$file is still in the system folder after the uninstall"
    done
    [[ $(registry_value "$entry" DisplayName) == "<absent>" ]] || fail "Add/Remove Programs still lists it"
    [[ -z $(published_icon) && ! -e $(winepath -u "$icon" 2>/dev/null) ]] || fail "the product's icon is left behind"
    echo "uninstalled: nothing of it left in the system folder or in Add/Remove Programs"
    ;;
  unreadable_picture_shows_box_on_screen)
    # The backdrop file is empty: set-up fails after the full-screen display
    # device exists, and the box must be on the screen, over it, and take
    # Enter wherever the pointer is.
    WINEDEBUG=-all,+msgbox start /s
    box=$(wait_for_window "SCRNSAVE:Vintrel" 60) || fail "no message box"
    grep -q 'MSGBOX_OnInit L"Error Number Returned: -' "$VW_LOG" ||
      { cat "$VW_LOG" >&2; fail "the box does not begin with \"Error Number Returned: -\""; }
    sleep 1
    screenshot "$VW_WORK/screen.ppm"
    xwd -id "$box" -silent | convert xwd:- "ppm:$VW_WORK/box.ppm"
    eval "$(xdotool getwindowgeometry --shell "$box")"
    "$here/box-on-screen.py" "$VW_WORK/screen.ppm" "$VW_WORK/box.ppm" "$X" "$Y" ||
      fail "the box is not what the screen shows where it lies"
    kill -0 "$pid" 2>/dev/null || fail "the process ended before the box was answered"
    xdotool key Return
    expect_exit_within 30 2  # set-up failed
    ;;
  monitors_show_the_snowfall_for_the_whole_run)
    # Every monitor shows the snowfall from the first frames on, the pointer
    # resting where the case puts it: the saver's switch to its mode moves
    # the pointer (and the other monitors), and that is no movement. A key
    # ends the run and the display has its own modes again.
    before=$(monitor_areas | tr '\n' ' ')
    rest_pointer_on "$7"
    start /s
    expect_frames_on_every_monitor
    echo "monitors during the run: $(monitor_areas | tr '\n' ' '); pointer at $(pointer_at)"
    sleep 8
    kill -0 "$pid" 2>/dev/null || fail "the saver ended by itself with the pointer resting on the $7 monitor"
    expect_frames_on_every_monitor
    since=$(now_ms)
    press_a_key
    expect_exit_within_a_second_of "$since"
    sleep 1
    [[ $(monitor_areas | tr '\n' ' ') == "$before" ]] || fail "the monitors are $(monitor_areas | tr '\n' ' ') after the run, not $before"
    ;;
  monitors_end_on_a_pixel_of_movement)
    # Once the display has changed and settled, a movement of one pixel ends
    # the run, wherever the pointer rested.
    rest_pointer_on "$7"
    start /s
    expect_frames_on_every_monitor
    read -r x _ <<<"$(pointer_at)"
    since=$(now_ms)
    if ((x > 0)); then xdotool mousemove_relative -- -1 0; else xdotool mousemove_relative -- 1 0; fi
    expect_exit_within_a_second_of "$since"
    ;;
  monitors_close_request_gives_the_display_back | monitors_session_end_gives_the_display_back)
    # A close request (taskkill, as Windows' own tools end a program) ends
    # the run through its tear-down, and so does the end of the session
    # (Wine's wineboot --end-session, which ends the process as soon as the
    # saver has heard of it): status 0, and every monitor has its mode and
    # place back. (A Unix signal can't be heard: Wine leaves SIGTERM to kill
    # the process outright.)
    before=$(monitor_areas | tr '\n' ' ')
    rest_pointer_on "$7"
    start /s
    expect_frames_on_every_monitor
    if [[ $case == monitors_close_request_gives_the_display_back ]]; then
      "$wine_loader" taskkill /im vintrel.scr >/dev/null 2>&1 || fail "taskkill found no vintrel.scr"
    else
      timeout 30 "$wine_loader" wineboot --end-session || fail "the session did not end"
    fi
    expect_exit_within 10
    sleep 1
    [[ $(monitor_areas | tr '\n' ' ') == "$before" ]] || fail "the monitors are $(monitor_areas | tr '\n' ' ') after the run, not $before"
    ;;
  monitors_setup_failure_box_on_screen)
    # Set-up fails with the display switched and the other monitors covered:
    # the box is on the screen and answered, and everything goes.
    before=$(monitor_areas | tr '\n' ' ')
    WINEDEBUG=-all,+msgbox start /s
    box=$(wait_for_window "SCRNSAVE:Vintrel" 60) || fail "no message box"
    grep -q 'MSGBOX_OnInit L"Error Number Returned: -' "$VW_LOG" ||
      { cat "$VW_LOG" >&2; fail "the box does not begin with \"Error Number Returned: -\""; }
    sleep 1
    import -window root "ppm:$VW_WORK/screen.ppm"
    import -window "$box" "ppm:$VW_WORK/box.ppm"
    eval "$(xdotool getwindowgeometry --shell "$box")"
    "$here/box-on-screen.py" "$VW_WORK/screen.ppm" "$VW_WORK/box.ppm" "$X" "$Y" ||
      fail "the box is not what the screen shows where it lies"
    kill -0 "$pid" 2>/dev/null || fail "the process ended before the box was answered"
    xdotool key Return
    expect_exit_within 30 2
    sleep 1
    [[ $(monitor_areas | tr '\n' ' ') == "$before" ]] || fail "the monitors are $(monitor_areas | tr '\n' ' ') after the run, not $before"
    ;;
  *)
    fail "no case named $case"
    ;;
esac
echo "$case: passed"
