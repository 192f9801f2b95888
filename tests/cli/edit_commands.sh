#!/bin/bash
# tollward-data edits: the records editor's edit log printed as CSV, a damaged log refused.
SHOW_BYTES=1
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

# A log as the editor writes it: the header, then one line per saved change.
printf '%s\r\n' '"Date","Gate Person","Gate ID","Field","Old Value","New Value"' \
    '"06/03/2025 17:04:09","JB","A002","Legal Name","Bob","Robert"' \
    '"06/03/2025 17:04:09","JB","A003","Record deleted","""A003"",""05/03/2025 09:30"",""Cy""",""' \
    '"06/03/2025 18:00:00","Jo ""the gate""","A001","Gate Notes","Camp 4, north",""' >"$WORK/TollwardEdits.csv"

check "the log is printed under its header, values as they were" \
'"Date","Gate Person","Gate ID","Field","Old Value","New Value"<CR>
"06/03/2025 17:04:09","JB","A002","Legal Name","Bob","Robert"<CR>
"06/03/2025 17:04:09","JB","A003","Record deleted","""A003"",""05/03/2025 09:30"",""Cy""",""<CR>
"06/03/2025 18:00:00","Jo ""the gate""","A001","Gate Notes","Camp 4, north",""<CR>' \
    "$(run edits "$WORK/TollwardEdits.csv")"

tail -n +2 "$WORK/TollwardEdits.csv" >"$WORK/headless.csv"
check "a log that lost its header is printed under it" \
    '"Date","Gate Person","Gate ID","Field","Old Value","New Value"<CR>' "$(run edits "$WORK/headless.csv" | head -1)"

printf '"06/03/2025 17:04:09","JB","A002"\r\n' >>"$WORK/TollwardEdits.csv"
OUT=$("$TOOL" edits "$WORK/TollwardEdits.csv" 2>"$WORK/err"); RC=$?
check "a damaged line exits 1 and prints nothing" "1 " "$RC $OUT"
check "and names the line" "Line 5 of the edit log \"$WORK/TollwardEdits.csv\" is not a record of six quoted values." \
    "$(cat "$WORK/err")"

"$TOOL" edits "$WORK/missing.csv" 2>/dev/null; RC=$?
check "a missing log exits 1" "1" "$RC"

finish
