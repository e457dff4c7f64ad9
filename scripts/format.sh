#!/usr/bin/env bash
# Formats the C++ sources with the project's .clang-format, or checks them (--check) without changing them.
#   scripts/format.sh                 format every tracked C++ file
#   scripts/format.sh --check         fail, naming the files, when a tracked C++ file is not formatted
#   scripts/format.sh --changed REV   only the files changed since REV (and uncommitted ones)
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
since=""
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1 ;;
    --changed) since="${2:?--changed needs a revision}"; shift ;;
    *) echo "format.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
command -v clang-format >/dev/null || { echo "format.sh: clang-format is not installed" >&2; exit 1; }
if [ -n "$since" ]; then
  mapfile -t files < <({ git diff --name-only --diff-filter=d "$since" -- '*.cpp' '*.h'; git diff --name-only --diff-filter=d -- '*.cpp' '*.h'; } | sort -u)
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
fi
[ ${#files[@]} -eq 0 ] && exit 0
if [ $check -eq 1 ]; then
  bad=()
  for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
  done
  if [ ${#bad[@]} -gt 0 ]; then
    echo "Not formatted (run scripts/format.sh):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
  fi
else
  clang-format -i "${files[@]}"
fi
