#!/usr/bin/env bash
# What the program and its modules link. The program needs no X library (a
# run on Wayland maps none of them); the X11 path's module holds the whole
# X11 path, on Xlib and its extensions, and no copy of the process's own
# state that the program keeps (the termination signals', which its message
# boxes wait on). Nothing links SDL, directly or through another library.
#   program-links.sh PROGRAM X11-MODULE DIALOG-MODULE
set -euo pipefail
program=$1 module=$2 dialogs=$3

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
fail() { echo "$*" >&2; exit 1; }

program_needs=$(needed "$program")
module_needs=$(needed "$module")
echo "$program needs: $(echo $program_needs)"
echo "$module needs: $(echo $module_needs)"

# Nor the session bus's library: only the idle watcher's module needs it.
for library in libSDL2 libX11 libxcb libXi libXext libXrender libXrandr libXinerama libgtk libgdk libdbus; do
  ! grep -q "^$library[-.]" <<<"$program_needs" || fail "the program links $library"
done
for library in libX11 libXi libXext libXrender; do
  grep -q "^$library[-.]" <<<"$module_needs" || fail "the X11 path's module does not link $library"
done
for file in "$program" "$module" "$dialogs"; do
  sdl=$(ldd "$file" | grep -i 'libSDL' || true)
  [[ -z $sdl ]] || fail "$file loads SDL: $sdl"
done

exported=$(nm -D --defined-only "$module" | awk '$2 == "T" { print $3 }')
[[ $exported == vintrel_x11_path ]] || fail "the module exports more than its entry: $(echo $exported)"
! nm -C "$module" | grep -q 'TerminationRequested\|TerminationWakeDescriptor' ||
  fail "the module has a termination state of its own, which no signal would reach"
echo "the program links no X11 library nor the session bus's, its X11 path's module does, and nothing loads SDL"
