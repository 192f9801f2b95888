#!/bin/bash
# tollward-data and the shared gates folder: gate-append and go-live-clear publish into the
# folder the event's settings name, gates reports what the folder holds, merge takes a copy.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"
umask 022

line() { # date booking name
    printf '"%s","%s","%s","","","","","","","","","","","","JB",""' "$@"
}
# A gate's own file of the folder (the computer part is this machine's name).
published() { ls "$WORK/shared" | grep "^$1\..*\.Tollward\.$2\$"; }
# The gates block, the notes block or the doubles block of the report, without CR.
block() { "$TOOL" gates "$WORK/shared" | tr -d '\r' | awk -v want="$1" 'BEGIN { n = 1 } /^$/ { n++; next } n == want'; }

cd "$WORK"
mkdir shared
printf '[MiscSettings]\r\nSharedGatesFolder=shared\r\n' >Event.INI

"$TOOL" gate-append Plain.dat "$(line '14/06/2025 09:00' 4600 Nobody)" >/dev/null
check "without a settings file nothing is published" "" "$(ls -A shared)"

"$TOOL" --settings Event.INI gate-append A.dat "$(line '14/06/2025 09:15' 4646 'Ann Smith')" >/dev/null
"$TOOL" --settings Event.INI gate-append B.dat "$(line '14/06/2025 09:20' 4646 'Ann Smith')" --prefix B >/dev/null
"$TOOL" --settings Event.INI gate-append B.dat "$(line '14/06/2025 09:25' Casual7 'Al Walk')" --prefix B >/dev/null
"$TOOL" --settings Event.INI gate-append B.dat "$(line '14/06/2025 09:26' 4700 'Bea Ode')" --prefix B >/dev/null
check "each gate publishes its records and heartbeat, nothing else but the ignore file" \
    ".stignore A.dat A.gate B.dat B.gate" \
    "$(ls -A shared | sed -E 's/^(.)\..*\.Tollward\.(dat|gate)$/\1.\2/' | tr '\n' ' ' | sed 's/ $//')"
check "the copy is the gate records file, as dump reads it" "$("$TOOL" dump B.dat)" "$("$TOOL" dump "shared/$(published B dat)")"

check "gates lists each gate under a header" '"Prefix","Computer","Go Live","Run","Records","Last change","Last heard"
A,1,1
B,1,3' "$(block 1 | awk -F'","' 'NR == 1 { print; next } { gsub(/"/, "", $1); print $1 "," $4 "," $5 }')"
check "then the files not read: none" '"File","Note"' "$(block 2)"
check "then every booking signed in at more than one gate" '"Booking ID","Name","Gate IDs","Note"
"4646","Ann Smith","A001, B001","Booking 4646 signed in at A (A001) and at B (B001) — ask the steward"' "$(block 3)"

# A copy that has not fully arrived, and a conflict copy the engine left.
head -c 40 "shared/$(published B dat)" >"shared/C.east.Tollward.dat"
cp "shared/$(published A dat)" "shared/A.west.Tollward.sync-conflict-20250614-092000-ABCDEF1.dat"
NOTES=$(block 2)
check "a damaged copy is named with what became of it" 'C.east.Tollward.dat is damaged or has not fully arrived' \
    "$(printf '%s\n' "$NOTES" | grep -o 'C.east.Tollward.dat is damaged or has not fully arrived' | head -1)"
check "a conflict copy is named" '"A.west.Tollward.sync-conflict-20250614-092000-ABCDEF1.dat"' \
    "$(printf '%s\n' "$NOTES" | cut -d, -f1 | grep sync-conflict)"
"$TOOL" gates shared >/dev/null; RC=$?
check "and the report still succeeds" "0" "$RC"
rm shared/C.east.Tollward.dat shared/A.west.Tollward.sync-conflict-*

# B goes live: its rehearsal is another run of the event than A's records.
"$TOOL" --settings Event.INI go-live-clear B.dat --prefix B >/dev/null
check "Go Live's clearing is published with its stamp, in a run of its own" "A,1,1 B,2,0" \
    "$(block 1 | sed 1d | awk -F'","' '{ gsub(/"/, "", $1); printf "%s%s,%s,%s", sep, $1, $4, $5; sep = " " }')"
check "and with the runs apart there is no double sign-in" '"Booking ID","Name","Gate IDs","Note"' "$(block 3)"

# A steward merges a published copy like any gate records file.
"$TOOL" --settings Event.INI gate-append B.dat "$(line '14/06/2025 10:00' 4800 'Cy Ng')" --prefix B >/dev/null
"$TOOL" merge All.dat A.dat "shared/$(published B dat)" >/dev/null; RC=$?
check "merge reads a published copy" "0 A001 B001 " \
    "$RC $("$TOOL" dump All.dat | sed 1d | cut -d, -f1 | tr -d '"\r' | tr '\n' ' ')"

# The folder gone: the record is stored all the same, and the warning says why it is not shared.
printf '[MiscSettings]\r\nSharedGatesFolder=%s/gone\r\n' "$WORK" >Gone.INI
ERR=$("$TOOL" --settings Gone.INI gate-append D.dat "$(line '14/06/2025 10:05' 4900 'Di Ames')" --prefix D 2>&1 >"$WORK/out")
RC=$?
check "a failed publish does not fail the sign-in" "0 D001" "$RC $(tr -d '\r' <"$WORK/out")"
check "its warning gives the cause" "Warning: the record is stored, but the other gates do not see it yet: The shared gates folder \"$WORK/gone\" cannot be reached. No such file or directory" "$ERR"

ERR=$("$TOOL" gates "$WORK/gone" 2>&1 >"$WORK/out"); RC=$?
check "a folder that cannot be read is an error" "1 0" "$RC $(wc -c <"$WORK/out" | tr -d ' ')"
check "saying why" "The shared gates folder \"$WORK/gone\" cannot be read. No such file or directory" "$ERR"

finish
