#!/usr/bin/env bash
# Formats the C and C++ sources of the tree with clang-format and the
# project's .clang-format; with --check, changes nothing and fails when a file
# is not formatted (CI runs it that way).
# Usage: scripts/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format: clang-format is not installed" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
((${#files[@]})) || { echo "format: no source files found" >&2; exit 1; }
if [[ "${1:-}" == "--check" ]]; then
  clang-format --dry-run --Werror "${files[@]}"
  echo "format: ${#files[@]} files formatted as .clang-format says"
else
  clang-format -i "${files[@]}"
fi
