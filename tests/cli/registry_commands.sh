#!/bin/bash
# tollward-data's registry commands: registry-import of both formats (with --calc and
# --groups) and fetch against the fake registry server on 127.0.0.1.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

# --- registry-import
OUT=$("$TOOL" registry-import au "$DATA/registry/au-master.txt" --calc 2>"$WORK/err"; echo "rc=$?")
contains "the import exits 0" "rc=0" "$OUT"
check "the import reports nothing for the header" "" "$(cat "$WORK/err")"
contains "the header carries the calculated fields last" '"Comment","FullName","MembershipType","ExpiryDate","Seneschal","IndemnityExpiry"' "$OUT"
contains "calculated fields as their display texts" '"Carol Jones","Family Minor","Dec 30, 1899","",' "$OUT"
contains "a comment over two lines is one value" $'"line one\r\nline two","Dan Nguyen"' "$OUT"
NOCALC=$("$TOOL" registry-import au "$DATA/registry/au-master.txt" | head -1)
contains "without --calc the stored fields end the header" '"Minor Parent Name","Comment"' "$NOCALC"
[[ "$NOCALC" == *FullName* ]] && fail "stored fields only" || pass

printf 'Quellmark,Samplebury,1001,Shire\r\nQuellmark,Quellmark,1002,Kingdom\r\n' >"$WORK/groups.csv"
OUT=$("$TOOL" registry-import au "$DATA/registry/au-master.txt" --calc --groups "$WORK/groups.csv")
contains "a local group's officer is flagged" '"Alice Smith","Standard with paper Vellarn","Dec 31, 2026","True","28/02/26"' "$OUT"
contains "the kingdom's officer is not" '"Bob Smithers","Contributing including paper Vellarn","Mar 1, 2025","","      NZ"' "${OUT/31\/01\/01/      NZ}"

printf '"Member Number","Last Name"\r\n,2,"Smith"\r\n"7","Ok"\r\n' >"$WORK/bad.txt"
OUT=$("$TOOL" registry-import au "$WORK/bad.txt" 2>"$WORK/err"; echo "rc=$?")
contains "a record error still exits 0" "rc=0" "$OUT"
contains "the record without a number is reported on stderr" 'Error: No member number in ,2,"Smith"' "$(cat "$WORK/err")"
check "only the good record is printed" "1 0" "$(printf '%s' "$OUT" | grep -c '^"7"') $(printf '%s' "$OUT" | grep -c '^"2"')"

# UTF-8 names beside a Latin-1 byte in another field: each field is decoded on its own.
printf '"1","Smith","Zo\xc3\xab","","1 Caf\xe9 Lane"\r\n' >"$WORK/mixed.txt"
OUT=$("$TOOL" registry-import au "$WORK/mixed.txt")
contains "a UTF-8 name beside a Latin-1 field stays whole" '"1","Smith","Zoë","","1 Café Lane"' "$OUT"

OUT=$("$TOOL" registry-import nz "$DATA/registry/nz-master.txt")
contains "New Zealand records keep false as false" '"5001","Tane","Aroha"' "$OUT"
contains "the New Zealand comment is the rest of the record" '"True","first, with a comma"' "$OUT"

"$TOOL" registry-import xx "$DATA/registry/nz-master.txt" >/dev/null 2>&1
check "an unknown country fails" "1" "$?"

# --- fetch
PASSWORD='gate-pw'
ROTATED='xr9v-5<' # gate-pw as the settings file keeps it (each character in / to z moved on by 17)
write_ini() { # au-port nz-port [more MiscSettings lines]
    printf '[MiscSettings]\r\nRegistryHostAU=127.0.0.1:%s\r\nRegistryHostNZ=127.0.0.1:%s\r\nRegistryCAFile=%s\r\nFetchUser=gate\r\nFetchPwd=%s\r\n%s' \
        "$1" "$2" "$DATA/registry-test.crt" "$ROTATED" "${3:-}" >"$WORK/Fetch.INI"
}
start_server --user gate --password "$PASSWORD" --data "master=$DATA/registry/au-master.txt" --data "masterTEST=$DATA/registry/au-masterTEST.txt"
AU=$PORT
start_server --user gate --password "$PASSWORD" --data "master=$DATA/registry/nz-master.txt" --data "masterTEST=$DATA/registry/nz-masterTEST.txt"
NZ=$PORT
write_ini "$AU" "$NZ"
REG="$WORK/MembersTollward.dat"

