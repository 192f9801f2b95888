#!/bin/bash
# tollward-data's gate commands: bookings (with --lines and the .DAT copy), gate-append,
# gate-export and day-totals, run on a small event copied into a temporary folder.
SHOW_BYTES=1
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"
umask 022 # the member data files must not follow it
DATA="$DATA/gate"
cp "$DATA/Tollward.ini" "$DATA/bookings.csv" "$WORK/"

ANN='"05/03/2025 09:15","B12","Ann Smith","","","4123","Current","","","","25.00","Cash ","","ABC123","JB","Camp 4, north"'
BOB='"05/03/2025 10:15","B1","Bob Osmium","","","","","","","","1,000.50","EFTPOS 77","","XYZ9","JB",""'
REFUND='"06/03/2025 08:00","B5","Cy Ng","","","","","","","","-5","cash","","","JB",""'

check "the first append creates the file and prints A001" "A001<CR>" "$(run gate-append "$WORK/Tollward.dat" "$ANN")"
check "the prefix option is used, numbered on its own" "B001<CR>" "$(run gate-append "$WORK/Tollward.dat" "$BOB" --prefix B)"
check "a third record" "A002<CR>" "$(run gate-append "$WORK/Tollward.dat" "$REFUND")"
check "the gate records file is the owner's alone" "600" "$(stat -c %a "$WORK/Tollward.dat")"

# A line typed here must start with the date and time of the sign-in, as the window's do.
cp "$WORK/Tollward.dat" "$WORK/before.dat"
ERR=$("$TOOL" gate-append "$WORK/Tollward.dat" 'hello' 2>&1 >/dev/null); RC=$?
check "a line without a sign-in date is refused" "1" "$RC"
check "with a message saying what it needs" "The gate record line must begin with the date and time of the \
sign-in (DD/MM/YYYY HH:NN), not 'hello'. Nothing was stored." "$ERR"
"$TOOL" gate-append "$WORK/Tollward.dat" '"05/03/2025","B9","Di"' 2>/dev/null; RC=$?
check "a date without a time is refused" "1" "$RC"
cmp -s "$WORK/Tollward.dat" "$WORK/before.dat"
check "and nothing is stored" "0" "$?"

# A line that does not read as at most sixteen values is refused whole, never stored shifted.
refused() { # name line message
    local err rc
    err=$("$TOOL" gate-append "$WORK/Tollward.dat" "$2" 2>&1 >/dev/null); rc=$?
    check "$1: refused" "1" "$rc"
    check "$1: with the reason" "The gate record line cannot be read: $3. Nothing was stored." "$err"
    cmp -s "$WORK/Tollward.dat" "$WORK/before.dat"
    check "$1: nothing stored" "0" "$?"
}
refused "a quote inside a value, not doubled" \
    '"05/03/2025 09:15","B12","Bob "Bear" Jones","","","4123","Current","","","","25.00","Cash","","","JB",""' \
    'value 3 ("Bob ") is followed by "Bear" Jones","","","": a double quote inside a value must be written twice'
refused "a quote never closed" '"05/03/2025 09:15","B12","Ann' 'value 3 opens a double quote that is never closed'
refused "a bare value holding a quote" '"05/03/2025 09:15",B12,Ann "A",x' \
    'value 3 (Ann "A") holds a double quote but is not in double quotes'
refused "seventeen values" '"05/03/2025 09:15",a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p' \
    'it holds 17 values, and a gate record line has at most 16'
OUT=$("$TOOL" gate-append "$WORK/Tollward.dat" '"05/03/2025 09:15", "B9" ,"Di ""the Bold"" Ode"' 2>"$WORK/err")
check "bare and spaced values with doubled quotes are stored" "A003 " "$(printf '%s' "$OUT" | tr -d '\r') $(cat "$WORK/err")"
check "as the values they read as" '"A003","05/03/2025 09:15","B9","Di ""the Bold"" Ode"' \
    "$("$TOOL" dump "$WORK/Tollward.dat" | sed -n 5p | cut -d, -f1-4)"
