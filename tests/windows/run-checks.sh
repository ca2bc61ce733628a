#!/usr/bin/env bash
# run-checks.sh TEMPLATE CHECKS_EXE GROUP: one group of the backend checks,
# under Wine on a private 640x480x16 display (the device needs that mode).
set -euo pipefail
template=$1 checks=$2 group=$3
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
"$here/../support/with-xvfb" 640x480x16 -- wine "$checks" "$group" "${arguments[@]}"
