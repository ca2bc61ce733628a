#!/usr/bin/env bash
# The real idle watcher, `vintrel --idle SECONDS`, on the desktops it serves:
# X11 under Xvfb (tests/support/with-xvfb), headless sway and headless GNOME
# Shell (tests/support/with-desktop). Input: xdotool on X11; wtype and a
# virtual pointer on sway; Mutter's remote desktop (vintrel-gnome-input) on
# GNOME. Applications that hold idleness off: vintrel-idle-inhibitor.
#   idle-e2e.sh CASE      (in the test kit's folder, or its copy)
# Each case is a function case_NAME below; the comment after its opening
# brace names the desktop (xvfb, or with-desktop's) and gives its harness's
# options, and CMake registers one test per case. What the end-to-end
# scripts share is tests/support/e2e-lib.sh.
set -euo pipefail

kit=$(cd "$(dirname "$0")" && pwd)
inhibitor_tool=$kit/vintrel-idle-inhibitor
work=$(mktemp -d "${TMPDIR:-/tmp}/vintrel-idle.XXXXXX")
# The program in a folder of the case's own, so that what runs of it is
# this case's alone.
cp -r "$kit/program" "$work/program"
program=$work/program/vintrel
export XDG_CONFIG_HOME=$work/config
# A runtime folder of the case's own: the watcher's lock lives there.
if [[ -z ${XDG_RUNTIME_DIR:-} || $(id -u) -eq 0 ]]; then
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

source "$kit/tests/support/e2e-lib.sh"
# Its checks start processes (pgrep): asked less often.
poll_seconds=0.05
failure_log=$work/watcher.log
failure_log_of="the watcher"
# The watcher ends the savers it started.
watcher=
trap '[[ -z $watcher ]] || kill "$watcher" 2>/dev/null || true; end_helpers; rm -rf "$work"' EXIT

# --- the watcher and the savers it starts

# start_watcher SECONDS [ENV=VALUE...]: the watcher, ready once it says what it watches.
start_watcher() {
  local seconds=$1
  shift
  # With SIGINT as a terminal gives it (a background job's is ignored). On
  # Wayland its savers tell their protocol traffic (WAYLAND_DEBUG) beside
  # what the watcher says, so that a case can see a saver's window get the
  # keyboard; watcher.log keeps only what the watcher and its savers say.
  if [[ -n ${WAYLAND_DISPLAY:-} ]]; then
    env --default-signal=INT WAYLAND_DEBUG=client "$@" "$program" --idle "$seconds" \
      2> >(tee "$work/watcher.traffic" | grep --line-buffered -v '^\[' >"$work/watcher.log") &
  else
    env --default-signal=INT "$@" "$program" --idle "$seconds" 2>"$work/watcher.log" &
  fi
  watcher=$!
  wait_until 15 grep -q 'watching for' "$work/watcher.log" || fail "the watcher did not start watching"
  echo "$(cat "$work/watcher.log")"
}
# The saver runs the watcher started, one pid a line.
savers() { pgrep -P "$watcher" -x vintrel || true; }
one_saver() { [[ $(savers | wc -l) -eq 1 ]]; }
no_saver() { [[ -z $(savers) ]]; }

# expect_saver SECONDS WHAT: a saver shows within SECONDS; its pid in $saver.
expect_saver() {
  wait_until "$1" one_saver || fail "no saver $1 s after $2"
  saver=$(savers)
  echo "a saver shows after $2"
}
# expect_no_saver SECONDS WHAT: none starts while SECONDS pass.
expect_no_saver() {
  local deadline=$(($(now_ms) + $1 * 1000))
  while (($(now_ms) < deadline)); do
    no_saver || fail "a saver started during $2"
    sleep 0.05
  done
  echo "no saver during $2"
}
# expect_saver_ends SECONDS WHAT
expect_saver_ends() {
  wait_until "$1" no_saver || fail "the saver still runs $1 s after $2"
  echo "the saver ended after $2"
}
# expect_watcher_end SECONDS STATUS WHAT: the watcher ends with STATUS, and
# nothing of Vintrel is left.
expect_watcher_end() {
  local status=0 saver_pid=${saver:-}
  wait_until "$1" ended "$watcher" || fail "the watcher still runs $1 s after $3"
  wait "$watcher" || status=$?
  ((status == $2)) || fail "the watcher ended with status $status after $3, expected $2"
  if [[ -n $saver_pid ]] && runs "$saver_pid"; then fail "its saver $saver_pid still runs after $3"; fi
  ! pgrep -f "^$program" >/dev/null || fail "vintrel still runs after $3: $(pgrep -af "^$program")"
  echo "the watcher ended with status $status after $3, nothing of it left"
  watcher=
}

