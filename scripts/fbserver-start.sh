#!/usr/bin/env bash
# Starts a private Firebird 3 server (Super mode) in its own root folder, listening only on
# 127.0.0.1, for tests and for shared mode on one machine. The system's Firebird service, its
# configuration and its port are never used.
#
#   fbserver-start.sh DIR [PORT] [--create-db NAME]...
#
# DIR gets (the first time) firebird.conf, databases.conf (alias "varenstd" -> DIR/data/varenstd.fdb),
# links to the installed engine's plugins, intl, UDF and messages, its own security database and
# DIR/sysdba.password (mode 600, a new random password per server root). The server's pid goes to
# DIR/pid, its port to DIR/port; the port is printed on standard output. Without PORT the port of
# the last start is used again when it is free, otherwise a free one is chosen. A server that is
# already running for DIR is left alone.
#
# --create-db NAME creates the empty database DIR/data/NAME (UTF8, dialect 3) through the server
# unless it exists; "varenstd.fdb" is the file behind the alias.
#
# Exit status: 0 running; 1 failure; 2 bad arguments; 3 the server program is not installed and
# cannot be installed here.
set -euo pipefail

usage() {
  echo "usage: fbserver-start.sh DIR [PORT] [--create-db NAME]..." >&2
  exit 2
}
fail() {
  echo "fbserver-start: $*" >&2
  exit 1
}

dir=""
port=""
creates=()
while [ $# -gt 0 ]; do
  case $1 in
    --create-db)
      [ $# -ge 2 ] || usage
      creates+=("$2")
      shift 2
      ;;
    --create-db=*)
      creates+=("${1#*=}")
      shift
      ;;
    -*) usage ;;
    *)
      if [ -z "$dir" ]; then dir=$1
      elif [ -z "$port" ]; then port=$1
      else usage
      fi
      shift
      ;;
  esac
done
[ -n "$dir" ] || usage

# The folder's path goes into configuration lines and SQL literals: keep it to plain characters.
dir=$(realpath -m -- "$dir")
[[ $dir =~ ^/[A-Za-z0-9._/+-]+$ ]] || fail "DIR may hold only letters, digits and . _ / + - ($dir)"
if [ -n "$port" ]; then
  if ! [[ $port =~ ^[0-9]+$ ]] || [ "$port" -lt 1024 ] || [ "$port" -gt 65535 ]; then
    fail "PORT must be 1024..65535"
  fi
  # The system service's port.
  [ "$port" -ne 3050 ] || fail "port 3050 belongs to the system's Firebird service; choose another"
fi
for name in ${creates[@]+"${creates[@]}"}; do
  [[ $name =~ ^[A-Za-z0-9_][A-Za-z0-9._-]*$ ]] || fail "--create-db takes a plain file name ($name)"
done

server=/usr/sbin/firebird
need_packages=(firebird3.0-server firebird3.0-utils)
sudo=()
policy=/usr/sbin/policy-rc.d
policy_ours=""
# Our policy-rc.d goes also when the install is interrupted.
remove_policy() {
  if [ -n "$policy_ours" ]; then
    "${sudo[@]}" rm -f "$policy" || true
    policy_ours=""
  fi
}
trap remove_policy EXIT

# Installs the server package when it is missing. The package's scripts would start the system
# service; a policy-rc.d that forbids starting services is in place for the install (an existing
# one is kept, ours is removed afterwards).
ensure_installed() {
  if [ -x "$server" ] && command -v isql-fb >/dev/null && command -v fbsvcmgr >/dev/null; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
      sudo=(sudo -n)
    else
      echo "fbserver-start: ${need_packages[*]} missing and no right to install them" >&2
      exit 3
    fi
  fi
  command -v apt-get >/dev/null || { echo "fbserver-start: no apt-get to install ${need_packages[*]}" >&2; exit 3; }

  # One install at a time (parallel test programs may all arrive here).
  local lockfile="${TMPDIR:-/tmp}/varen-fbserver-install.lock"
  exec 8>>"$lockfile"
  flock -w 900 8 || fail "timed out waiting for another install"
  if [ -x "$server" ] && command -v isql-fb >/dev/null && command -v fbsvcmgr >/dev/null; then
    exec 8>&-
    return 0
  fi

  local tmp log
  tmp=$(mktemp)
  log=$(mktemp)
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\n# Installed for the moment of a package install: no service may start.\nexit 101\n' >"$tmp"
    chmod 755 "$tmp"
    "${sudo[@]}" cp --no-clobber "$tmp" "$policy"
    if cmp -s "$tmp" "$policy"; then
      policy_ours=yes
    fi
  fi
  echo "fbserver-start: installing ${need_packages[*]} (the system service stays stopped)" >&2
  local rc=0
  local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=600)
  if ! "${apt[@]}" install --no-install-recommends "${need_packages[@]}" >"$log" 2>&1; then
    { "${apt[@]}" update && "${apt[@]}" install --no-install-recommends "${need_packages[@]}"; } >"$log" 2>&1 || rc=$?
  fi
  remove_policy
  if [ "$rc" -ne 0 ] || [ ! -x "$server" ]; then
    tail -n 20 "$log" >&2
    rm -f "$tmp" "$log"
    echo "fbserver-start: could not install ${need_packages[*]}" >&2
    exit 3
  fi
  rm -f "$tmp" "$log"
  exec 8>&-
}

