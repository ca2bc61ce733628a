# The real XScreenSaver daemon as a test's host, sourced by the tests here.
# XScreenSaver launches no display mode for root, and CI runs as root: the
# daemon then runs as an unprivileged user made for the test, with a private
# HOME whose ~/.xscreensaver lists only Vintrel. Run by anyone else, it runs
# as that user, with the same private HOME. xss_cleanup undoes all of it.
# Needs DISPLAY (an Xvfb of the test's own).

source "$(dirname "${BASH_SOURCE[0]}")/../../support/test-users.sh"

xss_user=
xss_home=
xss_daemon=
xss_made_user=

# The desktop has no session bus, and no program may start one: where
# dbus-launch is installed GTK (xscreensaver-settings) would, and a desktop
# portal that mounts a file system in the HOME and outlives the test. The
# desktop's file services (GVFS, its FUSE mount) stay out of it too.
xss_no_bus=DBUS_SESSION_BUS_ADDRESS=disabled:

xss_as_user() {
  if [[ -n $xss_made_user ]]; then
    runuser -u "$xss_user" -- env -i DISPLAY="$DISPLAY" HOME="$xss_home" PATH=/usr/local/bin:/usr/bin:/bin \
      "$xss_no_bus" GIO_USE_VFS=local GVFS_DISABLE_FUSE=1 "$@"
  else
    env HOME="$xss_home" "$xss_no_bus" GIO_USE_VFS=local GVFS_DISABLE_FUSE=1 "$@"
  fi
}

# xss_setup PROGRAM_LINE: the user, its HOME and ~/.xscreensaver with that
# one display mode, picked always, no lock, no fading, a long cycle (a cycle
# of 0 made the daemon loop).
xss_setup() {
  local program=$1
  xss_home=$(mktemp -d /tmp/vintrel-xss-home.XXXXXX)
  chmod 755 "$xss_home"
  if [[ $(id -u) -eq 0 ]]; then
    test_user_make vintrel-xss "$xss_home"
    xss_user=$test_user
    xss_made_user=yes
    chown "$xss_user" "$xss_home"
  else
    xss_user=$(id -un)
  fi
  cat >"$xss_home/.xscreensaver" <<SETTINGS
timeout:	0:30:00
cycle:		2:00:00
lock:		False
mode:		one
selected:	0
splash:		False
fade:		False
unfade:		False
dpmsEnabled:	False
programs:	$program \\n
SETTINGS
  [[ -z $xss_made_user ]] || chown "$xss_user" "$xss_home/.xscreensaver"
}

xss_start_daemon() {
  xss_as_user xscreensaver --no-splash --verbose >"$xss_home/daemon.log" 2>&1 &
  xss_daemon=$!
  local tries
  for tries in $(seq 100); do
    if xss_as_user xscreensaver-command -version >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  echo "the XScreenSaver daemon did not answer" >&2
  cat "$xss_home/daemon.log" >&2
  return 1
}

xss_command() { xss_as_user xscreensaver-command "$@" >/dev/null; }

# The ids of the user's running (not finished) vintrel processes.
xss_vintrels() {
  local pid
  for pid in $(pgrep -u "$xss_user" -x vintrel || true); do
    if [[ $(ps -o stat= -p "$pid" 2>/dev/null) != Z* ]] && kill -0 "$pid" 2>/dev/null; then
      echo "$pid"
    fi
  done
}

# xss_wait_for_vintrel SECONDS: prints the running vintrel's id.
xss_wait_for_vintrel() {
  local tries pids
  for tries in $(seq $(($1 * 10))); do
    pids=$(xss_vintrels)
    if [[ -n $pids ]]; then
      echo "$pids"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# xss_wait_for_no_vintrel SECONDS
xss_wait_for_no_vintrel() {
  local tries
  for tries in $(seq $(($1 * 10))); do
    [[ -z $(xss_vintrels) ]] && return 0
    sleep 0.1
  done
  return 1
}

# xss_frame_shown BACKDROP DIR [X Y W H]: the saver's moving frame fills the
# 640 x 480 screen, or shows in that window of the screen, within 10 seconds.
xss_frame_shown() {
  local backdrop=$1 dir=$2 tries window=()
  shift 2
  (($# == 0)) || window=(--window "$@")
  for tries in $(seq 20); do
    xwd -root -silent | convert xwd:- "$dir/first.ppm"
    sleep 0.3
    xwd -root -silent | convert xwd:- "$dir/second.ppm"
    if python3 "$(dirname "${BASH_SOURCE[0]}")/../../support/frame_on_screen.py" "${window[@]}" \
         "$backdrop" "$dir/first.ppm" "$dir/second.ppm"; then
      return 0
    fi
    sleep 0.2
  done
  return 1
}

xss_cleanup() {
  local pid
  if [[ -n $xss_daemon ]]; then
    kill "$xss_daemon" 2>/dev/null || true
    wait "$xss_daemon" 2>/dev/null || true
  fi
  if [[ -n $xss_made_user ]]; then test_user_remove "$xss_user" || true; fi
  if [[ -n $xss_home ]]; then
    # What a session service mounted in the home (a document portal) goes
    # with its owner's processes; its mount point stays until unmounted.
    local mount
    while read -r mount; do
      fusermount -uz "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true
    done < <(findmnt -rn -o TARGET | grep -F "$xss_home/" || true)
    rm -rf "$xss_home"
  fi
}