# --- applications that hold idleness off

hold() {
  tool INHIBITOR "$inhibitor_tool" "$1"
  answer INHIBITOR holding
  echo "the $1 inhibitor holds"
}
release() {
  tell INHIBITOR release released
  echo "the inhibitor let go"
}

# inhibited_then_released SECONDS: with the watcher started for SECONDS and
# an inhibitor holding, no saver for three idle times; once it lets go the
# saver comes, a whole idle time later.
inhibited_then_released() {
  local seconds=$1 let_go
  expect_no_saver $((3 * seconds)) "three idle times under the inhibitor"
  release
  let_go=$(now_ms)
  expect_saver $((seconds + 3)) "the inhibitor let go"
  (($(now_ms) - let_go >= seconds * 1000 - 300)) || fail "the saver came $(($(now_ms) - let_go)) ms after the release, before an idle time"
}

# --- input, per desktop

# A saver process shows before its window holds the keyboard; a key pressed
# in between goes to the window that had it, as under any launcher. Input
# meant for the saver waits, with saver_settled DESKTOP, for what shows that
# its window takes keys: on GNOME Shell (a full-screen toplevel) the
# keyboard's entry after the last saver's connection; on sway (an overlay
# that takes every keyboard, the test's own made only as it types) its frame
# on the screen; on X11 its frame and a second for the focus.
keyboard_entered() {
  awk '/-> wl_display@1\.get_registry\(/ { entered = 0 } /wl_keyboard@[0-9]+\.enter\(/ { entered = 1 }
       END { exit !entered }' "$work/watcher.traffic"
}
saver_settled() {
  case $1 in
    gnome) wait_until 10 keyboard_entered || fail "the saver's window did not get the keyboard within 10 s" ;;
    sway) expect_frame "the screen" 0,0,1280,720 sway_screenshot ;;
    x11)
      expect_frame "the screen" 0,0,1280,720 x11_screenshot
      sleep 1
      ;;
  esac
}

x11_key() { xdotool key space; }
x11_motion() { xdotool mousemove_relative -- 7 3; }

sway_motion() { pointer move 7 3; }

start_gnome_input() {
  tool INPUT "$kit/vintrel-gnome-input"
  answer INPUT ready
}
gnome_key() { tell INPUT "key 57" ok; }
# The saver's first pointer event on its window is its entry, no input.
gnome_motion() {
  tell INPUT "motion 7 3" ok
  sleep 0.1
  tell INPUT "motion 7 3" ok
}

# --- what the screen shows

# The moving frame, whole, at its fit in the middle of the 1280 x 720 screen.
x11_screenshot() { import -window root -depth 8 "ppm:$1"; }
sway_screenshot() { sway_shot 1 "$1"; }

# --- one cycle, on every desktop

# shows_comes_back_and_ends DESKTOP SECONDS: the saver shows after the idle
# time; a key ends it; it comes back a whole idle time later; pointer
# movement ends it; it comes back once more and SIGTERM to the watcher then
# takes it down with the watcher (status 0).
shows_comes_back_and_ends() {
  local desktop=$1 seconds=$2 input started
  start_watcher "$seconds"
  expect_saver $((seconds + 4)) "the first idle time"
  for input in key motion; do
    saver_settled "$desktop"
    "${desktop}_$input"
    expect_saver_ends 2 "$input"
    started=$(now_ms)
    expect_saver $((seconds + 4)) "the next idle time, after $input"
    (($(now_ms) - started >= seconds * 1000 - 300)) || fail "it came back $(($(now_ms) - started)) ms after input"
  done
  kill -TERM "$watcher"
  expect_watcher_end 3 0 "SIGTERM while the saver showed"
}

# --- X11

case_x11_shows_the_saver_after_the_idle_time_and_after_each_input_and_puts_the_timer_back() { # xvfb
  xset s 300 60 s blank s expose
  local before
  before=$(xset q | grep -A2 'Screen Saver')
  shows_comes_back_and_ends x11 1
  [[ $(xset q | grep -A2 'Screen Saver') == "$before" ]] || fail "the server's screen saver is now: $(xset q | grep -A2 'Screen Saver')"
  echo "the user's screen-saver settings are back"
}

