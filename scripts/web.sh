#!/usr/bin/env bash
# Builds the game as a web page into build/web/page, installing what is missing first.
#   scripts/web.sh                      build the page
#   scripts/web.sh --test               build it and run the browser tests (headless chromium)
#   scripts/web.sh --serve [HOST:PORT]  build it and serve it (default 127.0.0.1:8080; 0.0.0.0:8080 lets a
#                                       phone on the same network open it)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/deps.sh scripts/web_packages.txt
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "web: node and npm are needed (Debian packages nodejs and npm)" >&2
  exit 1
fi

cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)" --target paper-soccer-web
page=build/web/page
echo "web: the page is in $page"

case "${1:-}" in
  "") ;;
  --test)
    (cd tests/web && npm ci --omit-lockfile-registry-resolved --no-audit --no-fund --loglevel=error)
    PS_WEB_PAGE="$PWD/$page" PS_CHROMIUM="$(command -v chromium)" npm --prefix tests/web test
    ;;
  --serve)
    exec node tests/web/serve.mjs "$page" "${2:-127.0.0.1:8080}"
    ;;
  *)
    echo "web: unknown option $1 (--test or --serve [HOST:PORT])" >&2
    exit 2
    ;;
esac
