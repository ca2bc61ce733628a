#!/usr/bin/env bash
# End-to-end runs of the real program's setup dialog ("/c") and of the saver
# run that reads what it stored, on the private X display that with-xvfb
# gives this script. Usage: setup_dialog_e2e.sh VINTREL CLOSE_WINDOW CASE
set -euo pipefail

vintrel=$1
close_window=$2
case_name=$3

work=$(mktemp -d)
cleanup() {
  [[ -n ${app_pid:-} ]] && kill "$app_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config
export HOME=$work/home
mkdir -p "$HOME"
settings=$XDG_CONFIG_HOME/vintrel/settings.ini

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Polls a command until it succeeds or the deadline passes.
wait_until() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

visible_toplevels() { xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null | sort || true; }

# open_dialog [ULIMIT_OPTIONS]: the dialog, under those limits when given.
open_dialog() {
  local limits=${1:-}
  before_windows=$(visible_toplevels)
  if [[ -n $limits ]]; then
    # shellcheck disable=SC2086 # the options are words of their own
    (ulimit $limits && exec "$vintrel" /c) >"$work/dialog.log" 2>&1 &
  else
    "$vintrel" /c >"$work/dialog.log" 2>&1 &
  fi
  app_pid=$!
  dialog=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vintrel Setup$' | head -n 1) ||
    fail "the setup dialog did not appear"
  xdotool windowfocus --sync "$dialog"
}

# The text the box shows, as the user would copy it out.
dialog_text() {
  local copied=$work/copied
  rm -f "$copied"
  xdotool key ctrl+a ctrl+c
  wait_until 10 sh -c 'xclip -o -selection clipboard >"$1" 2>/dev/null' _ "$copied" ||
    fail "could not copy the text box"
  cat "$copied"
}

expect_dialog_gone() {
  wait_until 20 sh -c '! kill -0 "$1" 2>/dev/null' _ "$app_pid" || fail "the program did not end after $1"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=
  ((status == 0)) || fail "the program ended with status $status after $1: $(cat "$work/dialog.log")"
}

store() {
  mkdir -p "$(dirname "$settings")"
  printf '[Settings]\nNumber of Snowflakes=%s\n' "$1" >"$settings"
}

# Runs the saver from a folder of its own with a black backdrop and a white
# flake, so that every white blob on the screen is a flake (or a few that
# overlap); prints how many there are.
count_saver_flakes() {
  local folder=$work/saver
  mkdir -p "$folder"
  cp "$vintrel" "$folder/vintrel"
  cp "$(dirname "$vintrel")/vintrel-x11.so" "$folder/"
  convert -size 64x64 xc:black "BMP3:$folder/vintrel.bmp"
  convert -size 2x2 xc:white "BMP3:$folder/flake.bmp"
  "$folder/vintrel" /s >"$work/saver.log" 2>&1 &
  app_pid=$!
  local blobs=0 deadline=$((SECONDS + 30))
  # The first frames may not be on the screen yet: wait for flakes to show.
  while ((SECONDS < deadline)); do
    xwd -root -silent | convert xwd:- "$work/screen.png"
    blobs=$(convert "$work/screen.png" -colorspace gray -threshold 50% \
      -define connected-components:verbose=true -connected-components 8 null: | grep -c 'gray(255)' || true)
    ((blobs > 0)) && break
    sleep 0.2
  done
  xdotool mousemove_relative 7 7
  wait_until 20 sh -c '! kill -0 "$1" 2>/dev/null' _ "$app_pid" || fail "the saver did not end on pointer movement"
  wait "$app_pid" || true
  app_pid=
  echo "$blobs"
}

expect_between() {
  local what=$1 value=$2 low=$3 high=$4
  ((value >= low && value <= high)) || fail "$what: $value, expected $low to $high"
  echo "$what: $value"
}

case $case_name in
  default-when-nothing-stored)
    open_dialog
    shown=$(dialog_text)
    [[ $shown == 100 ]] || fail "the box shows \"$shown\", expected 100"
    [[ ! -e $settings ]] || fail "opening the dialog stored something"
    xdotool key Escape
    expect_dialog_gone Escape
    ;;

  enter-stores-the-text-exactly-and-it-shows-again)
    typed='  12 snow flakes  '
    open_dialog
    xdotool key ctrl+a BackSpace
    xdotool type --delay 20 "$typed"
    xdotool key Return
    expect_dialog_gone Enter
    open_dialog
    shown=$(dialog_text)
    [[ $shown == "$typed" ]] || fail "the next dialog shows \"$shown\", expected \"$typed\""
    xdotool key Escape
    expect_dialog_gone Escape
    ;;

  escape-and-close-box-leave-the-stored-text)
    for way in Escape close-box; do
      store '321 kept'
      cp "$settings" "$work/before.ini"
      open_dialog
      xdotool type --delay 20 '999'
      if [[ $way == Escape ]]; then xdotool key Escape; else "$close_window" "$dialog"; fi
      expect_dialog_gone "$way"
      cmp -s "$settings" "$work/before.ini" || fail "$way changed the settings file: $(cat "$settings")"
    done
    ;;

  setup-mode-opens-only-the-dialog)
    open_dialog
    new_windows=$(comm -13 <(echo "$before_windows") <(visible_toplevels))
    [[ $new_windows == "$dialog" ]] || fail "windows opened besides the dialog: $new_windows"
    xdotool key Escape
    expect_dialog_gone Escape
    ;;

  empty-box-stores-empty-text-and-the-saver-runs-100-flakes)
    store 500
    open_dialog
    xdotool key ctrl+a BackSpace Return
    expect_dialog_gone Enter
    grep -qx 'Number of Snowflakes=' "$settings" || fail "not an empty text: $(cat "$settings")"
    expect_between "flakes on the screen" "$(count_saver_flakes)" 80 100
    ;;

  stored-1000-gives-a-run-of-1000-flakes)
    open_dialog
    xdotool key ctrl+a BackSpace
    xdotool type --delay 20 '1000'
    xdotool key Return
    expect_dialog_gone Enter
    expect_between "flakes on the screen" "$(count_saver_flakes)" 700 1000
    ;;

  a-text-longer-than-gtk-holds-round-trips-exactly)
    # 70,001 characters, past GTK's own cap of 65,535: shown whole, saved whole.
    text="$(head -c 70000 /dev/zero | tr '\0' 0)5"
    store "$text"
    open_dialog
    xdotool key End 7 Return
    expect_dialog_gone Enter
    stored=$(sed -n 's/^Number of Snowflakes=//p' "$settings")
    [[ $stored == "${text}7" ]] || fail "stored ${#stored} characters ending in \"${stored: -3}\", expected ${#text} and a 7"
    ;;

  a-settings-file-of-200-mb-is-nothing-stored-and-kept-aside-whole)
    # A key file of 200 MB that GLib would take, read under less memory than
    # it would cost: neither the saver nor the dialog is killed (GLib ends a
    # process whose allocation fails), both read nothing stored, and the
    # save keeps the file aside byte for byte.
    mkdir -p "$(dirname "$settings")"
    { printf '[Settings]\nNumber of Snowflakes=7\n'; yes '# a comment, as a key file may have many' | head -c 200M || true; } >"$settings"
    sum=$(md5sum <"$settings")
    (ulimit -v 300000 && exec "$vintrel" /s) >"$work/saver.log" 2>&1 &
    app_pid=$!
    wait_until 20 sh -c 'xdotool search --onlyvisible --class vintrel >/dev/null 2>&1 || ! kill -0 "$1" 2>/dev/null' _ "$app_pid" ||
      fail "no saver window"
    sleep 1
    kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid" || true; fail "the saver ended: $(cat "$work/saver.log")"; }
    kill -TERM "$app_pid"
    status=0
    wait "$app_pid" || status=$?
    app_pid=
    ((status == 0)) || fail "the saver ended with status $status: $(cat "$work/saver.log")"
    open_dialog "-v 800000"
    shown=$(dialog_text)
    [[ $shown == 100 ]] || fail "the box shows \"${shown:0:40}\", expected 100"
    xdotool key Return
    expect_dialog_gone Enter
    [[ $(md5sum <"$settings.bad") == "$sum" ]] || fail "the file kept aside is not the user's, byte for byte"
    [[ $(cat "$settings") == $'[Settings]\nNumber of Snowflakes=100' ]] || fail "stored: $(head -c 200 "$settings")"
    ;;

  a-settings-file-that-cannot-be-read-stops-the-dialog-and-gives-the-saver-100-flakes)
    # Something is stored that can't be read (here a folder where the file
    # goes, which even root can't read as one): the dialog can't show what is
    # stored, nor save over it, and says so; the saver runs its default.
    mkdir -p "$settings"
    "$vintrel" /c >"$work/dialog.log" 2>&1 &
    app_pid=$!
    box=$(timeout 30 xdotool search --sync --onlyvisible --name '^SCRNSAVE:Vintrel$' | head -n 1) ||
      fail "no box: $(cat "$work/dialog.log")"
    grep -q "Run-time error '75': Path/File access error" "$work/dialog.log" || fail "the box says: $(cat "$work/dialog.log")"
    ! xdotool search --onlyvisible --name '^Vintrel Setup$' >/dev/null || fail "the dialog showed as if nothing were stored"
    xdotool windowfocus --sync "$box" key Return
    wait_until 20 sh -c '! kill -0 "$1" 2>/dev/null' _ "$app_pid" || fail "the program did not end after the box"
    status=0
    wait "$app_pid" || status=$?
    app_pid=
    ((status == 1)) || fail "the program ended with status $status, expected 1"
    [[ -d $settings ]] || fail "what was stored was touched"
    expect_between "flakes on the screen" "$(count_saver_flakes)" 80 100
    ;;

  *)
    fail "no such case: $case_name"
    ;;
esac
echo "PASS: $case_name"
