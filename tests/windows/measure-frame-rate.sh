#!/usr/bin/env bash
# measure-frame-rate.sh TEMPLATE BUILD_DIR FLAKES [SECONDS]: the saver's frame
# rate and processor use under Wine with a stored flake count. Figures, not a
# test.
#
# Frames are counted by Wine's own Direct3D layer: its "fps" debug channel
# reports, about once a second, how many frames were presented since the
# last report. Reports before the measured interval (start-up) are left out;
# the median of the others is printed.
#
# Processor use is utime + stime from /proc over the measured interval, after
# the first frames and a settling time, in % of one core: the saver's process
# thread by thread (its main thread runs the program and the backend; Wine's
# rendering and Mesa's rasteriser have threads of their own), the other
# processes of the prefix (wineserver, the desktop, ...) and the X server.
#
# Up to 1000 flakes, two screenshots about a second apart then give how far
# the snow fell per second, beside what it falls at 60 frames a second
# (snow-displacement.py).
#
# With VINTREL_MONITORS="DEPTH WxH,WxH" the saver runs on those monitors
# instead (with-monitors; as root), and the frame rate is given for each
# monitor's device (Wine reports each device's presents apart; the saver's
# own device is the one made first, whose rendering thread starts first).
set -euo pipefail
template=$1 build=$2 flakes=$3 seconds=${4:-10}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-lib.sh"
use_private_prefix "$template"
app="$VW_WORK/app"
mkdir -p "$app"
cp "$build/vintrel.scr" "$build/vintrel.bmp" "$build/flake.bmp" "$app/"

if [[ -n ${VINTREL_MONITORS:-} ]]; then
  read -r depth sizes <<<"$VINTREL_MONITORS"
  on_display=("$here/with-monitors" --depth "$depth" "$sizes")
  server=Xorg
else
  on_display=("$here/../support/with-xvfb" 640x480x16)
  server=Xvfb
fi