OUT=$("$TOOL" gate-append "$WORK/Tollward.dat" \
    '"05/03/2025 09:16","B10","Eve","","","","","","","","","","","ABCDEFGHIJK","JB",""' 2>"$WORK/err")
check "a value cut to its field's width is stored" "A004" "$(printf '%s' "$OUT" | tr -d '\r')"
check "and the cut is reported" 'Warning: "Numberplate" keeps 8 characters: "ABCDEFGHIJK" was stored as "ABCDEFGH".' \
    "$(cat "$WORK/err")"
cp "$WORK/before.dat" "$WORK/Tollward.dat"

# The file has one writer: a lock beside it held by a running program refuses the append.
LOCKLINE='"05/03/2025 11:00","B11","Lock Test"'
sleep 30 &
HOLDER=$!
printf '%s\nsleep\n%s\n' "$HOLDER" "$(hostname)" >"$WORK/Tollward.dat.lock"
ERR=$("$TOOL" gate-append "$WORK/Tollward.dat" "$LOCKLINE" 2>&1 >/dev/null); RC=$?
check "a file held by a running program is not appended to" "1" "$RC"
check "and the message names the holder" "is held by sleep (process $HOLDER on computer $(hostname)) since" \
    "$(printf '%s' "$ERR" | tr -d '\r' | sed -n 3p | sed 's/ since .*/ since/')"
cmp -s "$WORK/Tollward.dat" "$WORK/before.dat"
check "and nothing is stored" "0" "$?"
kill "$HOLDER"; wait "$HOLDER" 2>/dev/null
ERR=$("$TOOL" gate-append "$WORK/Tollward.dat" "$LOCKLINE" 2>&1 >/dev/null); RC=$?
check "a lock left by a program that has ended is taken over" "0 " "$RC $ERR"
check "and let go again" "no" "$([ -e "$WORK/Tollward.dat.lock" ] && echo yes || echo no)"
printf '4242\ntollward-data\ngate-laptop-2\n' >"$WORK/Tollward.dat.lock"
ERR=$("$TOOL" gate-append "$WORK/Tollward.dat" "$LOCKLINE" 2>&1 >/dev/null); RC=$?
check "a lock of another computer is left to the steward" "1" "$RC"
check "who is told how to free it" "That is another computer. If Tollward no longer runs there on this event, delete the lock file" \
    "$(printf '%s' "$ERR" | tr -d '\r' | sed -n 5p)"
rm "$WORK/Tollward.dat.lock"
cp "$WORK/before.dat" "$WORK/Tollward.dat"

check "bookings prints the table with the gate link, pruned and transformed" \
'"Mundane Name","MRV Name","Member Number","Booking Type","Age Category","Email","Booking ID","RecordCounter","Gate ID"<CR>
"Ann Smith","Lady ""Ann""","4123","Adult weekend","Adult","ann@example.org","B12","1","A001"<CR>
"Bob Osmium","Bob the Bold","","Day","Adult","bob@example.org","B1","2","B001"<CR>' \
    "$(run bookings "$WORK/Tollward.ini")"

LINES=$(run bookings --lines "$WORK/Tollward.ini")
check "--lines prints the processed booking lines" \
'"Booking ID","First Name","Last Name","Society Name","Member No","Ticket","Age","E-mail","Status",<CR>
B12,Ann,Smith,"Lady ""Ann""",4123,"Adult weekend",Adult,ann@example.org,Confirmed,"Ann Smith"<CR>
B1,Bob,Osmium,"Bob the Bold",0,Day,Adult,bob@example.org,confirmed,"Bob Osmium"<CR>' "$LINES"

