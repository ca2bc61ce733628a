#!/usr/bin/env bash
# The real vintrel in a Wayland session: headless sway
# (tests/support/with-desktop sway) with 1280 x 720 outputs side by side,
# keys typed through wtype's virtual keyboard, the pointer a
# zwlr_virtual_pointer_v1 (vintrel-virtual-pointer) moved by sway,
# screenshots of one output by grim.
#   wayland-e2e.sh CASE      (in the test kit's folder, under with-desktop)
# Each case is a function case_NAME below; the comment after its opening
# brace gives with-desktop's arguments, and CMake registers one test per
# case. What the end-to-end scripts share is tests/support/e2e-lib.sh.
set -euo pipefail

kit=$(cd "$(dirname "$0")" && pwd)
program=$kit/program/vintrel
work=$kit/work
mkdir -p "$work"
source "$kit/tests/support/e2e-lib.sh"
trap end_case EXIT
export XDG_CONFIG_HOME=$work/config
settings=$XDG_CONFIG_HOME/vintrel/settings.ini

# The manual choice of path, and of the surfaces the native path uses.
choose_x11=(env VINTREL_DISPLAY=x11)
choose_toplevels=(env VINTREL_DISPLAY=wayland-toplevel)

# --- what the outputs show

# expect_frame_on N...: each output HEADLESS-N shows the moving frame, whole,
# at its fit (960 x 720 in the middle of 1280 x 720).
expect_frame_on() {
  local output
  for output in "$@"; do
    expect_frame "HEADLESS-$output" 0,0,1280,720 sway_shot "$output"
  done
}

# The views sway shows (its tree's windows), one a line:
# pid, shell, visible, fullscreen mode, output and title, tab-separated
views() {
  swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(node, output):
    if node.get("type") == "output":
        output = node["name"]
    if node.get("pid"):
        print("\t".join(str(field) for field in (node["pid"], node.get("shell"), node.get("visible"),
                                                   node.get("fullscreen_mode"), output, node.get("name"))))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child, output)
walk(json.load(sys.stdin), None)'
}
# has_view PID SHELL NAME: that process shows a visible window of that shell and title.
has_view() { views | awk -F '\t' -v pid="$1" -v shell="$2" -v name="$3" '$1 == pid && $2 == shell && $3 == "True" && $6 == name { found = 1 } END { exit !found }'; }

# has_window PID SHELL: that process shows a visible window of that shell.
has_window() { views | awk -F '\t' -v pid="$1" -v shell="$2" '$1 == pid && $2 == shell && $3 == "True" { found = 1 } END { exit !found }'; }

# --- input

move_cursor() { swaymsg seat - cursor move "$1" "$2" >/dev/null; }

# --- the cases

case_both_outputs_show_the_whole_frame() { # sway --outputs 2 --xwayland
  # A Wayland session has Xwayland's DISPLAY too: the native path is taken.
  start_saver
  expect_frame_on 1 2
  sway_key space
  expect_end 1 0 "a key"
}

# The native path's run maps no library of the X11 path (its module, SDL,
# Xlib, xcb) nor of the setup dialog's (GTK), though Xwayland's DISPLAY is
# there.
case_the_native_path_maps_nothing_of_x11_or_gtk() { # sway --outputs 1 --xwayland
  start_saver
  expect_frame_on 1
  local mapped
  mapped=$(awk '$6 ~ /\.so/ { n = split($6, part, "/"); print part[n] }' "/proc/$saver/maps" | sort -u)
  ! grep -E '^(vintrel-x11|vintrel-dialogs|libSDL2|libX11|libxcb|libXi|libXext|libgtk|libgdk)[-.]' <<<"$mapped" ||
    fail "the saver on Wayland maps these: $(grep -E '^(vintrel|libSDL2|libX|libxcb|libgtk|libgdk)' <<<"$mapped" | tr '\n' ' ')"
  echo "maps: $(tr '\n' ' ' <<<"$mapped")"
  sway_key space
  expect_end 1 0 "a key"
}

# sway 1.7 can add a headless output but not unplug one (its global stays):
# turned off and on again is as near as it comes.
case_an_output_added_during_the_run_gets_its_surface_and_keeps_it_when_turned_off_and_on() { # sway --outputs 1
  start_saver
  expect_frame_on 1
  swaymsg create_output >/dev/null
  expect_frame_on 2
  swaymsg output HEADLESS-2 disable >/dev/null
  expect_running 1 "an output was turned off"
  expect_frame_on 1
  swaymsg output HEADLESS-2 enable >/dev/null
  expect_frame_on 2
  sway_key space
  expect_end 1 0 "a key"
}

case_a_key_ends_the_run_within_a_second() { # sway --outputs 2
  start_virtual_pointer
  start_saver
  expect_frame_on 1
  sway_key a
  expect_end 1 0 "a key"
}

