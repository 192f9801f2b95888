#!/usr/bin/env bash
# tollward-data's table commands from outside: dump, dump --fields, lines, scramble,
# convert, and the failure convention (message on stderr, nothing on stdout, exit 1).
# Usage: bash table_commands.sh <tollward-data> <tests/data>
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"
umask 022 # the table and line files must not follow it

crlf() { printf '%s\r\n' "$@"; }

# The legacy sample, read directly by its ".xml" name: stored order, values as AsString.
crlf '"Gate ID","Name","Paid","Born","Signed In","Amount","Comment"' \
     '"3","Zoë ""Z"" Smith, Jr","True","02/03/1993","09/03/2024 08:03:30","25.5","late"' \
     '"1","Ann Lee","False","","","0",""' \
     '"2","Bob","","31/01/2000","09/03/2024 17:45:00","",""' >"$WORK/expected_dump"
"$TOOL" dump "$DATA/tablefiles/gate_sample.xml" >"$WORK/dump_xml" || fail "dump of a legacy .xml file"
check_file "dump of a legacy .xml file gives its records in stored order" "$WORK/dump_xml" "$WORK/expected_dump"

crlf '"Name","Type","Width"' '"Gate ID","ftInteger",""' '"Name","ftString","30"' '"Paid","ftBoolean",""' \
     '"Born","ftDate",""' '"Signed In","ftDateTime",""' '"Amount","ftCurrency",""' '"Comment","ftMemo",""' \
     >"$WORK/expected_fields"
"$TOOL" dump --fields "$DATA/tablefiles/gate_sample.xml" >"$WORK/fields" || fail "dump --fields"
check_file "dump --fields lists names, types and text widths" "$WORK/fields" "$WORK/expected_fields"

# A missing table file falls back to its ".xml" copy, plain or rotated.
cp "$DATA/tablefiles/gate_sample.xml" "$WORK/plain.xml"
"$TOOL" dump "$WORK/plain.dat" >"$WORK/dump_fallback" || fail "dump falling back to .xml"
check_file "a missing table file is read from its .xml copy" "$WORK/dump_fallback" "$WORK/expected_dump"

# The rotated form: a code-26 marker, then every character from "/" to "z" moved 23 on.
{ printf '\032'; tr '/-z' 'F-z/-E' <"$DATA/tablefiles/gate_sample.xml"; } >"$WORK/rotated.xml"
"$TOOL" dump "$WORK/rotated.dat" >"$WORK/dump_rotated" || fail "dump of a rotated .xml"
check_file "a rotated legacy file reads as the plain one" "$WORK/dump_rotated" "$WORK/expected_dump"

# convert: the scrambled copy dumps the same, and is no longer readable text.
"$TOOL" convert "$DATA/tablefiles/gate_sample.xml" "$WORK/gate.dat" || fail "convert"
"$TOOL" dump "$WORK/gate.dat" >"$WORK/dump_converted" || fail "dump of a converted file"
check_file "dump of a converted copy equals dump of the original" "$WORK/dump_converted" "$WORK/expected_dump"
grep -q "Smith" "$WORK/gate.dat" && fail "the converted file holds readable text"
"$TOOL" convert "$WORK/gate.dat" "$WORK/gate2.dat" || fail "convert of a scrambled file"
"$TOOL" dump --fields "$WORK/gate2.dat" >"$WORK/fields2" || fail "dump --fields of a twice-converted file"
check_file "converting a scrambled file keeps its field definitions" "$WORK/fields2" "$WORK/expected_fields"

# The files hold member data: the owner's alone, also when they replace a readable file.
chmod 644 "$WORK/gate2.dat"
"$TOOL" convert "$WORK/gate.dat" "$WORK/gate2.dat" || fail "convert over an existing file"
[ "$(stat -c %a "$WORK/gate.dat") $(stat -c %a "$WORK/gate2.dat")" == "600 600" ] ||
    fail "a converted table file is not the owner's alone"

