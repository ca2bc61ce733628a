#!/usr/bin/env bash
# MATE's screen saver (mate-screensaver 1.26, X11) runs the installed
# Vintrel: it lists the theme the package installs in
# share/applications/screensavers/ (its command the link in XScreenSaver's
# hack folder, which MATE trusts), runs it in its own window
# ($XSCREENSAVER_WINDOW) on activation, and ends it when a key is pressed;
# twice. (Without MATE's session manager its daemon takes no pointer
# movement for activity: that ending is MATE's, and not tested here.)
# Usage (on a 640 x 480 Xvfb, with the package installed): hosted-by-mate.sh BACKDROP
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xscreensaver-harness.sh"
backdrop=$1
work=$(mktemp -d)
daemon=
cleanup() {
  [[ -z $daemon ]] || kill "$daemon" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The theme chosen, in settings of the run's own (GSettings' key-file
# backend), and no lock: the unlock dialog is MATE's, not Vintrel's.
mkdir -p "$work/config/glib-2.0/settings"
printf "[org/mate/screensaver]\nmode='single'\nthemes=['screensavers-vintrel']\nlock-enabled=false\n" \
  >"$work/config/glib-2.0/settings/keyfile"
export XDG_CONFIG_HOME=$work/config GSETTINGS_BACKEND=keyfile

# MATE's own processes (its daemon, the hack it runs) under a session bus of
# this run's.
# shellcheck disable=SC2016 # expanded by the inner shell
dbus-run-session -- bash -c '
  set -euo pipefail
  source "$0/xscreensaver-harness.sh"
  backdrop=$1 work=$2
  mate-screensaver --no-daemon >"$work/mate.log" 2>&1 &
  daemon=$!
  trap "kill $daemon 2>/dev/null || true" EXIT
  for _ in $(seq 100); do mate-screensaver-command --query >/dev/null 2>&1 && break; sleep 0.1; done
  # The hack MATE runs: the installed program, with its window to draw in.
  hosted() {
    local pid
    for pid in $(pgrep -f "^/usr/libexec/xscreensaver/vintrel\$" || true); do
      grep -qz "^XSCREENSAVER_WINDOW=" "/proc/$pid/environ" && echo "$pid"
    done
  }
  gone() { [[ -z $(hosted) ]]; }
  for round in 1 2; do
    xdotool mousemove 320 240
    mate-screensaver-command --activate
    for _ in $(seq 100); do [[ -n $(hosted) ]] && break; sleep 0.1; done
    [[ -n $(hosted) ]] || { echo "MATE ran no Vintrel: $(pgrep -a -f screensaver)" >&2; cat "$work/mate.log" >&2; exit 1; }
    xss_frame_shown "$backdrop" "$work" || { echo "Vintrel drew no snowfall in MATE'"'"'s window" >&2; exit 1; }
    sleep 1
    xdotool key space
    for _ in $(seq 50); do gone && break; sleep 0.1; done
    gone || { echo "round $round: Vintrel still runs after a key under MATE" >&2; exit 1; }
    echo "round $round: MATE ran Vintrel in its window, and a key ended it"
  done
' "$here" "$backdrop" "$work"
