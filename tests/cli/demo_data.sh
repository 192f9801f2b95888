#!/bin/bash
# The demo event as the program reads it: the committed demo files are the generators'
# output for the demo weekend, and for that day, today and later days the demo made by
# the generators (as run-demo.sh makes it) has about 12 in 100 booked members lapsed, agrees
# with itself, and still has the people the README's demo table names.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"
ROOT=$(cd "$DATA/../.." && pwd)
DEMO="$ROOT/demo"

make_demo() { # day folder
    mkdir -p "$2" &&
        python3 "$DEMO/make-bookings.py" --today "$1" --out "$2" >/dev/null &&
        python3 "$DEMO/make-registry.py" --today "$1" --out "$2" &&
        cp "$DEMO/Demo.INI" "$2/"
}

# The committed files, byte for byte.
make_demo 2026-06-20 "$WORK/fixed"
for file in bookings.csv registry/au-master.txt registry/au-masterTEST.txt registry/nz-master.txt \
        registry/nz-masterTEST.txt; do
    cmp -s "$DEMO/$file" "$WORK/fixed/$file"
    check_status "demo/$file is what the generator writes for 2026-06-20" $?
done

for day in 2026-06-20 "$(date +%F)" 2028-03-01 2032-02-29; do
    dir="$WORK/$day"
    make_demo "$day" "$dir"
    check_status "the demo for $day is generated" $?
    "$TOOL" bookings "$dir/Demo.INI" >"$dir/bookings-table.csv" &&
        "$TOOL" registry-import au "$dir/registry/au-master.txt" >"$dir/au.csv" &&
        "$TOOL" registry-import nz "$dir/registry/nz-master.txt" >"$dir/nz.csv"
    check_status "the demo for $day is imported" $?
    python3 "$DEMO/check-demo.py" "$day" "$dir/bookings-table.csv" "$dir/bookings.csv" "$dir/au.csv" "$dir/nz.csv" \
        "$ROOT/README.md"
    check_status "the demo for $day holds its people" $?
done

finish