# scramble and lines: the lines come back, each ended by CR LF.
printf 'first line\nZoë, "quoted"\r\n\nlast' >"$WORK/plain.txt"
crlf 'first line' 'Zoë, "quoted"' '' 'last' >"$WORK/expected_lines"
"$TOOL" scramble "$WORK/plain.txt" "$WORK/lines.DAT" || fail "scramble"
[ "$(stat -c %s "$WORK/lines.DAT")" -eq "$(stat -c %s "$WORK/expected_lines")" ] ||
    fail "the scrambled line file is as long as its lines with CR LF"
grep -q "quoted" "$WORK/lines.DAT" && fail "the scrambled line file holds readable text"
[ "$(stat -c %a "$WORK/lines.DAT")" == "600" ] || fail "the scrambled line file is not the owner's alone"
"$TOOL" lines "$WORK/lines.DAT" >"$WORK/lines_out" || fail "lines"
check_file "lines of a scrambled file gives back its lines" "$WORK/lines_out" "$WORK/expected_lines"

# The scramble key of a site's settings file.
printf '[MiscSettings]\r\nScrambleKey=01020304\r\n' >"$WORK/site.ini"
"$TOOL" --settings "$WORK/site.ini" convert "$DATA/tablefiles/gate_sample.xml" "$WORK/site.dat" ||
    fail "convert with a settings file"
"$TOOL" --settings "$WORK/site.ini" dump "$WORK/site.dat" >"$WORK/dump_site" || fail "dump with a settings file"
check_file "a file scrambled with the site's key reads back with it" "$WORK/dump_site" "$WORK/expected_dump"
check_failure "a file scrambled with another key cannot be loaded" "scrambled with another key" \
    "$TOOL" dump "$WORK/site.dat"

# Failures: the load message on stderr, nothing on stdout, exit 1.
head -c 40 "$WORK/gate.dat" >"$WORK/short.dat"
check_failure "a shortened gate file gives the gate message" "fatal problem with Gate records" \
    "$TOOL" dump "$WORK/short.dat"
mkdir "$WORK/OldMembers"
cp "$WORK/short.dat" "$WORK/OldMembers/Tollward.dat"
check_failure "a damaged file in a Members folder gives the registry message" "fatal problem with Registry data" \
    "$TOOL" dump "$WORK/OldMembers/Tollward.dat"
check_failure "convert of a damaged file fails" "Unable to load the contents of:" \
    "$TOOL" convert "$WORK/short.dat" "$WORK/never.dat"
[ -e "$WORK/never.dat" ] && fail "convert of a damaged file wrote its output"
check_failure "dump of a missing file names it first" "The file \"$WORK/missing.dat\" does not exist" \
    "$TOOL" dump "$WORK/missing.dat"
check_failure "dump of a missing .xml file names it alone" "The file \"$WORK/missing.xml\" does not exist." \
    "$TOOL" dump "$WORK/missing.xml"
# A file that holds no table at all is named as such, not as damaged gate records.
printf '"Booking ID","First Name"\r\nB1,Ann\r\n' >"$WORK/bookings.csv"
check_failure "dump of a file that is no table file says so" \
    "The file \"$WORK/bookings.csv\" is not a table file that Tollward reads" \
    "$TOOL" dump "$WORK/bookings.csv"
grep -q "Gate records" "$WORK/err" && fail "a file that is no table file is called damaged gate records"
printf '<?xml version="1.0"?><html><body/></html>' >"$WORK/page.xml"
check_failure "dump of an XML file that is no table says so" \
    "The file \"$WORK/page.xml\" is not a table file that Tollward reads." "$TOOL" dump "$WORK/page.xml"
check_failure "lines of a missing file fails" "does not exist" "$TOOL" lines "$WORK/missing.DAT"
check_failure "scramble of a missing file fails" "Cannot open file" "$TOOL" scramble "$WORK/missing.txt" "$WORK/x"
check_failure "dump without a file shows its usage" "Usage: tollward-data dump" "$TOOL" dump
check_failure "an unknown command is named" 'Unknown command "frobnicate"' "$TOOL" frobnicate

finish
