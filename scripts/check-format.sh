#!/usr/bin/env bash
# Fails when a tracked C++ file under src/, tests/, bench/ or fuzz/ differs
# from what clang-format makes of it with the root .clang-format, and names
# every such file. Fix with: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format > /dev/null; then
  echo "format: clang-format is not installed (scripts/install-deps.sh installs it)"
  exit 1
fi
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
  'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
# One clang-format run reports every differing place as FILE:LINE:COLUMN: ...
report=$(clang-format --dry-run "${files[@]}" 2>&1)
mapfile -t offending < <(printf '%s\n' "$report" |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: \(error\|warning\): code should be clang-formatted.*/\1/p' | sort -u)
if [ ${#offending[@]} -gt 0 ]; then
  echo "format: these files differ from .clang-format (run clang-format -i on them):"
  printf '  %s\n' "${offending[@]}"
  exit 1
fi
echo "format: ${#files[@]} files formatted"
