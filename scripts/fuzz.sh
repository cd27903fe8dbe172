#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into ./build-fuzz and runs each one for a bounded
# time (FUZZ_SECONDS, default 30). A crash, hang or sanitizer report fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
jobs=$(nproc 2>/dev/null || echo 2)
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMERVANE_FUZZ=ON \
  -DMERVANE_BUILD_TESTS=OFF -DMERVANE_BUILD_BENCH=OFF -DMERVANE_BUILD_GUI=OFF > /dev/null
cmake --build build-fuzz -j "$jobs" --target fuzzers
targets=$(find build-fuzz/fuzz -maxdepth 2 -type f -name 'fuzz_*' -perm -u+x | sort)
if [ -z "$targets" ]; then
  echo "fuzz: no targets"
  exit 0
fi
for target in $targets; do
  name=$(basename "$target")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/$name"
  echo "fuzz: $name for ${seconds}s"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0)
  log="build-fuzz/$name.log"
  inputs=("$corpus")
  if [ -d "$seeds" ]; then inputs+=("$seeds"); fi
  if ! "$target" "${args[@]}" "${inputs[@]}" > "$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz: $name failed"
    exit 1
  fi
  tail -n 1 "$log"
done
