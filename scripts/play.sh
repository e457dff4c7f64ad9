#!/usr/bin/env bash
# Installs what is missing, builds the game and opens a match against the computer in a window.
# Extra options go to the game (see `paper-soccer --help`), e.g. scripts/play.sh --level hard.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target paper-soccer
exec build/dev/apps/game/paper-soccer --mode single --level medium "$@"
