#!/usr/bin/env bash
# XScreenSaver, the real daemon, runs Vintrel as its one display mode:
# -activate gives a running vintrel drawing the snowfall on XScreenSaver's
# window, -deactivate ends it and leaves no vintrel behind, three times over.
# Usage (on a 640 x 480 Xvfb): hosted-by-xscreensaver.sh PROGRAM BACKDROP
#   PROGRAM   the vintrel that XScreenSaver starts, as the programs line names
#             it: "vintrel" for the one installed for the system, or
#             --install BUILD_DIR to install that build under a private
#             prefix and name its libexec/xscreensaver/vintrel link
#   BACKDROP  the backdrop picture, to recognise the frame by
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xscreensaver-harness.sh"
shots=$(mktemp -d)
trap 'xss_cleanup; rm -rf "$shots"' EXIT
if [[ $1 == --install ]]; then
  prefix="$shots/prefix"
  cmake --install "$2" --prefix "$prefix" >/dev/null
  chmod 755 "$shots"
  program="$prefix/libexec/xscreensaver/vintrel"
  shift 2
else
  program=$1
  shift
fi
backdrop=$1

xss_setup "$program --root"
xss_start_daemon

for round in 1 2 3; do
  xss_command -activate
  if ! pid=$(xss_wait_for_vintrel 10); then
    echo "round $round: XScreenSaver started no vintrel" >&2
    cat "$xss_home/daemon.log" >&2
    exit 1
  fi
  echo "round $round: vintrel $pid: $(tr '\0' ' ' </proc/"$pid"/cmdline)"
  if ! xss_frame_shown "$backdrop" "$shots"; then
    echo "round $round: no moving snowfall on XScreenSaver's window" >&2
    cat "$xss_home/daemon.log" >&2
    exit 1
  fi
  xss_command -deactivate
  if ! xss_wait_for_no_vintrel 5; then
    echo "round $round: vintrel still runs after -deactivate: $(xss_vintrels)" >&2
    exit 1
  fi
done
echo "XScreenSaver started, showed and ended vintrel three times"
