#!/usr/bin/env bash
# Installs what is missing, builds the installer and starts it with the given flags.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target recomp-installer
exec build/linux/recomp-installer "$@"