# Wine's first program of a prefix starts its desktop: on the display.
# shellcheck disable=SC2016 # expanded by the inner shell, on the display
"${on_display[@]}" -- bash -c '
  set -euo pipefail
  app=$1 log=$2 seconds=$3 flakes=$4 here=$5 server=$6
  wine reg add "HKCU\\Software\\vintrel\\Settings" /v "Number of Snowflakes" /t REG_SZ /d "$flakes" /f >/dev/null 2>&1
  hz=$(getconf CLK_TCK)
  xserver=$(pgrep -P "$PPID" -x "$server")
  WINEDEBUG=-all,+fps wine "$app/vintrel.scr" /s 2>"$log" &
  wine_pid=$!

  # Processes of this prefix: their environment names it.
  prefix_pids() {
    local p
    for p in /proc/[0-9]*; do
      grep -qzx "WINEPREFIX=$WINEPREFIX" "$p/environ" 2>/dev/null && echo "${p#/proc/}"
    done
  }
  saver_pid() {
    local p
    for p in $(prefix_pids); do
      [[ $(cat "/proc/$p/comm" 2>/dev/null) == vintrel.scr ]] && { echo "$p"; return; }
    done
  }
  # "name ticks" lines: the saver by thread (the main thread, whose id is
  # the process id, by itself; the others by name), the rest by process.
  snapshot() {
    local p t name
    for t in /proc/"$saver"/task/*; do
      name="saver thread $(sed "s/^llvmpipe-[0-9]*\$/llvmpipe-* (Mesa rasteriser)/" "$t/comm")"
      [[ ${t##*/} == "$saver" ]] && name="saver main thread (program, backend, Direct3D calls)"
      awk -v name="$name" "{ print name \"\t\" \$14 + \$15 }" "$t/stat"
    done
    for p in $(prefix_pids | grep -vx "$xserver") "$xserver"; do
      [[ $p == "$saver" ]] && continue
      awk -v name="process $(cat "/proc/$p/comm" 2>/dev/null)" "{ print name \"\t\" \$14 + \$15 }" \
        "/proc/$p/stat" 2>/dev/null || true
    done
  }
  reports() { grep -c "fps" "$log" 2>/dev/null || true; }

  deadline=$((SECONDS + 90))
  until (($(reports) > 0)); do
    kill -0 "$wine_pid" 2>/dev/null || { echo "the saver ended before its first frame" >&2; exit 1; }
    ((SECONDS < deadline)) || { echo "no frame within 90 s" >&2; exit 1; }
    sleep 0.2
  done
  saver=$(saver_pid)
  sleep 2
  first_report=$(reports)
  snapshot >"$log.before"
  start=$(date +%s.%N)
  sleep "$seconds"
  snapshot >"$log.after"
  end=$(date +%s.%N)
  rss=$(awk "/^VmRSS/ { print \$2 }" "/proc/$saver/status")
  kill -0 "$wine_pid" 2>/dev/null || { echo "the saver ended during the measurement" >&2; exit 1; }
  if ((flakes <= 1000)) && [[ $server == Xvfb ]]; then
    # Each screenshot is timed by the middle of its capture.
    shoot() {
      local before after
      before=$(date +%s.%N)
      xwd -root -silent >"$1.xwd"
      after=$(date +%s.%N)
      echo "$before $after" | awk "{ printf \"%.6f\", (\$1 + \$2) / 2 }"
    }
    first_at=$(shoot "$log.first")
    sleep 1
    second_at=$(shoot "$log.second")
  fi
  # Held across a few frames: the saver polls the state, so a tap between
  # two slow frames would go unseen.
  xdotool keydown a; sleep 1; xdotool keyup a
  wait "$wine_pid" || true

  echo "== $flakes flakes, $seconds s measured =="
  # One device a rendering thread: its presents, by the thread that made them.
  tail -n "+$((first_report + 1))" "$log" | grep -o "^[0-9a-f]*:trace:fps:wined3d_cs_exec_present .* approx [0-9.]*fps" |
    sed "s/^\([0-9a-f]*\):.* approx \([0-9.]*\)fps/\1 \2/" | sort -k1,1 -k2n | awk "
      { n[\$1]++; v[\$1, n[\$1]] = \$2; if (!(\$1 in seen)) { seen[\$1] = 1; order[++threads] = \$1 } }
      END {
        if (threads == 0) { print \"no frame-rate reports in the interval\"; exit 1 }
        for (t = 1; t <= threads; t++) {
          id = order[t]; count = n[id]
          printf \"frames per second, %s: %.1f (median of %d one-second reports, %.1f to %.1f)\\n\",
            t == 1 ? \"the saver'"'"'s device\" : \"monitor \" t \"'"'"'s device\", v[id, int((count + 1) / 2)], count, v[id, 1], v[id, count] }
      }"
  echo "saver resident memory: $((rss / 1024)) MB"
  if ((flakes <= 1000)) && [[ $server == Xvfb ]]; then
    for picture in first second; do convert "xwd:$log.$picture.xwd" "ppm:$log.$picture.ppm"; done
    convert "$app/vintrel.bmp" "ppm:$log.backdrop.ppm"
    convert "$app/flake.bmp" "ppm:$log.flake.ppm"
    "$here/snow-displacement.py" "$log.first.ppm" "$log.second.ppm" \
      "$(awk -v a="$first_at" -v b="$second_at" "BEGIN { print b - a }")" "$log.backdrop.ppm" "$log.flake.ppm"
  fi
  # Ticks by name, before and after; a thread or process that came or went
  # counts from 0.
  awk -F "\t" -v hz="$hz" -v t0="$start" -v t1="$end" "
    FNR == NR { before[\$1] += \$2; next }
    { after[\$1] += \$2 }
    END {
      t = t1 - t0
      for (n in after) {
        used = 100 * (after[n] - before[n]) / hz / t
        if (n ~ /^saver/) saver += used; else others += used
        if (used >= 0.5) printf \"  %-56s %6.1f %%\\n\", n, used
      }
      printf \"CPU, %% of one core: saver process %.1f, other processes %.1f, total %.1f\\n\", saver, others, saver + others
    }" "$log.before" "$log.after" | sort
' _ "$app" "$VW_WORK/fps.log" "$seconds" "$flakes" "$here" "$server"
