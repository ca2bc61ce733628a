#!/usr/bin/env bash
# The real vintrel on the desktops people use, each started headless as this
# kind of machine runs it (tests/support/with-desktop): GNOME Shell and plain
# mutter (no layer shell: the saver's full-screen toplevels must hold the
# screen or give it back), KWin (the layer shell, which gives a new window
# the keyboard all the same), weston's desktop and kiosk shells and cage's
# extended layout (toplevels again), weston without a seat. Sway's cases
# are tests/linux/wayland's.
#   desktops-e2e.sh CASE      (in the test kit's folder, under with-desktop)
# Each case is a function case_NAME below; the comment after its opening
# brace gives with-desktop's arguments, and CMake registers one test per case.
# Keys and the pointer: mutter's remote-desktop interface on GNOME
# (mutter-input.py), xdotool on the Xvfb a nested desktop shows on.
# Pictures: gnome-screenshot on GNOME Shell, the Xvfb's root elsewhere.
set -euo pipefail

kit=$PWD
program=$kit/program/vintrel
backdrop=$kit/program/vintrel.bmp
frame_on_screen=$kit/tests/support/frame_on_screen.py
work=$kit/work
mkdir -p "$work"
export XDG_CONFIG_HOME=$work/config
read -r -a places <<<"$WITH_DESKTOP_OUTPUTS"

saver=
input_pid=
window_pid=
cleanup() {
  local pid
  for pid in $saver $window_pid $input_pid; do
    kill "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [[ ! -s $work/saver.log ]] || { echo "--- the saver's standard error:" >&2; cat "$work/saver.log" >&2; }
  exit 1
}
wait_until() {
  local seconds=$1 deadline
  shift
  deadline=$(($(date +%s%N) + seconds * 1000000000))
  until "$@"; do
    (($(date +%s%N) < deadline)) || return 1
    sleep 0.02
  done
}

# --- the saver's process

start_saver() {
  "$program" /s >"$work/saver.log" 2>&1 &
  saver=$!
}
runs() { [[ -e /proc/$1 ]] && ! grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }
saver_runs() { runs "$saver"; }
saver_ended() { ! saver_runs; }
# expect_end SECONDS STATUS WHAT
expect_end() {
  local seconds=$1 expected=$2 what=$3 status=0
  wait_until "$seconds" saver_ended || fail "the saver still runs $seconds s after $what"
  wait "$saver" || status=$?
  saver=
  ((status == expected)) || fail "the saver ended with status $status after $what, expected $expected"
  echo "ended with status $status after $what"
}
expect_running() {
  sleep "$1"
  saver_runs || fail "the saver ended by itself after $2"
  echo "still running after $2"
}

# --- input: what the desktop offers

on_gnome() { [[ $WITH_DESKTOP == gnome-shell || $WITH_DESKTOP == mutter ]]; }
start_input() {
  if on_gnome; then
    coproc INPUT { exec /usr/bin/python3 "$kit/mutter-input.py"; }
    input_pid=$INPUT_PID
    local line
    read -r -t 10 line <&"${INPUT[0]}" && [[ $line == ready ]] || fail "mutter's remote desktop did not start"
    # Its keyboard and pointer appear now; a key sent at once would come
    # before a client could bind the new keyboard (as wtype's first).
    sleep 0.5
  else
    # The pointer in the middle of the first output, where its X window
    # takes the keys.
    local x y w h
    IFS=, read -r x y w h <<<"${places[0]}"
    xdotool mousemove $((x + w / 2)) $((y + h / 2))
  fi
}
send_input() {
  local line
  echo "$*" >&"${INPUT[1]}"
  read -r -t 10 line <&"${INPUT[0]}" && [[ $line == ok ]] || fail "mutter's remote desktop did not take $*: $line"
}
press_key() { if on_gnome; then send_input key 57; else xdotool key space; fi; }
move_pointer() { if on_gnome; then send_input move 3 0; else xdotool mousemove_relative 3 0; fi; }

# --- what the outputs show

picture() {
  if [[ $WITH_DESKTOP == gnome-shell ]]; then
    gnome-screenshot -f "$work/shot.png" 2>/dev/null && convert "$work/shot.png" "$1"
  else
    xwd -root -silent | convert xwd:- "$1"
  fi
}
# shows_frame K: output K (0-based) shows the moving frame, whole, at its fit.
shows_frame() {
  local x y w h tries
  IFS=, read -r x y w h <<<"${places[$1]}"
  for tries in $(seq 15); do
    picture "$work/first.ppm"
    sleep 0.3
    picture "$work/second.ppm"
    if python3 "$frame_on_screen" --window "$x" "$y" "$w" "$h" "$backdrop" "$work/first.ppm" "$work/second.ppm" \
      >"$work/frame.txt"; then
      return 0
    fi
    saver_runs || break
    sleep 0.3
  done
  cp "$work/second.ppm" "$work/output-$1-last.ppm"
  echo "output $1: $(cat "$work/frame.txt")" >&2
  return 1
}
expect_every_output_covered() {
  local k
  for k in "${!places[@]}"; do
    shows_frame "$k" || fail "output $k (${places[$k]}) does not show the whole frame"
    echo "output $k (${places[$k]}) shows the whole frame"
  done
}

# A window of another program opens: the setup dialog (GTK, on Wayland).
open_a_window() {
  GDK_BACKEND=wayland "$program" /c >"$work/window.log" 2>&1 &
  window_pid=$!
}

