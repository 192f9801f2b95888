#!/bin/bash
# tollward-data merge and day-totals over several files: the gate records of two or three
# gate computers at one event, combined.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"
umask 022
line() { # date booking name paid how
    printf '"%s","%s","%s","","","","","","","","%s","%s","","","JB",""' "$@"
}
ids() { "$TOOL" dump "$1" | sed 1d | cut -d, -f1 | tr -d '"\r' | tr '\n' ' '; }

cd "$WORK"
"$TOOL" gate-append A.dat "$(line '05/03/2025 09:15' B12 Ann 25.00 Cash)" >/dev/null
"$TOOL" gate-append A.dat "$(line '06/03/2025 08:30' B13 Bob 10 EFTPOS)" >/dev/null
"$TOOL" gate-append B.dat "$(line '05/03/2025 09:40' B12 Ann 25.00 Cash)" --prefix B >/dev/null
"$TOOL" gate-append B.dat "$(line '05/03/2025 10:00' Casual4711 Cy 15 Cash)" --prefix B >/dev/null
"$TOOL" gate-append C.dat "$(line '05/03/2025 11:00' Casual4711 Di 15 EFTPOS)" --prefix C >/dev/null

check "merge prints its report" '"A.dat": 2 gate records<CR>
"B.dat": 2 gate records<CR>
"C.dat": 1 gate record<CR>
Combined: 5 gate records<CR>
Signed in at more than one computer: 1 booking<CR>
  Booking B12: A001 at 05/03/2025 09:15 (Ann, "A.dat"); B001 at 05/03/2025 09:40 (Ann, "B.dat")<CR>' \
    "$(run merge All.dat A.dat B.dat C.dat)"
check "the combined file holds every record once, in date order" "A001 B001 B002 C001 A002 " "$(ids All.dat)"
check "and is the owner's alone" "600" "$(stat -c %a All.dat)"

cp A.dat Copy.dat
OUT=$(run merge Twice.dat A.dat Copy.dat A.dat)
check "a copied file and a file given twice count once" '"A.dat": 2 gate records<CR>
"Copy.dat": 2 gate records<CR>
  all of them also in "A.dat": each counts once<CR>
"A.dat": 2 gate records<CR>
  all of them also in "A.dat": each counts once<CR>
Combined: 2 gate records<CR>
No booking was signed in at more than one computer.<CR>' "$OUT"
check "with the records once" "A001 A002 " "$(ids Twice.dat)"

# A second computer left on prefix A: its A001 is another sign-in.
"$TOOL" gate-append A2.dat "$(line '05/03/2025 09:20' B20 Eve 5 Cash)" >/dev/null
ERR=$("$TOOL" merge Clash.dat A.dat A2.dat 2>&1 >"$WORK/out"); RC=$?
check "a Gate ID of two different records fails the merge" "1" "$RC"
check "naming both records and the likely cause" 'Gate ID A001 is held by two different records, at 05/03/2025 09:15 (Ann, "A.dat") and at 05/03/2025 09:20 (Eve, "A2.dat")
The gate records were not combined and nothing was written: two gate computers seem to have used the same Unique Sign-in ID prefix.' \
    "$(printf '%s' "$ERR" | tr -d '\r')"
check "with nothing on stdout and no file" "0 no" "$(wc -c <"$WORK/out" | tr -d ' ') $([ -e Clash.dat ] && echo yes || echo no)"

