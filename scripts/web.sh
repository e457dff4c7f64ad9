#!/usr/bin/env bash
# Builds the game as a web page into build/web/page, and the room server that serves it (build/ci), installing
# what is missing first.
#   scripts/web.sh                      build the page and the server
#   scripts/web.sh --test               build them and the tests' page (build/web/test-page, the page with the
#                                       hooks its tests drive) and run the browser tests (headless chromium)
#   scripts/web.sh --serve [HOST:PORT]  build them and serve the page and its rooms on one port (default
#                                       0.0.0.0:7777, which lets a phone on the same network open it too)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/deps.sh scripts/web_packages.txt
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "web: node and npm are needed (Debian packages nodejs and npm)" >&2
  exit 1
fi

cmake --preset web >/dev/null
jobs=${PS_JOBS:-$(nproc)}
targets=(paper-soccer-web)
if [ "${1:-}" = --test ]; then targets+=(paper-soccer-web-test); fi
cmake --build --preset web -j "$jobs" --target "${targets[@]}"
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs" --target paper-soccer-server
page=build/web/page
server=build/ci/apps/server/paper-soccer-server
echo "web: the page is in $page; $server --web-root $page serves it"

case "${1:-}" in
  "") ;;
  --test)
    (cd tests/web && npm ci --omit-lockfile-registry-resolved --no-audit --no-fund --loglevel=error)
    PS_WEB_PAGE="$PWD/$page" PS_WEB_TEST_PAGE="$PWD/build/web/test-page" PS_SERVER="$PWD/$server" PS_CHROMIUM="$(command -v chromium)" npm --prefix tests/web test
    ;;
  --serve)
    address="${2:-0.0.0.0:7777}"
    exec "$server" --bind "${address%:*}" --port "${address##*:}" --web-root "$page"
    ;;
  *)
    echo "web: unknown option $1 (--test or --serve [HOST:PORT])" >&2
    exit 2
    ;;
esac
