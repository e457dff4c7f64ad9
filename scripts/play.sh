#!/usr/bin/env bash
# Installs what is missing, builds the game and starts a match against the computer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target paper-soccer-engine
exec build/dev/apps/engine/paper-soccer-engine --play medium "$@"