# Where the installed engine keeps plugins, character sets, UDFs and messages.
engine_root() {
  local f
  for f in /usr/lib/*/firebird/3.0/plugins/libEngine12.so; do
    if [ -e "$f" ]; then
      dirname "$(dirname "$f")"
      return 0
    fi
  done
  fail "the Firebird 3 engine (firebird3.0-server-core) is not installed"
}

# The pid in DIR/pid when it is a live server of this folder; nothing otherwise.
running_pid() {
  local pid state exe
  [ -r "$dir/pid" ] || return 0
  pid=$(head -c 32 "$dir/pid")
  [[ $pid =~ ^[0-9]+$ ]] || return 0
  state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) || return 0
  [ -n "$state" ] && [ "$state" != Z ] || return 0
  exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || return 0
  [ "${exe% (deleted)}" = "$(readlink -f "$server")" ] || return 0
  tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -Fxq "FIREBIRD=$dir" || return 0
  echo "$pid"
}

alive() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# Somebody has a TCP socket on this local port (any address, any state).
port_in_use() {
  local hex
  hex=$(printf ':%04X' "$1")
  cat /proc/net/tcp /proc/net/tcp6 2>/dev/null | awk '{print $2}' | grep -q -- "$hex\$"
}

# A free port below the kernel's range for outgoing connections, so that no client socket takes it.
pick_port() {
  local low=32768 top p
  read -r low _ </proc/sys/net/ipv4/ip_local_port_range || true
  top=$((low - 1))
  [ "$top" -gt 21000 ] || top=29999
  for _ in $(seq 200); do
    p=$((20000 + RANDOM % (top - 20000)))
    if ! port_in_use "$p"; then
      echo "$p"
      return 0
    fi
  done
  fail "found no free port"
}

# Environment of the engine and of the command-line tools for this server root.
fbenv=()
set_fbenv() {
  fbenv=(env -u ISC_USER -u ISC_PASSWORD FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp" FIREBIRD_MSG="$dir")
}

write_firebird_conf() {
  local tmp="$dir/firebird.conf.new"
  cat >"$tmp" <<EOF
# Private server: written by fbserver-start.sh at every start.
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $1
ServerMode = Super
AuthServer = Srp
AuthClient = Srp
UserManager = Srp
WireCrypt = Enabled
SecurityDatabase = $dir/system/security3.fdb
TempDirectories = $dir/tmp
# The server reaches database files in its data folder only.
DatabaseAccess = Restrict $dir/data
EOF
  mv -f "$tmp" "$dir/firebird.conf"
}

# SYSDBA's password of this server root.
password=""
read_password() {
  [ -r "$dir/sysdba.password" ] || fail "$dir/sysdba.password is missing"
  password=$(head -n 1 "$dir/sysdba.password")
  [ -n "$password" ] || fail "$dir/sysdba.password is empty"
}

# The client tools get the password through the environment, never on a command line.
# Answers only when the server is up and takes SYSDBA's password.
server_answers() {
  FIREBIRD=$dir FIREBIRD_MSG=$dir ISC_USER=SYSDBA ISC_PASSWORD=$password \
    fbsvcmgr "127.0.0.1/$1:service_mgr" info_server_version >/dev/null 2>&1
}

create_database() {
  local file="$dir/data/$1"
  [ -e "$file" ] && return 0
  printf "CREATE DATABASE '127.0.0.1/%s:%s' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n" "$2" "$file" |
    FIREBIRD=$dir FIREBIRD_MSG=$dir ISC_USER=SYSDBA ISC_PASSWORD=$password \
      isql-fb -q -b >/dev/null || fail "could not create $file"
}

ensure_installed
mkdir -p "$dir"
chmod 700 "$dir"
exec 9>>"$dir/.lock"
flock -w 120 9 || fail "timed out waiting for another start or stop of $dir"
set_fbenv

pid=$(running_pid)
if [ -n "$pid" ]; then
  running_port=$(head -n 1 "$dir/port" 2>/dev/null || true)
  [[ $running_port =~ ^[0-9]+$ ]] || fail "$dir/port is missing while the server runs"
  if [ -n "$port" ] && [ "$port" != "$running_port" ]; then
    echo "fbserver-start: the server of $dir already runs on port $running_port" >&2
  fi
  read_password
  for name in ${creates[@]+"${creates[@]}"}; do create_database "$name" "$running_port"; done
  echo "$running_port"
  exit 0
fi
rm -f "$dir/pid"

# The server root.
root=$(engine_root)
mkdir -p "$dir/data" "$dir/lock" "$dir/tmp" "$dir/system"
for f in plugins intl UDF firebird.msg; do
  if [ -e "$root/$f" ]; then
    ln -sfn "$root/$f" "$dir/$f"
  fi
done
if [ ! -e "$dir/databases.conf" ]; then
  cat >"$dir/databases.conf.new" <<EOF
# Aliases of the private server.
varenstd = $dir/data/varenstd.fdb
security.db = $dir/system/security3.fdb
EOF
  mv -f "$dir/databases.conf.new" "$dir/databases.conf"
fi

# Security database and SYSDBA's password, once per server root. The embedded engine of isql
# writes it while no server runs for this folder.
if [ ! -e "$dir/system/security3.fdb" ] || [ ! -s "$dir/sysdba.password" ]; then
  rm -f "$dir/system/security3.fdb"
  write_firebird_conf 0
  pw=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  [ ${#pw} -eq 32 ] || fail "could not make a password"
  (umask 077 && printf '%s\n' "$pw" >"$dir/sysdba.password.new")
  if ! printf "CREATE DATABASE '%s' DEFAULT CHARACTER SET UTF8;\nCREATE USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" \
      "$dir/system/security3.fdb" "$pw" | "${fbenv[@]}" isql-fb -q -b -user SYSDBA >/dev/null; then
    rm -f "$dir/system/security3.fdb" "$dir/sysdba.password.new"
    fail "could not create the security database"
  fi
  mv -f "$dir/sysdba.password.new" "$dir/sysdba.password"
  unset pw
fi
chmod 600 "$dir/sysdba.password"
read_password

# Port: as asked; else the last one when free; else a free one (tried again if taken meanwhile).
tries=1
if [ -z "$port" ]; then
  last=$(head -n 1 "$dir/port" 2>/dev/null || true)
  if [[ $last =~ ^[0-9]+$ ]] && [ "$last" -ne 3050 ] && ! port_in_use "$last"; then
    port=$last
  else
    port=$(pick_port)
  fi
  tries=5
elif port_in_use "$port"; then
  fail "port $port is in use"
fi

for attempt in $(seq "$tries"); do
  write_firebird_conf "$port"
  # setsid: the server leaves the caller's session, so terminal signals do not reach it; it does
  # not get the lock of this script (fd 9).
  (cd "$dir" && exec "${fbenv[@]}" setsid "$server" </dev/null >>"$dir/server.log" 2>&1 9>&-) &
  pid=$!
  echo "$pid" >"$dir/pid"
  up=""
  for _ in $(seq 200); do
    alive "$pid" || break
    if server_answers "$port"; then
      up=yes
      break
    fi
    sleep 0.1
  done
  if [ -n "$up" ]; then
    echo "$port" >"$dir/port"
    for name in ${creates[@]+"${creates[@]}"}; do create_database "$name" "$port"; done
    echo "$port"
    exit 0
  fi
  if alive "$pid"; then
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$dir/pid"
  if [ "$attempt" -lt "$tries" ]; then
    port=$(pick_port)
  fi
done
tail -n 20 "$dir/server.log" >&2 || true
fail "the server did not start (see $dir/server.log)"