OUT=$("$TOOL" fetch "$WORK/Fetch.INI" --registry "$REG" 2>"$WORK/err"; echo "rc=$?")
check "a fetch of both countries prints its status texts" "Updating from registry (time for a cuppa?)...
Updating from registry (time for a cuppa?)......
Updating from registry (time for a cuppa?).......
Updating from registry (time for a cuppa?)........
Updating from registry (time for a cuppa?).........
Updating from registry (time for a cuppa?)...........
Fetched 6 records (done!)
rc=0" "$OUT"
check "the first start's message is the only one" "The data file $REG does not exist.
Creating and using an empty copy." "$(tr -d '\r' <"$WORK/err")"
check "the registry file holds the six members" "6" "$("$TOOL" dump "$REG" | grep -c '^"[0-9]')"

OUT=$("$TOOL" fetch "$WORK/Fetch.INI" --registry "$REG" TEST 2>"$WORK/err" | tail -1)
check "TEST asks for the test data sets" "Fetched 2 records (done!)" "$OUT"
check "the registry file holds the test members" '"5901"
"9001"' "$("$TOOL" dump "$REG" | grep -o '^"[0-9]*"' | sort)"

# Australian credentials refused: the message, the rollback, the New Zealand members still come.
start_server --mode refuse --data "master=$DATA/registry/au-master.txt"
REFUSE=$PORT
write_ini "$REFUSE" "$NZ"
OUT=$("$TOOL" fetch "$WORK/Fetch.INI" --registry "$REG" 2>"$WORK/err"; echo "rc=$?")
contains "an Australian failure is a message, not an error, and the status says what is missing" \
    $'Fetched 2 records - NOT complete: Australian members not updated (HTTP 401 Unauthorized)\nrc=0' "$OUT"
contains "the Australian failure message" "No valid data returned from AU Registry website." "$(cat "$WORK/err")"
check "the rolled back registry keeps the test members and gets the new ones" '"5001"
"5002"
"9001"' "$("$TOOL" dump "$REG" | grep -o '^"[0-9]*"' | sort)"

# New Zealand unreachable: an error, exit 1, the registry file untouched.
start_server --data "master=$DATA/registry/nz-master.txt"
DOWN=$PORT
kill "$LAST_PID"; wait "$LAST_PID" 2>/dev/null
write_ini "$AU" "$DOWN"
BEFORE=$(md5sum <"$REG")
OUT=$("$TOOL" fetch "$WORK/Fetch.INI" --registry "$REG" 2>"$WORK/err"; echo "rc=$?")
contains "a New Zealand failure exits 1" "rc=1" "$OUT"
contains "with the connection message" "when trying to open URL: 127.0.0.1:$DOWN/export/LastRegistrations.php?nTrans=master" "$(cat "$WORK/err")"
[[ "$(cat "$WORK/err")" == *"$PASSWORD"* ]] && fail "the password shows" || pass
check "the registry file is untouched" "$BEFORE" "$(md5sum <"$REG")"

# A New Zealand answer without member records is a failed New Zealand download: the file stays.
printf '"Member Number","Last Name"\r\n' >"$WORK/nz-header.txt"
start_server --data "master=$WORK/nz-header.txt"
NZHEAD=$PORT
write_ini "$REFUSE" "$NZHEAD"
OUT=$("$TOOL" fetch "$WORK/Fetch.INI" --registry "$REG" 2>"$WORK/err"; echo "rc=$?")
contains "a New Zealand answer without records exits 1" "rc=1" "$OUT"
contains "with its message" "/export/LastRegistrations.php?nTrans=master returned no member records" "$(cat "$WORK/err")"
check "the registry file is not written" "$BEFORE" "$(md5sum <"$REG")"

# An Australian answer without end stops at the size limit of the settings file: its
# failure message with the cause, and the fetch goes on.
start_server --user gate --password "$PASSWORD" --mode endless --data "master=$DATA/registry/au-master.txt"
ENDLESS=$PORT
write_ini "$ENDLESS" "$NZ" $'RegistryMaxAnswerSize=65536\r\n'
OUT=$("$TOOL" fetch "$WORK/Fetch.INI" --registry "$REG" 2>"$WORK/err"; echo "rc=$?")
contains "an endless answer ends the Australian download, not the program" \
    $'Fetched 2 records - NOT complete: Australian members not updated (The answer is larger than 64 KB)\nrc=0' "$OUT"
contains "its cause on the message's last line" $'tollward.ini fule.\r\nThe answer is larger than 64 KB' "$(cat "$WORK/err")"
[[ "$(cat "$WORK/err")" == *"$PASSWORD"* ]] && fail "the password shows" || pass

finish
