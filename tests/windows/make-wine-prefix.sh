#!/usr/bin/env bash
# Makes the Wine prefix that every Windows test copies: 32-bit, initialised
# once, without the Mono and Gecko installers' prompts.
set -euo pipefail
template=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-lib.sh"

rm -rf "$template" "$template.partial"
mkdir -p "$(dirname "$template")"
export WINEPREFIX="$template.partial"
"$here/../support/with-xvfb" 640x480x16 -- bash -c 'wineboot -i && wineserver -w'
mv "$template.partial" "$template"
echo "Wine prefix ready in $template"
