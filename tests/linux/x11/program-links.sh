#!/usr/bin/env bash
# What the program and its X11 path's module link. The program needs neither
# SDL nor Xlib (a run on Wayland maps none of them); the module holds the
# whole X11 path, and no copy of the process's own state that the program
# keeps (the termination signals', which its message boxes wait on).
#   program-links.sh PROGRAM MODULE
set -euo pipefail
program=$1 module=$2

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
fail() { echo "$*" >&2; exit 1; }

program_needs=$(needed "$program")
module_needs=$(needed "$module")
echo "$program needs: $(echo $program_needs)"
echo "$module needs: $(echo $module_needs)"

for library in libSDL2 libX11 libxcb libXi libXext libXrandr libXinerama libgtk libgdk; do
  ! grep -q "^$library[-.]" <<<"$program_needs" || fail "the program links $library"
done
for library in libSDL2 libX11 libXi libXext; do
  grep -q "^$library[-.]" <<<"$module_needs" || fail "the X11 path's module does not link $library"
done

exported=$(nm -D --defined-only "$module" | awk '$2 == "T" { print $3 }')
[[ $exported == vintrel_x11_path ]] || fail "the module exports more than its entry: $(echo $exported)"
! nm -C "$module" | grep -q 'TerminationRequested\|TerminationWakeDescriptor' ||
  fail "the module has a termination state of its own, which no signal would reach"
echo "the program links no SDL and no X11 library; its X11 path's module does"
