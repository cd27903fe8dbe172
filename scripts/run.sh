#!/usr/bin/env bash
# Sets up and runs Mervane on a copy of the sample plant.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DMERVANE_BUILD_TESTS=OFF -DMERVANE_BUILD_BENCH=OFF
./build/src/cli/mervane-cli --help