# Without the CSV the scrambled copy is read, untransformed and unpruned.
TABLE=$(run bookings "$WORK/Tollward.ini")
"$TOOL" bookings --lines "$WORK/Tollward.ini" | sed 's/\r$//' > "$WORK/lines.txt"
"$TOOL" scramble "$WORK/lines.txt" "$WORK/bookings.DAT"
mv "$WORK/bookings.csv" "$WORK/bookings.csv.away"
check "the .DAT copy gives the same bookings" "$TABLE" "$(run bookings "$WORK/Tollward.ini")"
rm "$WORK/bookings.DAT"
ERR=$("$TOOL" bookings "$WORK/Tollward.ini" 2>&1 >/dev/null); RC=$?
check "a missing booking file exits 1" "1" "$RC"
check "and says so" "Warning: Booking file $WORK/bookings.csv not found!" "$(printf '%s' "$ERR" | head -1 | tr -d '\r')"
mv "$WORK/bookings.csv.away" "$WORK/bookings.csv"

sed 's/^edRawBookingsInfo=[^\r]*/edRawBookingsInfo=/' "$WORK/Tollward.ini" >"$WORK/NoBookings.ini"
OUT=$("$TOOL" bookings "$WORK/NoBookings.ini" 2>/dev/null); RC=$?
check "an empty booking file name exits 1, as a missing file does" "1 " "$RC $OUT"

sed -i 's/^Age Category=Age/Age Category=Aeg/' "$WORK/Tollward.ini"
ERR=$("$TOOL" bookings "$WORK/Tollward.ini" 2>&1 >/dev/null); RC=$?
check "an import error exits 1" "1" "$RC"
check "with its message on stderr" 'Unable to find a column named "Aeg" in the booking records CSV.' \
    "$(printf '%s' "$ERR" | head -1 | tr -d '\r')"

check "day totals are net, in the shortest form" 'Cash: $25<CR>
EFTPOS: $1000.5<CR>' "$(run day-totals "$WORK/Tollward.dat" 05/03/2025)"
check "a refund day" 'Cash: $-5<CR>
EFTPOS: $0<CR>' "$(run day-totals "$WORK/Tollward.dat" 06/03/2025)"

"$TOOL" gate-export "$WORK/Tollward.dat" "$WORK/all.csv"
check "the export has the sentence, the labels and three records" "5" "$(wc -l < "$WORK/all.csv" | tr -d ' ')"
"$TOOL" gate-export "$WORK/Tollward.dat" "$WORK/some.csv" --filter xyz
check "a car registration filter exports its record" '"B001","05/03/2025 10:15","B1","Bob Osmium"' \
    "$(sed -n 3p "$WORK/some.csv" | cut -d, -f1-4)"
check "and only it" "3" "$(wc -l < "$WORK/some.csv" | tr -d ' ')"
chmod 644 "$WORK/some.csv"
"$TOOL" gate-export "$WORK/Tollward.dat" "$WORK/some.csv"
check "an export is the owner's alone, also when it replaces a readable file" "600 600" \
    "$(stat -c %a "$WORK/all.csv") $(stat -c %a "$WORK/some.csv")"

"$TOOL" gate-append "$WORK/Tollward.dat" \
    '"07/03/2025 11:00","B7","Rich","","","","","","","","987,654,321,012.50","Cash","","","JB",""' >/dev/null
check "a large total is written out in plain digits, without an exponent" 'Cash: $987654321012.5<CR>
EFTPOS: $0<CR>' "$(run day-totals "$WORK/Tollward.dat" 07/03/2025)"

"$TOOL" day-totals "$WORK/missing.dat" 05/03/2025 2>/dev/null; RC=$?
check "a missing gate file exits 1" "1" "$RC"
printf 'garbage' > "$WORK/bad.dat"
ERR=$("$TOOL" gate-append "$WORK/bad.dat" "$ANN" 2>&1 >/dev/null); RC=$?
check "an unreadable gate file is not appended to" "1 garbage" "$RC $(cat "$WORK/bad.dat")"

finish
