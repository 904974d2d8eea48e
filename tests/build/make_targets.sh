#!/usr/bin/env bash
# What the make targets and the staging script do to a developer's shop:
#  - `make run` builds only the programs it starts, not every test and benchmark;
#  - `make clean` removes build output only; the staged shop goes only with `make clean-shop`;
#  - staging never makes an empty shop beside a deploy.conf whose database is missing.
# Usage: tests/build/make_targets.sh. Exits 1 when a check fails.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# make -n prints the commands without running them (the package check included).
dry() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -n -C "$root" BUILD="$work/b" STAGE="$work/s" JOBS=2 "$@" 2>&1; }

out=$(dry run)
if grep -q -- "--target VarenStd VarenUtil varenadm" <<<"$out" \
   && ! grep -E -q "cmake --build [^ ]+ -j 2$" <<<"$out"; then
  pass "make run builds only the programs"
else
  fail "make run builds more than the programs:"$'\n'"$out"
fi

out=$(dry clean)
if grep -q "rm -rf $work/b" <<<"$out" && ! grep -q "$work/s" <<<"$out"; then
  pass "make clean removes build output only"
else
  fail "make clean: "$'\n'"$out"
fi

out=$(dry clean-shop)
if grep -q "rm -rf $work/s" <<<"$out"; then pass "make clean-shop removes the staged shop"; else fail "make clean-shop: $out"; fi

# A shop staged before whose database is gone: staging stops and names the file, creating nothing.
mkdir -p "$work/s/program" "$work/s/data"
echo "[DEPLOY]" >"$work/s/program/deploy.conf"
err=$(bash "$root/scripts/stage.sh" "$work/nobuild" "$work/s" 2>&1 >/dev/null)
rc=$?
if [ $rc -ne 0 ] && grep -q "data_varenstd.fdb is missing" <<<"$err" && [ ! -e "$work/s/data/data_varenstd.fdb" ] \
   && [ "$(cat "$work/s/program/deploy.conf")" = "[DEPLOY]" ]; then
  pass "staging stops when the database of a staged shop is missing"
else
  fail "staging with a missing database: status $rc: $err"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "all make target checks passed"
