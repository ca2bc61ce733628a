# shellcheck shell=bash
# What the end-to-end scripts of the real program share (tests/linux/wayland,
# tests/linux/idle, tests/linux/desktops): sourced by each from the kit it
# runs in, $kit/tests/support/e2e-lib.sh, once it has set
#   kit       the kit's folder: program/ (the program, its modules and
#             pictures), tests/support/frame_on_screen.py, the tools;
#   work      a folder of the case's own: logs, screenshots, pipes;
#   program   the program the saver is started from.
# A failure shows the saver's standard error ($work/saver.log) unless the
# script names another log (failure_log, whose owner is failure_log_of).
# Each case is a function case_NAME; run_case runs the one named.

# --- waiting, by the clock

# How often wait_until asks; a script whose checks start processes (pgrep)
# may ask less often.
poll_seconds=0.02

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# wait_until SECONDS COMMAND...: polls COMMAND until it succeeds or SECONDS pass.
wait_until() {
  local seconds=$1 deadline
  shift
  deadline=$(($(date +%s%N) + seconds * 1000000000))
  until "$@"; do
    (($(date +%s%N) < deadline)) || return 1
    sleep "$poll_seconds"
  done
}

# Whether the process still runs (an ended child stays a zombie until waited for).
runs() { [[ -e /proc/$1 ]] && ! grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }
ended() { ! runs "$1"; }

fail() {
  local log=${failure_log:-$work/saver.log}
  echo "FAIL: $*" >&2
  [[ ! -s $log ]] || { echo "--- ${failure_log_of:-the saver}'s standard error:" >&2; cat "$log" >&2; }
  exit 1
}

# --- what the case starts, ended with it

saver=
helpers=()  # what the case started beside the program: tools, launchers, windows
end_helpers() {
  local pid
  for pid in "${helpers[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
}
# At the case's end (the scripts' EXIT trap): the saver, then the helpers.
end_case() {
  [[ -z $saver ]] || kill "$saver" 2>/dev/null || true
  end_helpers
}

# --- the saver's process

# start COMMAND...: the saver, as COMMAND starts it, its output in $work/saver.log.
start() {
  "$@" >"$work/saver.log" 2>&1 &
  saver=$!
}
start_saver() { start "$program" /s; }
saver_runs() { runs "$saver"; }
saver_ended() { ! saver_runs; }
signal_saver() { kill -"$1" "$saver"; }

# expect_end SECONDS STATUS WHAT: the saver ends within SECONDS with STATUS.
expect_end() {
  local seconds=$1 expected=$2 what=$3 status=0
  wait_until "$seconds" saver_ended || fail "the saver still runs $seconds s after $what"
  wait "$saver" || status=$?
  saver=
  ((status == expected)) || fail "the saver ended with status $status after $what, expected $expected"
  echo "ended with status $status after $what"
}

# expect_running SECONDS WHAT: the saver is still running after that while.
expect_running() {
  sleep "$1"
  saver_runs || fail "the saver ended by itself after $2"
  echo "still running after $2"
}

# --- helper programs that take commands on standard input

# tool NAME COMMAND...: COMMAND runs with its standard input and output on
# the descriptors $NAME_IN and $NAME_OUT (several at once, where bash's
# coprocesses are one at a time), its standard error in $work/NAME.log.
tool() {
  local name=$1 in out
  shift
  mkfifo "$work/$name.in" "$work/$name.out"
  "$@" <"$work/$name.in" >"$work/$name.out" 2>"$work/$name.log" &
  helpers+=("$!")
  declare -g "${name}_PID=$!"
  exec {in}>"$work/$name.in"
  exec {out}<"$work/$name.out"
  declare -g "${name}_IN=$in" "${name}_OUT=$out"
}
# answer NAME EXPECTED: the tool's next line is EXPECTED, within 10 s.
answer() {
  local name=$1 expected=$2 out line
  out=${name}_OUT
  read -r -t 10 line <&"${!out}" && [[ $line == "$expected" ]] ||
    fail "$name answered '${line:-}', not $expected: $(cat "$work/$name.log")"
}
# tell NAME LINE EXPECTED: LINE to the tool, which answers EXPECTED.
tell() {
  local in=${1}_IN
  echo "$2" >&"${!in}"
  answer "$1" "$3"
}

# --- input and screenshots on sway

# The seat's pointer (headless sway has none): a zwlr_virtual_pointer_v1,
# told what to do by `pointer COMMAND` (vintrel-virtual-pointer's commands).
start_virtual_pointer() {
  tool POINTER "$kit/vintrel-virtual-pointer"
  answer POINTER ready
}
pointer() { tell POINTER "$*" ok; }
# sway_key [KEY]: KEY (space) through wtype's virtual keyboard. The seat has
# no keyboard until it appears; the pause lets the program bind it before
# the press.
sway_key() { wtype -s 300 -k "${1:-space}"; }
# sway_shot N FILE: a screenshot of output HEADLESS-N.
sway_shot() { grim -t ppm -o "HEADLESS-$1" "$2"; }

# --- what the screen shows

# expect_frame WHAT PLACE SHOT...: WHAT (an output, the screen) shows the
# moving frame, whole, at its fit in PLACE ("X,Y,W,H") of the screenshots
# that `SHOT... FILE` takes: two of them 0.3 s apart, up to 20 times while
# the saver runs. Else the case fails with the checker's verdict, the last
# screenshot kept in $work as WHAT-last.ppm.
expect_frame() {
  local what=$1 x y w h tries
  IFS=, read -r x y w h <<<"$2"
  shift 2
  for tries in $(seq 20); do
    "$@" "$work/first.ppm"
    sleep 0.3
    "$@" "$work/second.ppm"
    if python3 "$kit/tests/support/frame_on_screen.py" --window "$x" "$y" "$w" "$h" "$kit/program/vintrel.bmp" \
      "$work/first.ppm" "$work/second.ppm" >"$work/frame.txt"; then
      echo "$what shows the whole frame"
      return 0
    fi
    [[ -z $saver ]] || saver_runs || break
    sleep 0.2
  done
  cp "$work/second.ppm" "$work/${what//[^A-Za-z0-9-]/_}-last.ppm" 2>/dev/null || true
  fail "$what does not show the whole frame: $(cat "$work/frame.txt")"
}

# --- the case

# run_case NAME: runs case_NAME, and says it passed.
run_case() {
  local name=${1:?usage: $(basename "$0") CASE}
  declare -F "case_$name" >/dev/null || { echo "no case $name" >&2; exit 2; }
  "case_$name"
  echo "PASS: $name"
}
