#!/usr/bin/env bash
# run-checks.sh TEMPLATE CHECKS_EXE GROUP DISPLAY: one group of the backend
# checks, under Wine on a private display: "screen", 640x480x16 (the
# device needs that mode), or "two_monitors", a 1024 x 768 primary at depth
# 24 with an 800 x 600 monitor to its right (with-monitors).
set -euo pipefail
template=$1 checks=$2 group=$3 display=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-lib.sh"
use_private_prefix "$template"

arguments=()
if [[ $group == process_facts ]]; then
  # The folder as Windows sees it, and a switch as the host would pass it.
  arguments=("$(winepath -w "$(dirname "$checks")" 2>/dev/null)" "/c:1234")
elif [[ $group == contract ]]; then
  arguments=("/c:1234")  # what the contract's command-line case expects after "contract"
fi
case $display in
  screen) on_display=("$here/../support/with-xvfb" 640x480x16) ;;
  two_monitors) on_display=("$here/with-monitors" --depth 24 1024x768,800x600) ;;
  *) echo "no display named $display" >&2; exit 2 ;;
esac
"${on_display[@]}" -- wine "$checks" "$group" "${arguments[@]}"
