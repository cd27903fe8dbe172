#!/usr/bin/env bash
# The whole planning job of two builds side by side, in one run, on the same
# generated plants: start-up, append all orders, full calculation with the
# default switches, save (bench_mrp_job's in-process job, run as a child
# process per job so each peak memory is its own), and the statement that
# rebuilds the component table from the bills of materials through
# `mervane-cli sql` on the large plant.
#
#   bash bench/side_by_side.sh OLD_BUILD NEW_BUILD [--sizes medium,large] [--repeat N] [--work DIR]
#
# OLD_BUILD and NEW_BUILD are build folders with bench/mrp/bench_mrp_job and
# src/cli/mervane-cli (the plants are generated with NEW_BUILD's
# bench/generator/mervane-gen). The runs of the two builds alternate and
# every figure is the best of N runs (default 3), which keeps the other work
# of a shared machine out of the comparison as far as it goes. Prints both
# figures and OLD/NEW (how many times faster, or smaller) per step, and the
# large/medium ratios of each build. Not a test: nothing fails on a slow
# machine, and nothing is built or fetched.
set -euo pipefail

usage() {
    echo "usage: $0 OLD_BUILD NEW_BUILD [--sizes medium,large] [--repeat N] [--work DIR]" >&2
    exit 2
}
[ $# -ge 2 ] || usage
old_build=$(cd "$1" && pwd)
new_build=$(cd "$2" && pwd)
shift 2
sizes=medium,large
repeat=3
work=$(mktemp -d "${TMPDIR:-/tmp}/mervane-side-by-side-XXXXXX")
while [ $# -gt 0 ]; do
    case "$1" in
        --sizes) sizes=$2; shift 2 ;;
        --repeat) repeat=$2; shift 2 ;;
        --work) work=$2; mkdir -p "$work"; shift 2 ;;
        *) usage ;;
    esac
done
for build in "$old_build" "$new_build"; do
    for program in bench/mrp/bench_mrp_job src/cli/mervane-cli; do
        [ -x "$build/$program" ] || { echo "no $build/$program" >&2; exit 2; }
    done
done

rebuild_statement='INSERT INTO MultipleMRPComponents SELECT MultipleMRPProducts.MultipleMRPProductsId AS MultipleMRPProductsId, MultipleMRPProducts.Product AS Product, ASNUMBER(0) AS MultipleMRPComponentsId, Boms.Component AS Component, Boms.ComponentDescription AS ComponentDescription, ASNUMBER(0) AS Enough,ASNUMBER(0) AS EnoughTotal, (ASNUMBER(Boms.ComponentBaseQuantity)* ASNUMBER(MultipleMRPProducts.ProductTargetQuantity)/ASNUMBER(MultipleMRPProducts.ProductBaseQuantity)) AS ComponentRequiredQuantity, ASNUMBER(0) AS ComponentRequiredTotalQuantity, ASNUMBER(0) AS ComponentAvailableQuantity, ASNUMBER(0) AS ComponentAvailableTotalQuantity, ASNUMBER(0) AS ComponentShortageQuantity, ASNUMBER(0) AS ComponentShortageTotalQuantity, Boms.ComponentUnits AS ComponentUnits, Boms.ComponentBaseQuantity AS ComponentBaseQuantity FROM MultipleMRPProducts, Boms WHERE MultipleMRPProducts.Product=Boms.Product ORDER BY MultipleMRPProductsId, Product, Component; COMMIT;'
steps=(startup append calculation save total cpu peak_mb)

# best[build.size.step] = smallest figure seen
declare -A best

keep_best() {  # key value
    local key=$1 value=$2
    if [ -z "${best[$key]:-}" ] || awk -v a="$value" -v b="${best[$key]}" 'BEGIN{exit !(a<b)}'; then
        best[$key]=$value
    fi
}

run_job() {  # side build size
    local side=$1 build=$2 size=$3 line item
    rm -rf "$work/job"
    cp -r "$work/$size-plant" "$work/job"
    line=$(cd "$work" && "$build/bench/mrp/bench_mrp_job" --job "$work/job" 2>/dev/null) ||
        echo "$side $size: the job reported a failure" >&2
    for item in $line; do
        keep_best "$side.$size.${item%%=*}" "${item#*=}"
    done
}

run_rebuild() {  # side build
    local side=$1 build=$2 start end
    rm -rf "$work/sql"
    cp -r "$work/large-orders" "$work/sql"
    start=$(date +%s.%N)
    (cd "$work" && "$build/src/cli/mervane-cli" --data "$work/sql" sql "$rebuild_statement") \
        > /dev/null 2>&1 || echo "$side: the rebuild statement failed" >&2
    end=$(date +%s.%N)
    keep_best "$side.large.rebuild" "$(awk -v a="$start" -v b="$end" 'BEGIN{print b-a}')"
}

IFS=',' read -r -a size_list <<< "$sizes"
for size in "${size_list[@]}"; do
    rm -rf "$work/$size-plant"
    "$new_build/bench/generator/mervane-gen" --out "$work/$size-plant" --size "$size" > /dev/null
done
has_large=0
for size in "${size_list[@]}"; do [ "$size" = large ] && has_large=1; done
if [ $has_large -eq 1 ]; then
    # The active orders filled once (with the new build), the same input for both.
    rm -rf "$work/large-orders"
    cp -r "$work/large-plant" "$work/large-orders"
    (cd "$work" && "$new_build/src/cli/mervane-cli" --data "$work/large-orders" append-orders) \
        > /dev/null 2>&1
fi

for ((run = 0; run < repeat; ++run)); do
    for size in "${size_list[@]}"; do
        run_job old "$old_build" "$size"
        run_job new "$new_build" "$size"
    done
    if [ $has_large -eq 1 ]; then
        run_rebuild old "$old_build"
        run_rebuild new "$new_build"
    fi
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b > 0) printf "%.2f", a/b; else print "-" }'; }

echo "old: $old_build"
echo "new: $new_build"
echo "runs per build and size: $repeat (each figure the best of them; seconds, peak MB)"
printf '%-7s %-12s %10s %10s %9s\n' size step old new old/new
for size in "${size_list[@]}"; do
    for step in "${steps[@]}"; do
        old=${best[old.$size.$step]:--}
        new=${best[new.$size.$step]:--}
        printf '%-7s %-12s %10s %10s %9s\n' "$size" "$step" "$old" "$new" "$(ratio "$old" "$new")"
    done
done
if [ $has_large -eq 1 ]; then
    old=${best[old.large.rebuild]}
    new=${best[new.large.rebuild]}
    printf '%-7s %-12s %10s %10s %9s   (new/old %s)\n' large rebuild-sql "$old" "$new" \
        "$(ratio "$old" "$new")" "$(ratio "$new" "$old")"
    if [[ ,$sizes, == *,medium,* ]]; then
        printf '\n%-20s %8s %8s\n' "large/medium" old new
        for step in "${steps[@]}"; do
            printf '%-20s %8s %8s\n' "$step" \
                "$(ratio "${best[old.large.$step]}" "${best[old.medium.$step]}")" \
                "$(ratio "${best[new.large.$step]}" "${best[new.medium.$step]}")"
        done
    fi
fi
rm -rf "$work"
