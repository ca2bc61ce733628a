#!/usr/bin/env bash
# Makes the Wine prefix that every Windows test copies: 32-bit or 64-bit as
# the build is (wine-lib.sh), initialised once, without the Mono and Gecko
# installers' prompts. The test displays
# have no window manager, and Wine is told so: otherwise it waits two
# seconds for one each time it hides a window (a saver that has ended
# would linger that long before its process ends).
set -euo pipefail
template=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-lib.sh"

rm -rf "$template" "$template.partial"
mkdir -p "$(dirname "$template")"
export WINEPREFIX="$template.partial"
"$here/../support/with-xvfb" 640x480x16 -- bash -c '
  wineboot -i &&
  wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /t REG_SZ /d N /f >/dev/null &&
  wineserver -w'
mv "$template.partial" "$template"
echo "Wine prefix ready in $template"
