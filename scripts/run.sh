#!/usr/bin/env bash
# Sets up and runs Mervane on a copy of the sample plant (examples/bicycle-workshop).
# With a display: the desktop program, on the folder Data beside it (copied from
# the sample on the first run; later runs keep your changes).
# Without a display: the command-line front end on a fresh copy: appends every
# order, runs the full calculation, and shows the purchase list and the orders
# that cannot be built in full.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DMERVANE_BUILD_TESTS=OFF -DMERVANE_BUILD_BENCH=OFF -DMERVANE_BUILD_GUI=ON

sample=examples/bicycle-workshop
cli=build/src/cli/mervane-cli

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/src/app/mervane ]; then
  if [ ! -d build/src/app/Data ]; then
    cp -r "$sample" build/src/app/Data
  fi
  cd build/src/app
  exec ./mervane
fi

echo "No display found: running the calculation with mervane-cli instead."
data=build/sample-plant
rm -rf "$data"
cp -r "$sample" "$data"
"$cli" --data "$data" append-orders
"$cli" --data "$data" mrp
echo
echo "== Purchase list =="
"$cli" --data "$data" sql \
  "select Component, ComponentDescription, ComponentPurchaseQuantity, ComponentUnits from PurchaseList;" |
  sed -n '3,$p'
echo
echo "== Orders that cannot be built in full =="
"$cli" --data "$data" sql \
  "select Order, Product, ProductTargetQuantity, QuantityThatCanBeProduced, ProductUnits from MultipleMRPProducts where QuantityCanBeProduced='False';" |
  sed -n '3,$p'
echo
echo "The results are in $data; run 'mervane-cli --help' for more."
