#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go
# to the game (see build/blockfall --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/blockfall "$@"
