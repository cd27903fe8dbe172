#!/usr/bin/env bash
# Runs the same commands with two builds on the generated small, medium and
# large plants and compares the results: every file of the data folder after
# each command, byte for byte, and the standard output, standard error and
# exit status of each command (with the clock readings of the log lines
# masked, as they differ from run to run).
#
#   bash bench/compare_builds.sh OLD_BUILD NEW_BUILD [--sizes small,medium,large] [--work DIR]
#
# OLD_BUILD and NEW_BUILD are build folders (each with src/cli/mervane-cli;
# the plants are generated with NEW_BUILD's bench/generator/mervane-gen).
# Prints one line per size and command, "same" or what differs, and exits 1
# when anything differs. Nothing is built or fetched.
#
# With --backups (both builds must take the dBase backup on close, which the
# command line does by default) the backup tables (*.dbf) are compared too,
# byte for byte, and a last command lists the backups: Backups.dbf itself
# holds the time each backup was taken, so it is compared through that list
# with the clock readings masked. Table headers carry the date of writing:
# run both builds on the same day.
set -euo pipefail

usage() {
    echo "usage: $0 OLD_BUILD NEW_BUILD [--sizes small,medium,large] [--work DIR] [--backups]" >&2
    exit 2
}
[ $# -ge 2 ] || usage
old_build=$(cd "$1" && pwd)
new_build=$(cd "$2" && pwd)
shift 2
sizes=small,medium,large
backups=0
work=$(mktemp -d "${TMPDIR:-/tmp}/mervane-compare-XXXXXX")
while [ $# -gt 0 ]; do
    case "$1" in
        --sizes) sizes=$2; shift 2 ;;
        --work) work=$2; mkdir -p "$work"; shift 2 ;;
        --backups) backups=1; shift ;;
        *) usage ;;
    esac
done
for build in "$old_build" "$new_build"; do
    [ -x "$build/src/cli/mervane-cli" ] || { echo "no $build/src/cli/mervane-cli" >&2; exit 2; }
done
generator=$new_build/bench/generator/mervane-gen

# The statement that rebuilds the component table from the bills of materials.
rebuild_statement='DELETE FROM MultipleMRPComponents; INSERT INTO MultipleMRPComponents SELECT MultipleMRPProducts.MultipleMRPProductsId AS MultipleMRPProductsId, MultipleMRPProducts.Product AS Product, ASNUMBER(0) AS MultipleMRPComponentsId, Boms.Component AS Component, Boms.ComponentDescription AS ComponentDescription, ASNUMBER(0) AS Enough,ASNUMBER(0) AS EnoughTotal, (ASNUMBER(Boms.ComponentBaseQuantity)* ASNUMBER(MultipleMRPProducts.ProductTargetQuantity)/ASNUMBER(MultipleMRPProducts.ProductBaseQuantity)) AS ComponentRequiredQuantity, ASNUMBER(0) AS ComponentRequiredTotalQuantity, ASNUMBER(0) AS ComponentAvailableQuantity, ASNUMBER(0) AS ComponentAvailableTotalQuantity, ASNUMBER(0) AS ComponentShortageQuantity, ASNUMBER(0) AS ComponentShortageTotalQuantity, Boms.ComponentUnits AS ComponentUnits, Boms.ComponentBaseQuantity AS ComponentBaseQuantity FROM MultipleMRPProducts, Boms WHERE MultipleMRPProducts.Product=Boms.Product ORDER BY MultipleMRPProductsId, Product, Component; COMMIT;'

# The commands of one size, one per line: a name, a tab, the arguments.
commands_for() {
    local folder=$1 first_product
    first_product=$(sed -n '2{s/^"\([^"]*\)".*/\1/;p;q}' "$folder/Products.csv")
    printf '%s\t%s\n' \
        session "session" \
        append-orders "append-orders" \
        validate-data "validate-data" \
        validate-orders "validate-orders" \
        mrp "mrp" \
        mrp-partial "mrp --partial" \
        usage "usage" \
        single "single $first_product 7" \
        consolidate-purchases "consolidate-purchases" \
        mrp-no-explode "mrp --explode=off --consolidate-before=on --validate=on" \
        sql-select "sql select Component, sum(ComponentRequiredQuantity) as Total from MultipleMRPComponents group by Component order by Total desc, Component" \
        sql-rebuild "sql $rebuild_statement"
    if [ "$backups" -eq 1 ]; then printf '%s\t%s\n' backups "backups"; fi
}

# Masks clock readings (hh:mm:ss) in command output.
mask_clock() { sed -E 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/hh:mm:ss/g'; }

run_commands() {  # build folder plant
    local build=$1 folder=$2 plant=$3 name arguments status
    local out=$folder.out
    rm -rf "$folder" "$out"
    cp -r "$plant" "$folder"
    mkdir -p "$out"
    while IFS=$'\t' read -r name arguments; do
        status=0
        # The arguments are split at blanks except for the sql script.
        if [[ $arguments == sql\ * ]]; then
            (cd "$folder" && "$build/src/cli/mervane-cli" --data "$folder" sql "${arguments#sql }") \
                > "$out/$name.stdout" 2> "$out/$name.stderr" || status=$?
        else
            # shellcheck disable=SC2086
            (cd "$folder" && "$build/src/cli/mervane-cli" --data "$folder" $arguments) \
                > "$out/$name.stdout" 2> "$out/$name.stderr" || status=$?
        fi
        echo "$status" > "$out/$name.status"
        mask_clock < "$out/$name.stdout" > "$out/$name.stdout.masked"
        mask_clock < "$out/$name.stderr" > "$out/$name.stderr.masked"
        mkdir -p "$out/$name.data"
        cp "$folder"/*.csv "$out/$name.data/"
        if [ "$backups" -eq 1 ]; then
            find "$folder" -maxdepth 1 -name '*.dbf' ! -name Backups.dbf \
                -exec cp {} "$out/$name.data/" \;
        fi
    done < <(commands_for "$plant")
}

different=0
IFS=',' read -r -a size_list <<< "$sizes"
for size in "${size_list[@]}"; do
    plant=$work/$size-plant
    rm -rf "$plant"
    "$generator" --out "$plant" --size "$size" > /dev/null
    run_commands "$old_build" "$work/$size-old" "$plant"
    run_commands "$new_build" "$work/$size-new" "$plant"
    while IFS=$'\t' read -r name _; do
        problems=()
        for part in status stdout.masked stderr.masked; do
            cmp -s "$work/$size-old.out/$name.$part" "$work/$size-new.out/$name.$part" ||
                problems+=("${part%.masked}")
        done
        if ! diff -rq "$work/$size-old.out/$name.data" "$work/$size-new.out/$name.data" \
            > "$work/$size-$name.datadiff" 2>&1; then
            problems+=("files: $(tr '\n' ' ' < "$work/$size-$name.datadiff")")
        fi
        if [ ${#problems[@]} -eq 0 ]; then
            printf '%-7s %-22s same\n' "$size" "$name"
        else
            printf '%-7s %-22s DIFFERENT: %s\n' "$size" "$name" "${problems[*]}"
            different=1
        fi
    done < <(commands_for "$plant")
done
echo "work folder: $work"
if [ $different -ne 0 ]; then
    echo "RESULT: the builds differ"
    exit 1
fi
echo "RESULT: every file and every output is the same"
