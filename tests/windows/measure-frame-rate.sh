#!/usr/bin/env bash
# measure-frame-rate.sh TEMPLATE BUILD_DIR FLAKES [SECONDS]: the saver's frame
# rate under Wine with a stored flake count. A figure, not a test.
#
# Frames are counted by Wine's own Direct3D layer: its "fps" debug channel
# reports, about once a second, how many frames were presented since the
# last report. The first report (start-up) is left out; the median of the
# rest is printed.
set -euo pipefail
template=$1 build=$2 flakes=$3 seconds=${4:-10}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-lib.sh"
use_private_prefix "$template"
app="$VW_WORK/app"
mkdir -p "$app"
cp "$build/vintrel.scr" "$build/vintrel.bmp" "$build/flake.bmp" "$app/"

# Wine's first program of a prefix starts its desktop: on the display.
"$here/../support/with-xvfb" 640x480x16 -- bash -c '
  wine reg add "HKCU\\Software\\vintrel\\Settings" /v "Number of Snowflakes" /t REG_SZ /d "$4" /f >/dev/null 2>&1
  xdotool mousemove 0 0
  WINEDEBUG=-all,+fps wine "$1/vintrel.scr" /s 2>"$2" &
  pid=$!
  sleep "$3"
  kill -0 "$pid" 2>/dev/null || echo "the saver ended early" >&2
  # Held across a few frames: the saver polls the state, so a tap between
  # two slow frames would go unseen.
  xdotool keydown a; sleep 1; xdotool keyup a
  wait "$pid"' _ "$app" "$VW_WORK/fps.log" "$seconds" "$flakes"

grep -o 'wined3d_cs_exec_present [0-9a-f]* @ approx [0-9.]*fps' "$VW_WORK/fps.log" |
  sed 's/.*approx \([0-9.]*\)fps/\1/' | tail -n +3 | sort -n |
  awk -v flakes="$flakes" '{ v[NR] = $1 } END {
    if (NR == 0) { print "no frame-rate reports"; exit 1 }
    printf "%s flakes: %.1f frames per second (median of %d one-second reports, %.1f to %.1f)\n",
      flakes, v[int((NR + 1) / 2)], NR, v[1], v[NR] }'
