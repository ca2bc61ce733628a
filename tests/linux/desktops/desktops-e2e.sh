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
# What the end-to-end scripts share is tests/support/e2e-lib.sh.
# Keys and the pointer: mutter's remote-desktop interface on GNOME
# (mutter-input.py), xdotool on the Xvfb a nested desktop shows on.
# Pictures: gnome-screenshot on GNOME Shell, the Xvfb's root elsewhere.
set -euo pipefail

kit=$(cd "$(dirname "$0")" && pwd)
program=$kit/program/vintrel
work=$kit/work
mkdir -p "$work"
source "$kit/tests/support/e2e-lib.sh"
trap end_case EXIT
export XDG_CONFIG_HOME=$work/config
read -r -a places <<<"$WITH_DESKTOP_OUTPUTS"

# --- input: what the desktop offers

on_gnome() { [[ $WITH_DESKTOP == gnome-shell || $WITH_DESKTOP == mutter ]]; }
start_input() {
  if on_gnome; then
    tool INPUT /usr/bin/python3 "$kit/mutter-input.py"
    answer INPUT ready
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
send_input() { tell INPUT "$*" ok; }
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
expect_every_output_covered() {
  local k
  for k in "${!places[@]}"; do
    expect_frame "output $k (${places[$k]})" "${places[$k]}" picture
  done
}

# A window of another program opens: the setup dialog (GTK, on Wayland).
open_a_window() {
  GDK_BACKEND=wayland "$program" /c >"$work/window.log" 2>&1 &
  helpers+=("$!")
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
  start env WAYLAND_DEBUG=client VINTREL_DISPLAY=wayland-toplevel "$program" /s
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

run_case "$@"
