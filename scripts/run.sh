#!/usr/bin/env bash
# Installs what is missing (to build it and to run it), builds the installer and starts it with
# the given flags.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh --run
cmake --preset linux >/dev/null
cmake --build --preset linux --target recomp-installer
exec build/linux/recomp-installer "$@"
