#!/usr/bin/env bash
# The Debian package, made by CPack from the build: it holds every file the
# install layout names, lintian finds no error in it, and once installed with
# dpkg the standalone saver runs from the menu's command and XScreenSaver
# finds and runs the display mode by its name alone, and MATE's screen saver
# lists and hosts its theme. Purged at the end.
# Usage (on a 640 x 480 Xvfb, as root): package.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)

if [[ $(id -u) -ne 0 ]]; then
  echo "installing the package needs root: skipped"
  exit 77
fi
if dpkg-query -W -f='${Status}' vintrel 2>/dev/null | grep -q 'install ok installed'; then
  echo "a vintrel package is installed already; remove it to run this test" >&2
  exit 1
fi

work=$(mktemp -d)
installed=
# dpkg refuses at once while another dpkg or apt holds its lock (an
# unattended upgrade, another session's install): wait for it, a while.
dpkg_waiting() {
  local tries
  for tries in $(seq 120); do
    if dpkg "$@" >"$work/dpkg.log" 2>&1; then
      return 0
    fi
    grep -q -i 'lock' "$work/dpkg.log" || break
    sleep 1
  done
  cat "$work/dpkg.log" >&2
  return 1
}
cleanup() {
  [[ -z $installed ]] || dpkg_waiting --purge vintrel || true
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -D CPACK_OUTPUT_FILE_PREFIX="$work" >"$work/cpack.log") ||
  { cat "$work/cpack.log" >&2; exit 1; }
package=$(find "$work" -maxdepth 1 -name 'vintrel_*.deb' | head -1)
[[ -n $package ]] || { echo "cpack made no package" >&2; cat "$work/cpack.log" >&2; exit 1; }
echo "package: $package"

# Every file of the layout, links as links.
dpkg-deb -c "$package" >"$work/contents"
for file in \
  ./usr/libexec/vintrel/vintrel \
  ./usr/libexec/vintrel/vintrel.bmp \
  ./usr/libexec/vintrel/flake.bmp \
  ./usr/libexec/vintrel/vintrel-32.png \
  ./usr/libexec/vintrel/vintrel-dialogs.so \
  ./usr/libexec/vintrel/vintrel-x11.so \
  ./usr/libexec/vintrel/vintrel-idle.so \
  "./usr/bin/vintrel -> ../libexec/vintrel/vintrel" \
  "./usr/libexec/xscreensaver/vintrel -> ../vintrel/vintrel" \
  ./usr/share/xscreensaver/config/vintrel.xml \
  ./usr/share/applications/vintrel-setup.desktop \
  ./usr/share/applications/screensavers/vintrel.desktop \
  ./usr/share/icons/hicolor/16x16/apps/vintrel.png \
  ./usr/share/icons/hicolor/32x32/apps/vintrel.png \
  ./usr/share/man/man1/vintrel.1.gz \
  ./usr/share/doc/vintrel/copyright \
  ./usr/share/doc/vintrel/changelog.gz; do
  if ! grep -q -- " $file\$" "$work/contents"; then
    echo "the package lacks $file" >&2
    cat "$work/contents" >&2
    exit 1
  fi
done
depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"
for library in libgtk-3-0 libx11-6 libxi6 libxrender1; do
  [[ $depends == *"$library"* ]] || { echo "Depends lacks $library" >&2; exit 1; }
done
[[ $depends != *libsdl* ]] || { echo "Depends names SDL, which nothing links" >&2; exit 1; }

# The copyright file is machine-readable and gives the code and the pictures
# the MIT licence, its text in full.
dpkg-deb --fsys-tarfile "$package" | tar -xO ./usr/share/doc/vintrel/copyright >"$work/copyright"
head -n 1 "$work/copyright" | grep -q '^Format: .*copyright-format/1.0/$' ||
  { echo "the copyright file is not machine-readable" >&2; exit 1; }
[[ $(grep -c '^License: MIT$' "$work/copyright") -ge 3 ]] && grep -q '^Files: assets/\*$' "$work/copyright" &&
  grep -q '^ Permission is hereby granted, free of charge' "$work/copyright" ||
  { echo "the copyright file does not give the code and the pictures the MIT licence" >&2; exit 1; }

# No errors; what lintian says otherwise is shown.
lintian --fail-on error "$package" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$package" >/dev/null 2>&1 || { echo "lintian found errors" >&2; exit 1; }

dpkg_waiting -i "$package"
installed=yes

# The standalone saver, as the desktop's command starts it: a frame, then a
# key ends it.
config=$(mktemp -d "$work/config.XXXXXX")
xdotool mousemove 320 240
XDG_CONFIG_HOME=$config vintrel /s 2>"$work/standalone.err" &
saver=$!
source "$here/xscreensaver-harness.sh"
if ! xss_frame_shown /usr/libexec/vintrel/vintrel.bmp "$work"; then
  echo "the installed vintrel /s showed no snowfall" >&2
  cat "$work/standalone.err" >&2
  exit 1
fi
xdotool key space
status=0
timeout 5 tail --pid="$saver" -f /dev/null || { echo "vintrel /s did not end on a key" >&2; kill "$saver"; exit 1; }
wait "$saver" || status=$?
[[ $status -eq 0 ]] || { echo "vintrel /s ended with status $status" >&2; exit 1; }

# The setup dialog, whose toolkit the installed program loads from beside
# itself: it opens, and Escape closes it.
XDG_CONFIG_HOME=$config vintrel /c 2>"$work/setup.err" &
setup=$!
dialog=
for _ in $(seq 100); do
  dialog=$(xdotool search --name '^Vintrel Setup$' 2>/dev/null | head -n 1 || true)
  [[ -z $dialog ]] || break
  sleep 0.2
done
[[ -n $dialog ]] || { echo "the installed vintrel /c opened no dialog" >&2; cat "$work/setup.err" >&2; kill "$setup"; exit 1; }
timeout 10 xdotool windowfocus --sync "$dialog" key Escape || true
status=0
timeout 5 tail --pid="$setup" -f /dev/null || { echo "vintrel /c did not end on Escape" >&2; kill "$setup"; exit 1; }
wait "$setup" || status=$?
[[ $status -eq 0 ]] || { echo "vintrel /c ended with status $status" >&2; cat "$work/setup.err" >&2; exit 1; }

# XScreenSaver finds the installed display mode where it looks for hacks.
"$here/hosted-by-xscreensaver.sh" vintrel /usr/libexec/vintrel/vintrel.bmp

# MATE's screen saver lists the installed theme and hosts it.
grep -qx 'Exec=/usr/libexec/xscreensaver/vintrel' /usr/share/applications/screensavers/vintrel.desktop ||
  { echo "the theme MATE reads does not run the link in XScreenSaver's folder" >&2; exit 1; }
"$here/hosted-by-mate.sh" /usr/libexec/vintrel/vintrel.bmp

dpkg_waiting --purge vintrel
installed=
for file in /usr/bin/vintrel /usr/libexec/xscreensaver/vintrel /usr/libexec/vintrel; do
  [[ ! -e $file && ! -L $file ]] || { echo "$file is left after purging" >&2; exit 1; }
done
echo "the package installs, runs standalone and under XScreenSaver, and purges cleanly"
