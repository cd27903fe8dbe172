#!/usr/bin/env bash
# Crash and restart: kills `mervane-cli mrp` at random moments on a
# generated plant, again and again for a bounded time, and checks after each
# kill that the next start finds every table file complete (it loads every
# table, else it stops with the unreadable file's message and exit 1), that
# no temporary file of an interrupted save stays, and that the start reports
# a calculation that did not finish exactly when its marker was left behind.
# Before the loop it checks two things that need real concurrent processes:
# a second command on a folder in use fails at once with the lock message,
# and a row added to Products.csv by hand while a calculation runs survives.
#
# usage: crash-restart.sh MERVANE_CLI MERVANE_GEN [SECONDS]
set -u
cli=$1
gen=$2
budget=${3:-60}
work=$(mktemp -d "${TMPDIR:-/tmp}/mervane-crash-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
data=$work/plant
marker=$data/MervaneCalculationUnfinished.txt
unfinished="the last calculation did not finish; its results are incomplete: run it again"
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# mervane-cli reads the window's switches from here: no backup on close, so
# the runs stay short and alike.
mkdir -p SessionProperties
cat > SessionProperties/MainForm.xml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<CONFIG>
  <Property Name="CheckBoxSaveBackupsOnClose.Checked" Value="False"/>
</CONFIG>
XML

"$gen" --out "$data" --products 300 > /dev/null || { echo "FAIL: mervane-gen"; exit 1; }
"$cli" --data "$data" append-orders > /dev/null 2>&1 || { echo "FAIL: append-orders"; exit 1; }
started=$(date +%s%N)
"$cli" --data "$data" mrp > /dev/null 2>&1 || { echo "FAIL: a first mrp"; exit 1; }
duration_ms=$((($(date +%s%N) - started) / 1000000))
echo "one calculation: ${duration_ms} ms"

# ---- two commands at once -------------------------------------------------
"$cli" --data "$data" mrp > /dev/null 2>&1 &
first=$!
sleep 0.2
"$cli" --data "$data" session > second.out 2> second.err
second_status=$?
if kill -0 "$first" 2> /dev/null; then
    [ "$second_status" -eq 1 ] || fail "a second command on a folder in use exited $second_status"
    grep -q "^Error: The data folder $data is in use by another Mervane program (process $first): " \
        second.err || fail "the lock message is missing: $(cat second.err)"
    [ -s second.out ] && fail "the second command started: $(head -3 second.out)"
else
    echo "note: the first calculation ended before the second command; lock not checked"
fi
wait "$first" || fail "the calculation beside the refused command failed"

# ---- a hand edit during a run ------------------------------------------------
"$cli" --data "$data" mrp > edit.out 2> edit.err &
running=$!
sleep 0.$((RANDOM % 5 + 3))
printf '999999;"HAND-EDIT";"added by hand";1;"pcs";""\r\n' >> "$data/Products.csv"
wait "$running"
edit_status=$?
grep -q '"HAND-EDIT"' "$data/Products.csv" || fail "the row added by hand was overwritten"
if [ "$edit_status" -ne 0 ] && ! grep -q "Products" edit.err; then
    fail "the calculation during the hand edit failed: $(tail -3 edit.err)"
fi
"$cli" --data "$data" session > /dev/null 2>&1 || fail "the start after the hand edit failed"

# ---- kills at random moments ---------------------------------------------------
deadline=$(($(date +%s) + budget))
runs=0
killed=0
reported=0
while [ "$(date +%s)" -lt "$deadline" ]; do
    runs=$((runs + 1))
    "$cli" --data "$data" mrp > /dev/null 2>&1 &
    victim=$!
    delay_ms=$((RANDOM % (duration_ms + duration_ms / 5 + 1)))
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    if kill -9 "$victim" 2> /dev/null; then killed=$((killed + 1)); fi
    wait "$victim" 2> /dev/null
    marker_left=0
    [ -e "$marker" ] && marker_left=1
    if ! "$cli" --data "$data" session > restart.out 2> restart.err; then
        fail "run $runs: the start after the kill failed: $(head -c 600 restart.err)"
        break
    fi
    if [ "$marker_left" -eq 1 ]; then
        reported=$((reported + 1))
        grep -qx "$unfinished" restart.err || fail "run $runs: the marker was not reported"
    elif grep -q "$unfinished" restart.err; then
        fail "run $runs: an unfinished calculation was reported without a marker"
    fi
    leftovers=$(find "$data" -maxdepth 1 -name '*.tmp*')
    [ -z "$leftovers" ] || fail "run $runs: temporary files stayed: $leftovers"
    for table in "$data"/*.csv; do
        # Every table file the program wrote ends with a complete line.
        if [ -s "$table" ] && [ "$(tail -c 2 "$table" | od -An -c | tr -d ' ')" != '\r\n' ]; then
            fail "run $runs: $(basename "$table") does not end with a complete line"
        fi
    done
    [ "$failures" -eq 0 ] || break
done
echo "runs: $runs, killed while running: $killed, unfinished calculations reported: $reported"
if [ "$runs" -ge 10 ] && [ "$reported" -eq 0 ]; then
    fail "no kill hit a calculation between its marker and its last save"
fi
[ "$failures" -eq 0 ] && echo "PASS"
[ "$failures" -eq 0 ]