# What a pointer does over the saver's surfaces. Only movement ends the run:
# a button or the wheel alone does not, on every backend; a motion after it does.
pointer_input() {
  start_virtual_pointer
  start_saver
  expect_frame_on 1
  expect_running 0.5 "the surfaces appeared under the pointer"
}
pointer_input_then_motion() {
  pointer_input
  "$@"
  expect_running 1 "$* (no movement)"
  move_cursor 1 0
  expect_end 1 0 "a motion after $*"
}
case_a_button_alone_keeps_it_running() { # sway --outputs 2
  pointer_input_then_motion pointer button left
}
case_a_wheel_step_alone_keeps_it_running() { # sway --outputs 2
  pointer_input_then_motion pointer wheel 1
}
case_a_one_pixel_motion_ends_the_run_within_a_second() { # sway --outputs 2
  pointer_input
  move_cursor 1 0
  expect_end 1 0 "a one-pixel motion"
}

case_the_pointer_at_rest_keeps_it_running() { # sway --outputs 2
  start_virtual_pointer
  move_cursor 1500 300
  sleep 0.5
  start_saver
  expect_frame_on 1 2
  expect_running 3 "the pointer rested on the second output"
  sway_key space
  expect_end 1 0 "a key"
}

case_a_surface_entered_under_a_pointer_just_moving_keeps_it_running() { # sway --outputs 2
  start_virtual_pointer
  # The pointer moves up to the moment the saver starts: its surface is then
  # entered at a place the saver has never seen, which is no movement.
  local step
  for step in $(seq 10); do
    move_cursor 7 3
    sleep 0.02
  done
  start_saver
  expect_frame_on 1
  expect_running 3 "its surface was entered under the pointer"
  move_cursor 1 1
  expect_end 1 0 "then a motion"
}

case_a_key_held_as_the_run_starts_keeps_it_running_until_a_new_press() { # sway --outputs 2
  # Held down before the saver's keyboard exists, let go 3 s into the run:
  # neither is a press of the run's own.
  wtype -P space -s 3000 -p space &
  local holder=$!
  sleep 0.5
  start_saver
  expect_frame_on 1
  wait "$holder"
  expect_running 0.5 "a key held as it started was let go"
  sway_key a
  expect_end 1 0 "then a key"
}

case_the_toplevel_path_covers_both_outputs() { # sway --outputs 2
  start "${choose_toplevels[@]}" "$program" /s
  expect_frame_on 1 2
  local fullscreen
  fullscreen=$(views | awk -F '\t' -v pid="$saver" '$1 == pid && $2 == "xdg_shell" && $4 == 1 { print $5 }' | sort -u | tr '\n' ' ')
  [[ $fullscreen == "HEADLESS-1 HEADLESS-2 " ]] ||
    fail "the saver's full-screen toplevels are on: '$fullscreen', expected one on each output"
  sway_key space
  expect_end 1 0 "a key"
}

# sway keeps the keyboard with the overlay when a window opens beneath it:
# every output stays covered, and keys still end the run.
case_a_window_opened_mid_run_stays_beneath_and_a_key_ends_it() { # sway --outputs 2
  start_saver
  expect_frame_on 1 2
  GDK_BACKEND=wayland "$program" /c >"$work/window.log" 2>&1 &
  local window=$!
  helpers+=("$window")
  wait_until 30 has_view "$window" xdg_shell "Vintrel Setup" || fail "no window opened: $(views)"
  expect_running 1 "a window opened beneath"
  expect_frame_on 1 2
  sway_key space
  expect_end 1 0 "a key with the window open beneath"
  kill "$window"
}

# The vintrel processes swayidle started.
idle_savers() { pgrep -f "^$program /s\$" || true; }
one_idle_saver() { [[ $(idle_savers | wc -l) -eq 1 ]]; }
no_idle_saver() { [[ -z $(idle_savers) ]]; }

case_swayidle_starts_it_on_idle_and_input_ends_it() { # sway --outputs 2
  start_virtual_pointer
  swayidle -w timeout 1 "$program /s" >"$work/swayidle.log" 2>&1 &
  helpers+=("$!")
  local round
  for round in 1 2; do
    wait_until 10 one_idle_saver || fail "round $round: swayidle started no saver after an idle second"
    saver=$(idle_savers)
    expect_frame_on 1 2
    # Its drawing is no activity: no second saver is started, it keeps running.
    expect_running 2 "round $round: two idle seconds"
    one_idle_saver || fail "round $round: more than one saver: $(idle_savers)"
    if ((round == 1)); then sway_key space; else move_cursor 1 0; fi
    wait_until 1 no_idle_saver || fail "round $round: the saver still runs 1 s after input"
    saver=
    echo "round $round: started on idle, ended by input"
  done
}

