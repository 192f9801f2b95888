#!/bin/bash
# tollward-data expired: the expired-membership report's lines for an event's bookings
# against a registry file fetched from the fake registry server on 127.0.0.1.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

# An Australian member: number, last name, e-mail, expiry; the other columns empty.
member() {
    local cols=()
    for i in $(seq 35); do cols+=('""'); done
    cols[0]="\"$1\""; cols[1]="\"$2\""; cols[12]="\"$3\""; cols[15]="\"$4\""
    (IFS=,; printf '%s\r\n' "${cols[*]}")
}
{
    member 1001 Smith ann.reg@example.org 1/3/2020
    member 1002 Osmium bob.reg@example.org 31/12/2099
    member 1003 Ng cy.reg@example.org ""
} >"$WORK/au.txt"
start_server --data "master=$WORK/au.txt"
AU=$PORT
start_server --data "master=$DATA/registry/nz-master.txt"
NZ=$PORT
printf '[MiscSettings]\r\nRegistryHostAU=127.0.0.1:%s\r\nRegistryHostNZ=127.0.0.1:%s\r\nRegistryCAFile=%s\r\n' \
    "$AU" "$NZ" "$DATA/registry-test.crt" >"$WORK/Fetch.INI"
REG="$WORK/MembersTollward.dat"
"$TOOL" fetch "$WORK/Fetch.INI" --registry "$REG" >/dev/null 2>&1
check "the registry file is fetched" "5" "$("$TOOL" dump "$REG" | grep -c '^"[0-9]')"

cp "$DATA/gate/Tollward.ini" "$WORK/"
printf '%s\r\n' "Booking ID,First Name,Last Name,Society Name,Member No,Ticket,Age,E-mail,Status" \
    "B1,Ann,Smith,,1001,Adult weekend,Adult,Ann@Example.org,Confirmed" \
    "B2,Bob,Osmium,,1002,Day,Adult,bob@example.org,confirmed" \
    "B3,Cy,Ng,,1003,Child weekend,Child,,Confirmed" \
    "B4,Di,Ode,,9999,Day,Adult,di@example.org,Confirmed" \
    "B5,Ed,Lee,,1001,Day,Adult,ann@example.org,Confirmed" \
    "B6,Flo,Ng,,1003,Day,Adult,flo@example.org,Cancelled" >"$WORK/bookings.csv"

OUT=$("$TOOL" expired "$WORK/Tollward.ini" --registry "$REG" 2>"$WORK/err" | sed 's/\r$/<CR>/'; echo "rc=${PIPESTATUS[0]}")
check "the lapsed members, sorted, once each, the registry's e-mail where the booking has none" \
'"Email","Member Number"<CR>
"Ann@Example.org","1001"<CR>
"cy.reg@example.org","1003"<CR>
rc=0' "$OUT"
check "nothing on stderr" "" "$(cat "$WORK/err")"

OUT=$("$TOOL" expired "$WORK/Tollward.ini" --registry "$WORK/Missing.dat" 2>"$WORK/err"; echo "rc=$?")
check "a missing registry file exits 1" "rc=1" "$OUT"
check "and says so" "The registry file \"$WORK/Missing.dat\" does not exist." "$(cat "$WORK/err")"
check "without making one" "" "$(ls "$WORK" | grep -i missing)"

"$TOOL" expired "$WORK/Tollward.ini" --registry 2>/dev/null
check "--registry without a file is a usage error" "1" "$?"
"$TOOL" expired "$WORK/Nothing.ini" --registry "$REG" 2>/dev/null
check "a missing settings file exits 1" "1" "$?"

finish
