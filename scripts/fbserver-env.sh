#!/usr/bin/env bash
# Runs a command with the private Firebird server of DIR running: starts it (fbserver-start.sh),
# runs the command with VAREN_FBSERVER_DIR=DIR in its environment, and stops the server afterwards,
# also when the command fails or is interrupted. Exits with the command's status.
#
#   fbserver-env.sh DIR COMMAND [ARGUMENT]...
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: fbserver-env.sh DIR COMMAND [ARGUMENT]..." >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
dir=$(realpath -m -- "$1")
shift

stop_server() {
  bash "$here/fbserver-stop.sh" "$dir" || true
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

port=$(bash "$here/fbserver-start.sh" "$dir")
echo "Firebird test server on 127.0.0.1:$port ($dir)" >&2

set +e
VAREN_FBSERVER_DIR=$dir "$@"
rc=$?
set -e
exit "$rc"