# Without OUT the first computer's file would be replaced by the others' records.
BEFORE=$(md5sum <A.dat)
ERR=$("$TOOL" merge A.dat B.dat C.dat 2>&1 >/dev/null); RC=$?
check "an existing file that is not merged is not replaced" "1 $BEFORE" "$RC $(md5sum <A.dat)"
check "and the message says what to do" 'The file "A.dat" exists and is not one of the files to combine. Nothing was written: name a new file, or that one among the files to combine.' "$ERR"
cp B.dat B-own.dat
BEFORE=$(md5sum <B-own.dat)
ERR=$("$TOOL" merge B-own.dat B-own.dat A.dat 2>&1 >/dev/null); RC=$?
check "a merge into one of its inputs needs --replace" "1 $BEFORE" "$RC $(md5sum <B-own.dat)"
check "and the message says so" 'The file "B-own.dat" is one of the files to combine. Nothing was written: name a new file, or add --replace to write the combined records over it.' "$ERR"
"$TOOL" merge B-own.dat B-own.dat A.dat --replace >/dev/null; RC=$?
check "with --replace a file merged into itself keeps its own records and gains the others" "0 A001 B001 B002 A002 " \
    "$RC $(ids B-own.dat)"
sleep 30 &
HOLDER=$!
printf '%s\nsleep\n%s\n' "$HOLDER" "$(hostname)" >B-own.dat.lock
BEFORE=$(md5sum <B-own.dat)
ERR=$("$TOOL" merge B-own.dat B-own.dat C.dat --replace 2>&1 >/dev/null); RC=$?
check "never over a file another program holds" "1 $BEFORE" "$RC $(md5sum <B-own.dat)"
check "saying who holds it" "is held by sleep (process $HOLDER on computer $(hostname)) since" \
    "$(printf '%s' "$ERR" | tr -d '\r' | sed -n 3p | sed 's/ since .*/ since/')"
kill "$HOLDER"; wait "$HOLDER" 2>/dev/null
rm -f B-own.dat.lock

"$TOOL" merge Missing.dat A.dat nowhere.dat 2>/dev/null; RC=$?
check "a missing input fails without writing" "1 no" "$RC $([ -e Missing.dat ] && echo yes || echo no)"
printf 'garbage' >bad.dat
ERR=$("$TOOL" merge Bad.dat A.dat bad.dat 2>&1 >/dev/null); RC=$?
check "a damaged input fails without writing" "1 no" "$RC $([ -e Bad.dat ] && echo yes || echo no)"
check "naming it" 'The gate records could not be read from "bad.dat". Nothing was combined.' "$ERR"
"$TOOL" merge Only.dat 2>/dev/null; RC=$?
check "merge needs a file to combine" "1" "$RC"

check "day totals of several files: each file, then combined" 'A.dat:<CR>
Cash: $25<CR>
EFTPOS: $0<CR>
B.dat:<CR>
Cash: $40<CR>
EFTPOS: $0<CR>
C.dat:<CR>
Cash: $0<CR>
EFTPOS: $15<CR>
Combined:<CR>
Cash: $65<CR>
EFTPOS: $15<CR>' "$(run day-totals A.dat B.dat C.dat 05/03/2025)"

OUT=$(run day-totals A.dat Copy.dat 05/03/2025 2>"$WORK/err")
check "a copied file counts once in the combined totals" 'A.dat:<CR>
Cash: $25<CR>
EFTPOS: $0<CR>
Copy.dat:<CR>
Cash: $25<CR>
EFTPOS: $0<CR>
Combined:<CR>
Cash: $25<CR>
EFTPOS: $0<CR>' "$OUT"
check "and a warning says so" 'Warning: 2 of the 2 gate records of "Copy.dat" are also in "A.dat": they count once in the combined totals.' \
    "$(cat "$WORK/err")"
OUT=$(run day-totals A.dat A2.dat 05/03/2025 2>"$WORK/err" | tail -3)
check "two different sign-ins with one Gate ID both count" 'Combined:<CR>
Cash: $30<CR>
EFTPOS: $0<CR>' "$OUT"
check "with a warning naming them" 'Warning: Gate ID A001 is held by two different records, at 05/03/2025 09:15 (Ann, "A.dat") and at 05/03/2025 09:20 (Eve, "A2.dat"): both count.' \
    "$(cat "$WORK/err")"
OUT=$("$TOOL" day-totals A.dat nowhere.dat 05/03/2025 2>/dev/null); RC=$?
check "a missing file prints no totals at all" "1 " "$RC $OUT"

finish
