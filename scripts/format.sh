#!/usr/bin/env bash
# Formats every C++ source of the project (the modules, tools, tests, benchmarks, fuzz targets)
# in place with clang-format and the repository's .clang-format.
# Usage: scripts/format.sh           formats the files
#        scripts/format.sh --check   changes nothing; lists the files that need formatting and
#                                    exits 1 when there is any
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format="${CLANG_FORMAT:-clang-format}"
if ! command -v "$clang_format" >/dev/null; then
  echo "format: $clang_format not found (scripts/setup.sh installs it)" >&2
  exit 2
fi

mapfile -t files < <(git ls-files -- 'engine/*' 'proto/*' 'framework/*' 'net/*' 'lobby/*' 'slot/*' 'fish/*' \
  'app/*' 'tools/*' 'tests/*' 'bench/*' 'fuzz/*' | grep -E '\.(h|hpp|cpp|cc)$')

if [ "${1:-}" = "--check" ]; then
  status=0
  for f in "${files[@]}"; do
    if ! "$clang_format" --style=file "$f" | cmp -s - "$f"; then
      echo "$f"
      status=1
    fi
  done
  exit "$status"
fi

printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$clang_format" --style=file -i
echo "format: ${#files[@]} files formatted"
