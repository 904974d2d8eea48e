#!/usr/bin/env bash
# A hand check (not run by CI) that Hangul typed through an input method arrives in the programs'
# edits: on a private X display with a private session bus it starts fcitx5 with the Hangul input
# method second in its list, shows the operator input window (tools/hangul_check), types
# "rlaalstn" in 2-set Hangul, saves a picture of the window and compares the name field with "김민수".
#
#   check-hangul-input.sh [BUILD] [PICTURE]
#
# BUILD is the build folder (default build; configured when it is not yet), PICTURE where the
# picture goes (default docs/screenshots/hangul-input.png). Missing packages are installed with
# apt-get (through sudo when not root). Exit status: 0 the field holds the Korean text; 1 it does
# not, or a step failed; 2 bad arguments.
set -euo pipefail

[ $# -le 2 ] || { echo "usage: check-hangul-input.sh [BUILD] [PICTURE]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$(realpath -m -- "${1:-$repo/build}")
picture=$(realpath -m -- "${2:-$repo/docs/screenshots/hangul-input.png}")
expected="김민수"
keys="rlaalstn"

fail() {
  echo "check-hangul-input: $*" >&2
  exit 1
}

# Waits until the command succeeds, at most about ten seconds.
wait_for() {
  local i
  for i in $(seq 100); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

packages=(xvfb dbus fcitx5 fcitx5-hangul fcitx5-frontend-qt6 xdotool imagemagick fonts-nanum)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target varen_hangul_check
program=$build/tools/varen_hangul_check

# Everything runs in a folder of its own: the person's own fcitx5 settings and session stay untouched.
work=$(mktemp -d)
pids=()   # the servers, stopped last
app=""    # the window's program while it runs
cleanup() {
  local p
  [ -z "$app" ] || { kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; }
  for p in "${pids[@]}"; do
    kill "$p" 2>/dev/null || true
  done
  for p in "${pids[@]}"; do
    wait "$p" 2>/dev/null || true
  done
  rm -rf -- "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME/fcitx5" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=hangul

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=hangul
Layout=

[GroupOrder]
0=Default
EOF
# No pop-up naming the input method over the window in the picture.
cat >"$XDG_CONFIG_HOME/fcitx5/config" <<'EOF'
[Behavior]
ShowInputMethodInformation=False
showInputMethodInformationWhenFocusIn=False
EOF

# A free display number, chosen by the server itself.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for test -s "$work/display" || fail "Xvfb did not start ($(cat "$work/xvfb.log"))"
export DISPLAY=":$(head -n1 "$work/display")"

dbus-daemon --session --address="unix:path=$work/bus" --nofork --nopidfile 2>"$work/dbus.log" &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
wait_for test -S "$work/bus" || fail "the session bus did not start"

fcitx5 --disable=wayland,waylandim >"$work/fcitx5.log" 2>&1 &
pids+=($!)
wait_for dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetNameOwner string:org.fcitx.Fcitx5 || fail "fcitx5 did not start (see its log: $(tail -n5 "$work/fcitx5.log"))"

QT_IM_MODULE=fcitx LC_ALL=C.UTF-8 "$program" >"$work/field.txt" 2>"$work/program.log" &
app=$!
wait_for xdotool search --name "관리자" || fail "the window did not show ($(cat "$work/program.log"))"
window=$(xdotool search --name "관리자" | head -n1)
xdotool windowfocus --sync "$window"

# The name field has an input context once fcitx5 knows it; then the Hangul method is switched on
# as Ctrl+Space would.
has_context() { [ "$(fcitx5-remote)" != 0 ]; }
wait_for has_context || fail "the window has no input context of fcitx5 (is the Qt module installed?)"
to_hangul() { fcitx5-remote -s hangul && [ "$(fcitx5-remote -n)" = hangul ]; }
wait_for to_hangul || fail "fcitx5 did not switch to hangul"

xdotool type --delay 80 "$keys"
# Switching the method off commits the syllable still being composed.
fcitx5-remote -c
sleep 0.5
mkdir -p "$(dirname "$picture")"
import -window "$window" "$picture"

xdotool key Escape
rc=0
wait "$app" || rc=$?
app=""
[ "$rc" = 0 ] || fail "the program failed ($(cat "$work/program.log"))"
field=$(cat "$work/field.txt")
echo "name field: $field"
echo "picture: $picture"
[ "$field" = "$expected" ] || fail "the name field holds \"$field\", not \"$expected\""
echo "Korean input arrives."
