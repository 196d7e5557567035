#!/usr/bin/env bash
# Checks that the files listed in tools/formatted_files.txt are in the layout of .clang-format.
#
#   bash tools/check_format.sh          check (exit 1 naming every file that is not)
#   bash tools/check_format.sh --fix    format the listed files in place
#
# Only listed files are checked, so an edit elsewhere never fails it; run it before pushing a change to
# a listed file. Needs clang-format (Debian's clang-format package; tools/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."

FORMAT=$(command -v clang-format || command -v clang-format-14 || true)
[[ -n "$FORMAT" ]] || { echo "check_format: clang-format is missing (apt-get install clang-format)" >&2; exit 1; }

mapfile -t files < <(grep -v -e '^#' -e '^[[:space:]]*$' tools/formatted_files.txt)
missing=0
for f in "${files[@]}"; do
  if [[ ! -f "$f" ]]; then
    echo "check_format: $f is listed in tools/formatted_files.txt but does not exist" >&2
    missing=1
  fi
done
[[ $missing -eq 0 ]] || exit 1

if [[ "${1:-}" == --fix ]]; then
  "$FORMAT" -i "${files[@]}"
  echo "check_format: formatted ${#files[@]} files"
  exit 0
fi

bad=()
for f in "${files[@]}"; do
  "$FORMAT" --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [[ ${#bad[@]} -gt 0 ]]; then
  printf 'check_format: not in the layout of .clang-format: %s\n' "${bad[@]}" >&2
  echo "check_format: 'bash tools/check_format.sh --fix' formats them" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files in the layout of .clang-format"
