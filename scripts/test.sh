#!/usr/bin/env bash
# Sets up, builds and runs every test of Mervane: the format check of the C++
# files, each fuzz target for a short bounded time, then the unit and
# end-to-end tests through CTest (last, so the run ends with CTest's summary).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
bash scripts/build.sh -DMERVANE_BUILD_TESTS=ON -DMERVANE_BUILD_BENCH=ON -DMERVANE_BUILD_GUI=ON
bash scripts/fuzz.sh
(cd build && ctest --output-on-failure --no-tests=error -j "$(nproc 2>/dev/null || echo 2)")