# The saver with no flake picture beside it shows its set-up failure box;
# then ANSWER ... ends it with status 2 within two seconds.
failure_box_then() {
  local broken=$work/broken
  mkdir -p "$broken"
  cp "$program" "$kit/program/vintrel.bmp" "$kit/program/vintrel-dialogs.so" "$broken/"
  start "$broken/vintrel" /s
  box_shows_then "$@"
}
# The set-up failure box of the saver started last shows; then ANSWER ...
# ends it with status 2 within two seconds.
box_shows_then() {
  wait_until 20 has_view "$saver" xdg_shell SCRNSAVE:Vintrel ||
    fail "no set-up failure box in sway's windows: $(views)"
  echo "the box shows: $(views | awk -v pid="$saver" '$1 == pid')"
  "$@"
  expect_end 2 2 "$* with the box up"
}
case_the_set_up_failure_box_shows_and_enter_answers_it() { # sway --outputs 2
  failure_box_then sway_key Return
}
case_sigterm_closes_the_set_up_failure_box() { # sway --outputs 1
  failure_box_then signal_saver TERM
}
# Shared memory beyond the file-size limit can't hold the frame's pixels
# (sway scales the frame: its buffers are the frame's 640 x 480, 1.2 MB):
# the box says so, as X11 says it runs out of memory, and the run ends.
case_pixels_beyond_the_file_size_limit_are_told_in_the_box() { # sway --outputs 1
  start bash -c 'ulimit -f 1000 && exec "$0" /s' "$program"
  box_shows_then sway_key Return
  grep -q "The file-size limit (ulimit -f) leaves no room for the saver window's pixels (640 x 480)" "$work/saver.log" ||
    fail "the box did not say why"
}
# A dialog module of another build is refused before it is used: the set-up
# failure is then told on standard error alone, and the run ends.
case_a_dialog_module_of_another_build_leaves_the_box_to_standard_error() { # sway --outputs 1
  local broken=$work/broken
  mkdir -p "$broken"
  cp "$program" "$kit/program/vintrel.bmp" "$broken/"
  cp "$kit/foreign/vintrel-dialogs.so" "$broken/"
  start "$broken/vintrel" /s
  expect_end 20 2 "with no box to show"
  grep -q "Error Number Returned: " "$work/saver.log" || fail "the set-up failure was not told"
  grep -q "is the setup dialog toolkit of another build" "$work/saver.log" || fail "the module's refusal was not told"
}

case_the_setup_dialog_opens_on_wayland_and_saves() { # sway --outputs 1 --xwayland
  # Xwayland is there too: the dialog is GTK's Wayland window all the same.
  # wtype's keyboard comes with a keymap of its own after the dialog opened,
  # as a keyboard plugged in later does.
  start "$program" /c
  wait_until 30 has_view "$saver" xdg_shell "Vintrel Setup" ||
    fail "no setup dialog of its own in sway's windows: $(views)"
  wtype -s 300 -M ctrl -k a -m ctrl -k BackSpace -d 20 250 -k Return
  expect_end 10 0 "Return in the dialog"
  grep -qx 'Number of Snowflakes=250' "$settings" || fail "stored: $(cat "$settings" 2>/dev/null)"
  echo "stored 250"
}

case_sigterm_ends_it() { # sway --outputs 2
  start_saver
  expect_frame_on 1 2
  signal_saver TERM
  expect_end 1 0 SIGTERM
}

# The X11 path under Xwayland: the pointer last moved where no X window was,
# so Xwayland's idea of its place is stale until the saver's window maps and
# the pointer enters it. That jump is no movement (it used to end the saver
# about 0.2 s after it started); a motion after it still ends the run.
# XWayland tells a wheel turn as a raw motion too, of its scroll axes only:
# it is no movement, and not the pointer's first real position either.
case_under_xwayland_a_wheel_turn_keeps_it_running() { # sway --outputs 2 --xwayland
  start_virtual_pointer
  move_cursor 200 200
  sleep 0.3
  start "${choose_x11[@]}" "$program" /s
  wait_until 20 has_window "$saver" xwayland || fail "no window of the saver's in sway's windows: $(views)"
  pointer wheel 1
  expect_running 2 "a wheel turn as its window mapped under a pointer last moved outside X"
  move_cursor 1 0
  expect_end 1 0 "then a motion"
}
case_under_xwayland_a_stale_pointer_keeps_it_running() { # sway --outputs 2 --xwayland
  start_virtual_pointer
  move_cursor 200 200
  sleep 0.3
  start "${choose_x11[@]}" "$program" /s
  wait_until 20 has_window "$saver" xwayland || fail "no window of the saver's in sway's windows: $(views)"
  expect_running 3 "its window mapped under a pointer last moved outside X"
  move_cursor 1 0
  expect_end 1 0 "then a motion"
}

run_case "$@"
