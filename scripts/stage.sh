#!/usr/bin/env bash
# Lays out a program folder as an installation has it: the programs, deploy.conf and image/ in
# stage/program, the single-PC database folder in stage/data.
set -euo pipefail
build=${1:?usage: stage.sh BUILD_DIR STAGE_DIR}
stage=${2:?usage: stage.sh BUILD_DIR STAGE_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
db="$stage/data/data_varenstd.fdb"
conf="$stage/program/deploy.conf"
# A shop staged before keeps its data: a new empty database beside the old deploy.conf would look like
# a shop that lost everything. Say what is missing instead.
if [ -f "$conf" ] && [ ! -f "$db" ]; then
  echo "stage.sh: $db is missing, but $conf is there: this shop was staged before." >&2
  echo "stage.sh: put the database back, or remove the staged shop with 'make clean-shop' to start anew." >&2
  exit 1
fi
mkdir -p "$stage/program/image" "$stage/data"
for p in VarenStd VarenUtil varenadm; do
  install -m 755 "$build/src/$p" "$stage/program/$p"
done
if [ -d "$root/resources/image" ]; then
  cp -u "$root"/resources/image/* "$stage/program/image/" 2>/dev/null || true
fi
# The single-PC database, created empty on first use, then the deploy.conf that goes with it (an
# existing one is left alone): a create that fails leaves no deploy.conf, so the next try starts anew.
if [ ! -f "$db" ]; then
  VAREN_HOME="$stage/program" "$stage/program/varenadm" create-db "$db" >/dev/null
  echo "Created $db"
fi
bash "$root/scripts/write-deploy-conf.sh" "$conf"
