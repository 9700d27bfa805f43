#!/usr/bin/env bash
# Checks that every tracked C++ file (*.cpp, *.h) is formatted as the repository's
# .clang-format says, with the pinned clang-format 14 (Debian 12). Changes nothing; lists
# the files that deviate and exits 1 when there are any (2 when clang-format 14 is
# missing). Fix a file with: clang-format-14 -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."

format=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null &&
     "$candidate" --version | grep -Eq 'clang-format version 14\.'; then
    format=$candidate
    break
  fi
done
if [[ -z $format ]]; then
  echo "check-format: clang-format 14 is not installed (scripts/install-deps.sh)" >&2
  exit 2
fi

deviating=()
while IFS= read -r -d '' file; do
  if ! "$format" --style=file --dry-run --Werror "$file" >/dev/null 2>&1; then
    deviating+=("$file")
  fi
done < <(git ls-files -z -- '*.cpp' '*.h')

if ((${#deviating[@]} > 0)); then
  echo "check-format: ${#deviating[@]} files differ from .clang-format ($format):"
  printf '  %s\n' "${deviating[@]}"
  exit 1
fi
echo "check-format: all files are formatted"