case_x11_sigint_ends_it_with_the_saver_showing_and_sigkill_leaves_no_saver() { # xvfb
  start_watcher 1
  expect_saver 5 "the idle time"
  kill -INT "$watcher"
  expect_watcher_end 3 0 "SIGINT while the saver showed"
  # Killed outright, it can't take the saver down: the saver goes with it.
  start_watcher 1
  x11_key
  expect_saver 5 "the idle time"
  kill -KILL "$watcher"
  wait "$watcher" || true
  wait_until 3 ended "$saver" || fail "the saver still runs after its watcher was killed"
  watcher=
  echo "the saver ended with its killed watcher"
  xset s default
}

case_x11_a_suspension_holds_it_off_and_its_release_lets_it_come() { # xvfb
  hold x11-suspend
  start_watcher 1
  inhibited_then_released 1
}

case_x11_resets_every_half_second_hold_it_off_and_their_end_lets_it_come() { # xvfb
  hold x11-reset
  start_watcher 2
  inhibited_then_released 2
}

# A session bus of the case's own, where no one serves
# org.freedesktop.ScreenSaver: the watcher serves it. An inhibition holds
# until UnInhibit, or until its caller leaves the bus; the bus going ends
# the watcher.
case_x11_the_freedesktop_inhibitor_it_serves_and_the_bus_going() { # xvfb
  dbus-daemon --session --nofork --print-address=3 3>"$work/bus.address" 2>/dev/null &
  local bus=$!
  helpers+=("$bus")
  wait_until 10 test -s "$work/bus.address" || fail "no session bus"
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus.address")
  # Held within the first idle time: the name is the watcher's once it watches.
  start_watcher 2
  grep -q 'org.freedesktop.ScreenSaver (served here)' "$work/watcher.log" || fail "the watcher does not serve org.freedesktop.ScreenSaver"
  hold freedesktop
  inhibited_then_released 2
  saver_settled x11
  x11_key
  expect_saver_ends 2 "a key"
  # Held again, then its caller leaves without letting go.
  tell INHIBITOR hold holding
  expect_no_saver 6 "three idle times under the inhibitor again"
  kill -KILL "$INHIBITOR_PID"
  expect_saver 5 "the inhibitor's caller left the bus"
  kill "$bus"
  expect_watcher_end 3 3 "the session bus went"
  grep -q 'the session bus went away' "$work/watcher.log" || fail "no word of the bus: $(cat "$work/watcher.log")"
}

case_x11_a_second_watcher_refuses_at_once_and_the_first_goes_on() { # xvfb
  start_watcher 1
  local started status=0
  started=$(now_ms)
  "$program" --idle 1 2>"$work/second.log" || status=$?
  ((status == 4)) || fail "the second watcher ended with status $status, expected 4"
  (($(now_ms) - started < 1000)) || fail "the second watcher took $(($(now_ms) - started)) ms to refuse"
  grep -q 'already runs in this session' "$work/second.log" || fail "the second watcher said: $(cat "$work/second.log")"
  echo "the second watcher refused: $(cat "$work/second.log")"
  expect_saver 5 "the idle time, the second watcher refused"
  saver_settled x11
  x11_key
  expect_saver_ends 2 "a key"
  expect_saver 5 "the next idle time"
}

# refused SAID ARGUMENT...: vintrel ARGUMENT... ends at once with status 2,
# saying SAID in one line.
refused() {
  local said=$1 status=0 started
  shift
  started=$(now_ms)
  "$program" "$@" 2>"$work/refused.log" || status=$?
  ((status == 2)) || fail "vintrel $* ended with status $status, expected 2: $(cat "$work/refused.log")"
  (($(now_ms) - started < 1000)) || fail "vintrel $* took $(($(now_ms) - started)) ms to refuse"
  grep -q "$said" "$work/refused.log" || fail "vintrel $* said: $(cat "$work/refused.log")"
  [[ $(wc -l <"$work/refused.log") -eq 1 ]] || fail "vintrel $* said more than a line"
  echo "vintrel $*: $(cat "$work/refused.log")"
}

# The watcher is a module beside the program: one that is missing or of
# another kind is said once, status 3, and nothing watches.
case_x11_a_watcher_module_that_cannot_be_loaded_is_said_once() { # xvfb
  local status=0
  mkdir -p "$work/bare"
  cp "$program" "$kit/program/vintrel.bmp" "$kit/program/vintrel-x11.so" "$work/bare/"
  "$work/bare/vintrel" --idle 1 2>"$work/bare.log" || status=$?
  ((status == 3)) || fail "with no watcher module: status $status, expected 3"
  [[ $(wc -l <"$work/bare.log") -eq 1 ]] && grep -q "can't load the idle watcher \"$work/bare/vintrel-idle.so\"" "$work/bare.log" ||
    fail "with no watcher module it said: $(cat "$work/bare.log")"
  cp "$kit/program/vintrel-x11.so" "$work/bare/vintrel-idle.so"
  status=0
  "$work/bare/vintrel" --idle 1 2>"$work/bare.log" || status=$?
  ((status == 3)) && grep -q 'is no idle watcher (no vintrel_idle_watcher)' "$work/bare.log" ||
    fail "with another module it ended with status $status: $(cat "$work/bare.log")"
  echo "said: $(cat "$work/bare.log")"
}

