# Shared by the Windows test scripts (sourced). The build says whether its
# programs are 32-bit (a win32 prefix) or x64 (win64, which Wine's loader
# runs with wine64).
export WINEARCH=${VINTREL_WINEARCH:-win32}
# The loader that starts the build's programs: Debian's `wine` is the 32-bit
# one, which finds an x64 program by its Unix path but, given a Windows path
# in System32 (as a host gives it), looks in SysWOW64. The 64-bit loader is
# in Wine's library folder, not on the PATH.
wine_loader=wine
if [[ $WINEARCH == win64 && -x /usr/lib/wine/wine64 ]]; then wine_loader=/usr/lib/wine/wine64; fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine names Unix files in the locale's character set: in a locale without
# one (C, POSIX) a Windows name outside ASCII, which the checks use on
# purpose, can't be made at all.
[[ $(locale charmap 2>/dev/null) == UTF-8 ]] || export LC_ALL=C.UTF-8

# A private copy of the template prefix for this test, removed at exit.
# The system files are hard links (Wine only reads them); the registry and
# everything Wine writes in place are real copies.
use_private_prefix() {
  local template=$1
  [[ -f $template/system.reg ]] || { echo "no Wine prefix at $template" >&2; exit 1; }
  VW_WORK=$(mktemp -d "${TMPDIR:-/tmp}/vintrel-wine.XXXXXX")
  export VW_WORK
  export WINEPREFIX=$VW_WORK/prefix
  mkdir -p "$WINEPREFIX"
  cp -al "$template/drive_c" "$WINEPREFIX/drive_c"
  cp -a "$template/dosdevices" "$template"/*.reg "$template/.update-timestamp" "$WINEPREFIX/"
  # The user's own folders are written to: copies, not links.
  rm -rf "$WINEPREFIX/drive_c/users"
  cp -a "$template/drive_c/users" "$WINEPREFIX/drive_c/users"
  trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$VW_WORK"' EXIT
}

# Waits until the process is gone; fails after the deadline (seconds).
wait_for_exit() {
  local pid=$1 deadline=$((SECONDS + $2))
  while kill -0 "$pid" 2>/dev/null; do
    if ((SECONDS >= deadline)); then
      return 1
    fi
    sleep 0.2
  done
}

# Prints the id of the first X window named exactly so, waiting up to the deadline.
wait_for_window() {
  local name=$1 deadline=$((SECONDS + $2)) id
  while ((SECONDS < deadline)); do
    id=$(xdotool search --name "^${name}\$" 2>/dev/null | head -n 1 || true)
    if [[ -n $id ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.3
  done
  return 1
}
