#!/usr/bin/env bash
# Stops the private Firebird server of DIR (started by fbserver-start.sh) by the pid in DIR/pid:
# TERM, a bounded wait, then KILL. A pid that is not that folder's server (gone, reused by another
# program) is never signalled; the stale pid file is removed. Quiet when nothing runs.
#
#   fbserver-stop.sh DIR
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: fbserver-stop.sh DIR" >&2; exit 2; }
dir=$(realpath -m -- "$1")
[ -e "$dir/pid" ] || exit 0
server=/usr/sbin/firebird

exec 9>>"$dir/.lock"
flock -w 120 9 || { echo "fbserver-stop: timed out waiting for another start or stop of $dir" >&2; exit 1; }

# A process that ended but was not yet reaped by its parent counts as gone.
alive() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# The process is the server of this folder: the server program, started with FIREBIRD=DIR.
ours() {
  local exe
  alive "$1" || return 1
  exe=$(readlink "/proc/$1/exe" 2>/dev/null) || return 1
  [ "${exe% (deleted)}" = "$(readlink -f "$server")" ] || return 1
  tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | grep -Fxq "FIREBIRD=$dir"
}

wait_gone() {
  for _ in $(seq "$2"); do
    alive "$1" || return 0
    sleep 0.1
  done
  ! alive "$1"
}

pid=$(head -c 32 "$dir/pid" 2>/dev/null || true)
if [[ $pid =~ ^[0-9]+$ ]] && ours "$pid"; then
  kill -TERM "$pid" 2>/dev/null || true
  if ! wait_gone "$pid" 150; then
    if ours "$pid"; then
      echo "fbserver-stop: server $pid did not end; killing it" >&2
      kill -KILL "$pid" 2>/dev/null || true
    fi
    wait_gone "$pid" 50 || { echo "fbserver-stop: server $pid is still there" >&2; exit 1; }
  fi
elif [[ $pid =~ ^[0-9]+$ ]] && alive "$pid"; then
  echo "fbserver-stop: pid $pid is not the server of $dir; left alone" >&2
fi
rm -f "$dir/pid"
