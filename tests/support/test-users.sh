# Sourced by the test harnesses that run a desktop or a saver host as an
# unprivileged user of its own (they refuse to run hacks or sessions as root).
#
# test_user_make PREFIX HOME: makes a system user PREFIX-N with that HOME and
# sets test_user to its name. A run killed before its clean-up leaves its user
# behind, and process ids come round again: so a name already taken is never
# an error, and users of earlier runs whose HOME is gone and who run nothing
# are removed first.
# test_user_remove: ends what the user still runs and removes it.

test_users_lock=/run/lock/vintrel-test-users.lock

# useradd and userdel lock the account files and fail when another holds
# them: one at a time across concurrent runs.
test_users_locked() { flock "$test_users_lock" "$@"; }

test_users_sweep() {
  local prefix=$1 name home
  while IFS=: read -r name _ _ _ _ home _; do
    [[ $name == "$prefix"-* && ! -e $home ]] || continue
    pgrep -u "$name" >/dev/null 2>&1 && continue
    userdel "$name" 2>/dev/null || true
  done </etc/passwd
}

test_user_make() {
  local prefix=$1 home=$2 n status
  { flock 9 && test_users_sweep "$prefix"; } 9>"$test_users_lock"
  for n in $$ $$-{1..20}; do
    status=0
    test_users_locked useradd --system --no-create-home --home-dir "$home" \
      --shell /usr/sbin/nologin "$prefix-$n" 2>/dev/null || status=$?
    # 9: the name is in use.
    if [[ $status -eq 0 ]]; then
      test_user=$prefix-$n
      return 0
    fi
    [[ $status -eq 9 ]] || break
  done
  echo "could not make a test user $prefix-$$ (useradd: $status)" >&2
  return 1
}

test_user_remove() {
  local user=$1 pid
  for pid in $(pgrep -u "$user" || true); do
    kill -KILL "$pid" 2>/dev/null || true
  done
  # userdel refuses a user whose processes are not yet gone.
  for _ in $(seq 100); do
    pgrep -u "$user" >/dev/null || break
    sleep 0.02
  done
  test_users_locked userdel "$user" 2>/dev/null || {
    echo "could not remove the test user $user" >&2
    return 1
  }
}
