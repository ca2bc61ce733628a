# shellcheck shell=bash
# What the measurement scripts (bench/measure-*) share. Sourced by them, and
# by the shells they run on a virtual display or in a compositor's session
# (those find it beside themselves, or in the kit they are copied).

# measure_help SCRIPT: the script's opening comment, which is its usage.
measure_help() { awk 'NR > 1 && !/^#/ { exit } NR > 1' "$1"; }

# require_built NAME FILE...: each file is there; else NAME says which is
# missing, and the script ends.
require_built() {
  local name=$1 needed
  shift
  for needed in "$@"; do
    [[ -e $needed ]] || { echo "$name: $needed is missing; build first" >&2; exit 1; }
  done
}

# copy_program BUILD FOLDER: the built program, its pictures and whichever
# of its modules the build has, into FOLDER.
copy_program() {
  local build=$1 folder=$2 module
  cp "$build/vintrel" "$build/vintrel.bmp" "$build/flake.bmp" "$folder/"
  for module in vintrel-dialogs.so vintrel-x11.so vintrel-idle.so; do
    [[ ! -e $build/$module ]] || cp "$build/$module" "$folder/"
  done
}

# counter_word FILE N: the Nth 64-bit word of a frame counter's file
# (bench/mapped_counts.h), 0 while there is no such file or word yet.
counter_word() {
  local word
  word=$(od -An -t u8 -j $((8 * ($2 - 1))) -N 8 "$1" 2>/dev/null | tr -d ' ') || true
  echo "${word:-0}"
}

# wait_for_first_frame NAME FILE PID: until the counter in FILE has counted
# a frame of process PID; NAME says why not, and the script ends, when the
# process ends first or no frame comes within 30 s.
wait_for_first_frame() {
  local name=$1 file=$2 pid=$3 deadline=$((SECONDS + 30))
  until (($(counter_word "$file" 1) > 0)); do
    kill -0 "$pid" 2>/dev/null || { echo "$name: the saver ended before its first frame" >&2; exit 1; }
    ((SECONDS < deadline)) || { echo "$name: no frame within 30 s" >&2; exit 1; }
    sleep 0.1
  done
}

# cpu_ticks PID: the CPU time the process has had (utime + stime), in
# ticks of ticks_per_second.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# shellcheck disable=SC2034 # for the scripts that source this
ticks_per_second=$(getconf CLK_TCK)

# status_of PID FIELD: a field of /proc/PID/status (VmRSS and VmHWM in kB,
# Threads).
status_of() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

# now_ns: the wall clock, in nanoseconds.
now_ns() { date +%s%N; }

# median: of the numbers on standard input, one a line, passing over "-"
# (a run without that figure); "-" when there are none.
median() {
  { grep -v '^-$' || true; } | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
