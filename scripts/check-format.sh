#!/usr/bin/env bash
# Checks that every tracked C++ file is laid out as the root .clang-format
# says, with clang-format 14 (the version Debian 12 and CI have).
#   scripts/check-format.sh         check; names every file that differs
#   scripts/check-format.sh --fix   format those files in place
set -euo pipefail
cd "$(dirname "$0")/.."

format=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}
if [ -z "$format" ]; then
  echo "format check: clang-format not found (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.h' '*.hpp' '*.cpp' '*.cc')
if [ "${1:-}" = "--fix" ]; then
  "$format" -i "${files[@]}"
  exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! "$format" --dry-run --Werror "${files[@]}" 2>"$report"; then
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$report" | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /' >&2
  echo "format check: run scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "format check: ok (${#files[@]} files)"
