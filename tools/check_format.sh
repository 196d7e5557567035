#!/usr/bin/env bash
# Checks that every C and C++ file of the repository is in the layout of .clang-format.
#
#   bash tools/check_format.sh          check (exit 1 naming every file that is not)
#   bash tools/check_format.sh --fix    format them all in place
#
# The files are the ones git tracks (.h .hpp .c .cc .cpp), so a new file is checked as soon as it is
# added. Needs clang-format (Debian's clang-format package; tools/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."

FORMAT=$(command -v clang-format || command -v clang-format-14 || true)
[[ -n "$FORMAT" ]] || { echo "check_format: clang-format is missing (apt-get install clang-format)" >&2; exit 1; }

mapfile -t files < <(git ls-files -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp')
[[ ${#files[@]} -gt 0 ]] || { echo "check_format: no C or C++ file found (is this a git checkout?)" >&2; exit 1; }

if [[ "${1:-}" == --fix ]]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P "$(nproc)" "$FORMAT" -i
  echo "check_format: formatted ${#files[@]} files"
  exit 0
fi

mapfile -t bad < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P "$(nproc)" sh -c '"$0" --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' "$FORMAT" | sort)
if [[ ${#bad[@]} -gt 0 ]]; then
  printf 'check_format: not in the layout of .clang-format: %s\n' "${bad[@]}" >&2
  echo "check_format: 'bash tools/check_format.sh --fix' formats them" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files in the layout of .clang-format"
