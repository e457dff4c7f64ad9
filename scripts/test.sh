#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the release build, the sanitizer build, then the
# web page in a browser.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
for preset in ci asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
ctest --preset ci -j "$jobs"
ctest --preset asan -j "$jobs"
# The web page: built with emscripten and played in headless chromium.
scripts/web.sh --test
