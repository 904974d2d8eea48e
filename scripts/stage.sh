#!/usr/bin/env bash
# Lays out a program folder as an installation has it: the programs, deploy.conf and image/ in
# stage/program, the single-PC database folder in stage/data.
set -euo pipefail
build=${1:?usage: stage.sh BUILD_DIR STAGE_DIR}
stage=${2:?usage: stage.sh BUILD_DIR STAGE_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$stage/program/image" "$stage/data"
for p in VarenStd VarenUtil varenadm; do
  install -m 755 "$build/src/$p" "$stage/program/$p"
done
if [ -d "$root/resources/image" ]; then
  cp -u "$root"/resources/image/* "$stage/program/image/" 2>/dev/null || true
fi
bash "$root/scripts/write-deploy-conf.sh" "$stage/program/deploy.conf"
# The single-PC database, created empty on first use.
if [ ! -f "$stage/data/data_varenstd.fdb" ]; then
  VAREN_HOME="$stage/program" "$stage/program/varenadm" create-db "$stage/data/data_varenstd.fdb" >/dev/null
  echo "Created $stage/data/data_varenstd.fdb"
fi
