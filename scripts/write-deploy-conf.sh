#!/usr/bin/env bash
# Writes a deploy.conf for a development installation when there is none: a fresh random configuration
# key and the settings an installer would otherwise supply. An existing file is left alone, since values
# already stored with its key could not be read with another. The maker's web address is left for the
# dealer to fill in: a made-up one would only open an error page at every start.
set -euo pipefail
target=${1:?usage: write-deploy-conf.sh PATH}
[ -f "$target" ] && exit 0
mkdir -p "$(dirname "$target")"
key=$(openssl rand -hex 16 | tr 'a-f' 'A-F')
# The master operator's first password: four digits, as a shipped installation has it.
master=$(printf '%04d' $(( $(od -An -N2 -tu2 /dev/urandom) % 10000 )))
umask 077
cat > "$target" <<CONF
[DEPLOY]
CONFIG_KEY=$key
INITIAL_MASTER_PASSWORD=$master
EMBEDDED_DB_PASSWORD=masterkey
DEFAULT_DB_PASSWORD=masterkey
MAKER_NAME=Varen 고객지원센터
MAKER_HOMEPAGE=
MAKER_EMAIL=support@varen.example
MAKER_TEL=1588-0000
MAKER_NOTICE=
UPDATE_URL=https://update.varen.example/update/
DOWNLOAD_URL=https://update.varen.example/download/
UPDATE_PUBLIC_KEY=
POSTAL_HOST=
POSTAL_KEY=
FTP_HOST=
FTP_USER=
FTP_PASSWORD=
INSTALL_ID=$(openssl rand -hex 8)
CONF
echo "Wrote $target with a new configuration key."
echo "The operator \"마스터\" logs in first with the password $master (INITIAL_MASTER_PASSWORD in $target)."
