#!/usr/bin/env bash
# XScreenSaver's settings program previews Vintrel in its small pane, as it
# previews every display mode: with --window-id, the snowfall drawn small
# inside that pane, and the preview's vintrel gone once the settings window
# is gone.
# Usage (on an Xvfb of 1024 x 768 or more): preview-in-settings.sh BUILD_DIR BACKDROP
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xscreensaver-harness.sh"
work=$(mktemp -d)
trap 'xss_cleanup; rm -rf "$work"' EXIT
cmake --install "$1" --prefix "$work/prefix" >/dev/null
chmod 755 "$work"
backdrop=$2

xss_setup "$work/prefix/libexec/xscreensaver/vintrel --root"
xss_start_daemon
xss_as_user xscreensaver-settings >"$xss_home/settings.log" 2>&1 &
if ! pid=$(xss_wait_for_vintrel 20); then
  echo "the settings program previewed no vintrel" >&2
  cat "$xss_home/settings.log" >&2
  exit 1
fi
command=$(tr '\0' ' ' <"/proc/$pid/cmdline")
echo "preview: $command"
pane=$(tr '\0' '\n' <"/proc/$pid/cmdline" | grep -A1 -x -- --window-id | tail -1)
[[ -n $pane ]] || { echo "the preview names no window with --window-id" >&2; exit 1; }
read -r x y width height < <(xwininfo -id "$pane" | awk '
  /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
  /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
echo "pane $pane: ${width} x ${height} at $x, $y"
if ! xss_frame_shown "$backdrop" "$work" "$x" "$y" "$width" "$height"; then
  echo "no moving snowfall in the preview pane" >&2
  exit 1
fi

# The settings window goes (its client cut off, as when its session ends):
# the pane with it, and the preview's vintrel.
settings=$(xdotool search --all --onlyvisible --name "XScreenSaver: .* Settings" | head -1)
[[ -n $settings ]] || { echo "no settings window" >&2; exit 1; }
xdotool windowkill "$settings"
if ! xss_wait_for_no_vintrel 2; then
  echo "the preview's vintrel still runs with its pane gone: $(xss_vintrels)" >&2
  exit 1
fi
echo "the preview drew the snowfall in its pane and ended with it"