case_x11_bad_idle_times_are_refused_at_once_showing_nothing() { # xvfb
  local before
  before=$(xset q | grep -A2 'Screen Saver')
  refused "is no time" --idle 0
  refused "is not a whole number" --idle -5
  refused "is not a whole number" --idle abc
  refused "is not a whole number" --idle 1.5
  refused "is beyond a day" --idle 86401
  refused "is empty" --idle ''
  refused "takes one idle time" --idle
  refused "takes one idle time" --idle 5 6
  # A day is an idle time, but more than the X server's timer counts.
  refused "beyond what the X server's timer counts" --idle 40000
  ! pgrep -f "^$program" >/dev/null || fail "vintrel runs: $(pgrep -af "^$program")"
  [[ $(xset q | grep -A2 'Screen Saver') == "$before" ]] || fail "the server's screen saver changed"
  [[ -z $(xdotool search --onlyvisible --name . 2>/dev/null) ]] || fail "a window shows"
  echo "nothing ran, nothing shows, the server's screen saver is as it was"
}

# A run without its flake picture shows its set-up box; one that crashes
# ends with the user still idle. Neither makes the watcher start another
# until the user is back and idle again.
case_x11_a_failed_run_waits_for_the_next_idle_time() { # xvfb
  mkdir -p "$work/broken"
  cp "$program" "$kit/program/vintrel.bmp" "$kit/program/vintrel-x11.so" "$kit/program/vintrel-dialogs.so" \
    "$kit/program/vintrel-idle.so" "$work/broken/"
  program=$work/broken/vintrel
  start_watcher 1
  expect_saver 5 "the idle time"
  local first=$saver
  wait_until 10 eval 'xdotool search --onlyvisible --name "SCRNSAVE:Vintrel" >/dev/null' || fail "no set-up failure box"
  echo "the run shows its set-up failure box"
  sleep 3
  [[ $(savers) == "$first" ]] || fail "another run started while the box showed: $(savers)"
  kill -SEGV "$first"
  expect_saver_ends 2 "the run crashed"
  expect_no_saver 3 "three idle times after the crash, the user still idle"
  x11_motion
  expect_saver 5 "input and an idle time after the crash"
  [[ $saver != "$first" ]] || fail "the same run"
  grep -q 'signal 11' "$work/watcher.log" || fail "the crash is not told: $(cat "$work/watcher.log")"
  kill -TERM "$watcher"
  expect_watcher_end 3 0 "SIGTERM with the box up"
}

case_x11_losing_the_display_ends_it() { # xvfb
  # An X server of the case's own, to take away.
  mkfifo "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
  local server=$! number
  helpers+=("$server")
  read -r -t 20 number <"$work/display" || fail "no Xvfb"
  DISPLAY=:$number
  start_watcher 1
  expect_saver 5 "the idle time"
  kill "$server"
  expect_watcher_end 3 3 "the X server went"
  # The last line is the watcher's (its saver says what it says before).
  [[ $(grep -c '^vintrel: .*went away' "$work/watcher.log") -eq 1 && $(tail -n 1 "$work/watcher.log") == *"went away" ]] ||
    fail "the watcher said: $(cat "$work/watcher.log")"
  echo "it said: $(tail -n 1 "$work/watcher.log")"
}

