#!/usr/bin/env bash
# Sets up, builds and runs every test of Mervane: each fuzz target for a short
# bounded time, then the unit and end-to-end tests through CTest (last, so the
# run ends with CTest's summary).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bash scripts/fuzz.sh
(cd build && ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)")