overview_active() {
  gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive
}

# --- what each desktop must do

# Every output shows its own whole frame from the start, and a key ends it.
covers_every_output_then_a_key_ends_it() {
  start_input
  start_saver
  expect_every_output_covered
  expect_running 1 "a second covered"
  press_key
  expect_end 2 0 "a key"
}
pointer_movement_ends_it() {
  start_input
  start_saver
  expect_every_output_covered
  expect_running 1 "the surfaces appeared under a resting pointer"
  move_pointer
  expect_end 2 0 "a pointer movement"
}
# A window that opens over the saver's toplevels takes the keyboard: the
# saver gives the screen back at once, and says so.
a_window_opened_mid_run_ends_it() {
  start_input
  start_saver
  expect_every_output_covered
  open_a_window
  expect_end 5 0 "a window opened during the run"
  grep -q "another window took the keyboard from the saver: the saver ends" "$work/saver.log" ||
    fail "the saver did not say why it ended"
}
# --- the cases

case_gnome_shell_covers_every_output_over_the_overview_then_a_key_ends_it() { # gnome-shell
  [[ $(overview_active) == "(<true>,)" ]] || fail "GNOME Shell did not start with its overview"
  covers_every_output_then_a_key_ends_it
}
case_gnome_shell_pointer_movement_ends_it() { # gnome-shell
  pointer_movement_ends_it
}
case_gnome_shell_a_window_opened_mid_run_ends_it() { # gnome-shell
  a_window_opened_mid_run_ends_it
}
case_mutter_a_key_ends_it() { # mutter
  start_input
  start_saver
  expect_running 2 "two seconds"
  press_key
  expect_end 2 0 "a key"
}
case_mutter_a_window_opened_mid_run_ends_it() { # mutter
  start_input
  start_saver
  expect_running 2 "two seconds"
  open_a_window
  expect_end 5 0 "a window opened during the run"
}

case_kwin_covers_every_output_then_a_key_ends_it() { # kwin
  covers_every_output_then_a_key_ends_it
}
case_kwin_pointer_movement_ends_it() { # kwin
  pointer_movement_ends_it
}
# Its layer-shell overlay stays above a new window, but KWin gives the
# window the keyboard: the saver gives the screen back.
case_kwin_a_window_opened_mid_run_ends_it() { # kwin
  a_window_opened_mid_run_ends_it
}

# Full-screen toplevels on KWin at scale 1.5 (asked for by hand): the saver
# scales the frame itself, into buffers of the outputs' own 1920 x 1080
# pixels at the fractional scale KWin prefers, not the 2560 x 1440 its
# whole-number scale of 2 would give.
case_kwin_at_scale_1_5_toplevels_have_buffers_of_the_outputs_pixels() { # kwin --size 1920x1080 --scale 1.5
  start_input
  WAYLAND_DEBUG=client VINTREL_DISPLAY=wayland-toplevel "$program" /s >"$work/saver.log" 2>&1 &
  saver=$!
  expect_every_output_covered
  local sizes
  sizes=$(grep -o "create_buffer(new id wl_buffer@[0-9]*, [0-9]*, [0-9]*, [0-9]*" "$work/saver.log" |
    awk -F', ' '{ print $3 "x" $4 }' | sort -u | tr '\n' ' ')
  [[ $sizes == "1920x1080 " ]] || fail "the saver's buffers are $sizes, not the outputs' 1920x1080"
  grep -q "preferred_scale(180)" "$work/saver.log" || fail "KWin told no fractional scale of 1.5"
  echo "buffers: $sizes"
  press_key
  expect_end 2 0 "a key"
}

case_weston_covers_every_output_then_a_key_ends_it() { # weston
  covers_every_output_then_a_key_ends_it
}
case_weston_pointer_movement_ends_it() { # weston
  pointer_movement_ends_it
}
case_weston_a_window_opened_mid_run_ends_it() { # weston
  a_window_opened_mid_run_ends_it
}
# Its kiosk shell puts toplevels of one app_id on one output.
case_weston_kiosk_covers_every_output_then_a_key_ends_it() { # weston-kiosk
  covers_every_output_then_a_key_ends_it
}
case_weston_kiosk_pointer_movement_ends_it() { # weston-kiosk
  pointer_movement_ends_it
}
case_weston_kiosk_a_window_opened_mid_run_ends_it() { # weston-kiosk
  a_window_opened_mid_run_ends_it
}
# A compositor without a seat is refused: nothing could end the run.
case_weston_headless_has_no_seat_and_is_refused() { # weston-headless --outputs 1
  start_saver
  expect_end 10 3 "starting on a compositor without a seat"
  grep -q "has no seat: no keyboard or pointer could end the saver" "$work/saver.log" || fail "the saver did not say why"
}

# cage's extended layout gives each full-screen window the whole layout:
# each output's part shows a frame of its own.
case_cage_covers_every_output_then_a_key_ends_it() { # cage
  covers_every_output_then_a_key_ends_it
}
case_cage_pointer_movement_ends_it() { # cage
  pointer_movement_ends_it
}
case_cage_a_window_opened_mid_run_ends_it() { # cage
  a_window_opened_mid_run_ends_it
}

name=${1:?usage: desktops-e2e.sh CASE}
declare -F "case_$name" >/dev/null || { echo "no case $name" >&2; exit 2; }
"case_$name"
echo "PASS: $name"
