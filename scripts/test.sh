#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the release build, the sanitizer build, the
# browser's subset with clang and libc++, and the web page in a browser.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The sources keep one format (.clang-format); scripts/format.sh applies it.
scripts/format.sh --check
jobs=$(nproc)
for preset in ci asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
cmake --preset libcxx >/dev/null
cmake --build --preset libcxx -j "$jobs"
# The web page: built with emscripten and played in headless chromium.
scripts/web.sh --test
ctest --preset ci -j "$jobs"
ctest --preset asan -j "$jobs"