# One command turns the watcher on at login, one off; the entry is a valid
# desktop entry that starts this program's own file.
case_x11_idle_autostart_on_and_off() { # xvfb
  local entry=$XDG_CONFIG_HOME/autostart/vintrel-idle.desktop status=0
  "$program" --idle-autostart 600 >"$work/said.txt"
  grep -q 'starts at login' "$work/said.txt" || fail "it said: $(cat "$work/said.txt")"
  grep -qx "Exec=$program --idle 600" "$entry" || fail "the entry: $(cat "$entry")"
  desktop-file-validate "$entry" || fail "not a valid desktop entry: $(cat "$entry")"
  "$program" --idle-autostart 30 >/dev/null
  grep -qx "Exec=$program --idle 30" "$entry" || fail "not rewritten: $(cat "$entry")"
  [[ $(find "$XDG_CONFIG_HOME/autostart" -type f | wc -l) -eq 1 ]] || fail "more than the entry: $(ls "$XDG_CONFIG_HOME/autostart")"
  echo "on: $(grep '^Exec=' "$entry")"
  "$program" --idle-autostart off >"$work/said.txt"
  [[ ! -e $entry ]] || fail "the entry is still there"
  grep -q 'no longer starts' "$work/said.txt" || fail "it said: $(cat "$work/said.txt")"
  "$program" --idle-autostart off >"$work/said.txt"
  grep -q 'was not set' "$work/said.txt" || fail "it said: $(cat "$work/said.txt")"
  echo "off: $(cat "$work/said.txt")"
  refused "is beyond a day" --idle-autostart 90000
  refused "is not a whole number" --idle-autostart of
  [[ ! -e $entry ]] || fail "a refused value wrote the entry"
}

# --- sway: org_kde_kwin_idle, and its idle inhibitor

case_sway_shows_the_saver_after_the_idle_time_and_after_each_input() { # sway --outputs 1
  start_virtual_pointer
  shows_comes_back_and_ends sway 1
}

case_sway_an_idle_inhibitor_holds_it_off_and_its_release_lets_it_come() { # sway --outputs 1
  hold wayland
  start_watcher 1
  grep -q "compositor's org_kde_kwin_idle" "$work/watcher.log" || fail "not the compositor's org_kde_kwin_idle"
  inhibited_then_released 1
  saver_settled sway
  sway_key
  expect_saver_ends 2 "a key"
}

case_sway_losing_the_display_ends_it() { # sway --outputs 1
  start_watcher 1
  expect_saver 5 "the idle time"
  kill "$WITH_DESKTOP_PID"
  expect_watcher_end 3 3 "sway went"
  grep -q 'went away' "$work/watcher.log" || fail "the watcher said: $(cat "$work/watcher.log")"
  echo "it said: $(tail -n 1 "$work/watcher.log")"
}

# --- GNOME Shell: Mutter's idle monitor, the session's inhibitors

case_gnome_shows_the_saver_after_the_idle_time_and_after_each_input() { # gnome-shell --outputs 1 --no-overview
  start_gnome_input
  shows_comes_back_and_ends gnome 1
}

case_gnome_a_session_inhibitor_holds_it_off_and_its_release_lets_it_come() { # gnome-shell --outputs 1 --no-overview --session-manager
  start_gnome_input
  hold gnome-session
  start_watcher 1
  grep -q "GNOME's idle monitor" "$work/watcher.log" || fail "not GNOME's idle monitor"
  inhibited_then_released 1
  saver_settled gnome
  gnome_key
  expect_saver_ends 2 "a key"
}

# No one serves org.freedesktop.ScreenSaver: the watcher does, and its
# caller leaving the bus lets go too.
case_gnome_the_freedesktop_inhibitor_where_no_one_serves_it() { # gnome-shell --outputs 1 --no-overview
  start_gnome_input
  start_watcher 2
  grep -q 'org.freedesktop.ScreenSaver (served here)' "$work/watcher.log" || fail "not served here"
  hold freedesktop
  inhibited_then_released 2
  saver_settled gnome
  gnome_key
  expect_saver_ends 2 "a key"
  tell INHIBITOR hold holding
  expect_no_saver 6 "three idle times under the inhibitor again"
  kill -KILL "$INHIBITOR_PID"
  expect_saver 5 "the inhibitor's caller left the bus"
}

# GNOME's settings daemon serves org.freedesktop.ScreenSaver and hands its
# inhibitors to the session manager: the watcher leaves the name alone and
# is held off all the same.
case_gnome_the_freedesktop_inhibitor_through_the_settings_daemon() { # gnome-shell --outputs 1 --no-overview --screensaver-proxy
  start_gnome_input
  # Held within the first idle time, the inhibitor's call being the proxy's.
  start_watcher 2
  ! grep -q '(served here)' "$work/watcher.log" || fail "the watcher took org.freedesktop.ScreenSaver"
  hold freedesktop
  inhibited_then_released 2
}

case_gnome_the_shell_going_ends_it() { # gnome-shell --outputs 1 --no-overview
  start_watcher 1
  expect_saver 5 "the idle time"
  kill "$WITH_DESKTOP_PID"
  expect_watcher_end 5 3 "GNOME Shell went"
  echo "it said: $(tail -n 1 "$work/watcher.log")"
}

run_case "$@"
