#!/bin/bash
# No sign-in is lost when the program dies: tollward-data gate-append and fetch are killed
# with SIGKILL at random moments, hundreds of times. After every kill the gate records file
# loads, holds every record whose append had reported its Gate ID, and its Gate IDs are
# unique; the registry file loads and is either the one before the fetch or the new one.
# The records editor's Save (gate-edit) and Go Live's clearing (go-live-clear) are killed
# too: after each the records file loads with every record and every change reported
# saved, or, once cleared, a backup holds every record and the edit log is kept whole.
# CRASH_SEED repeats a run's kill moments (as far as timing allows), CRASH_KILLS sets the
# number of gate appends (the fetches are a fifth of it), CRASH_KEEP keeps the folder.
KEEP_WORK=${CRASH_KEEP:-}
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"
# What a killed run leaves in the temporary folder goes with the test's folder.
mkdir "$WORK/tmp"
export TMPDIR="$WORK/tmp"
# A killed run reports no leaks, and the other tests check these commands for leaks:
# without the check at exit every run is shorter, and so is the test under the sanitizers.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
SEED=${CRASH_SEED:-$((($$ * 7919 + ${EPOCHREALTIME/./}) % 32768))}
RANDOM=$SEED
APPENDS=${CRASH_KILLS:-300}
FETCHES=$((APPENDS / 5))
FAIL_NOTE="seed $SEED"

now_us() { printf -v "$1" '%s' "${EPOCHREALTIME/./}"; }
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

# DELAY: a random moment within span microseconds and a tenth more, as seconds.
pick_delay() { # span-us
    local us=$(($1 * RANDOM / 32768 * 11 / 10))
    printf -v DELAY '%d.%06d' $((us / 1000000)) $((us % 1000000))
}

# Runs a command in the background with its output through a pipe and kills it DELAY
# after its start, or, with a mark, DELAY after it printed a line holding the mark. Sets
# OUT to what it printed, RC to its exit status and KILLED to whether the kill ended it.
mkfifo "$WORK/pipe"
run_and_kill() { # mark command...
    local mark=$1 line pid
    shift
    OUT=
    "$@" >"$WORK/pipe" 2>"$WORK/err" &
    pid=$!
    exec 3<"$WORK/pipe"
    if [ -n "$mark" ]; then
        while IFS= read -r line <&3; do
            OUT+="$line"$'\n'
            [[ "$line" == *"$mark"* ]] && break
        done
    fi
    sleep "$DELAY"
    kill -KILL "$pid" 2>/dev/null
    while IFS= read -r line <&3; do OUT+="$line"$'\n'; done
    exec 3<&-
    { wait "$pid"; } 2>/dev/null # without the shell's own "Killed" note
    RC=$?
    KILLED=$((RC == 128 + 9))
}

# SPAN: the median run of a command from its start, in microseconds; with a mark, TAIL:
# the median time from the line holding the mark to its end.
usual_run() { # mark command...
    local mark=$1 spans=() tails=() start marked end line
    shift
    for _ in 1 2 3 4 5; do
        now_us start
        marked=$start
        "$@" >"$WORK/pipe" 2>/dev/null &
        exec 3<"$WORK/pipe"
        while IFS= read -r line <&3; do [[ -n "$mark" && "$line" == *"$mark"* ]] && now_us marked; done
        exec 3<&-
        wait $!
        now_us end
        spans+=($((end - start)))
        tails+=($((end - marked)))
    done
    SPAN=$(median "${spans[@]}")
    TAIL=$(median "${tails[@]}")
}

# --- gate records: each append carries a booking of its own, so a reported Gate ID can be
# checked against the record it was given.
GATE="$WORK/Tollward.dat"
line() { printf '"05/03/2025 09:15","%s","Person %s","","","","Current","","","","25.00","Cash","","","JB",""' "$1" "$1"; }
: >"$WORK/reported"
"$TOOL" gate-append "$WORK/timing.dat" "$(line T0)" >/dev/null
usual_run "" "$TOOL" gate-append "$WORK/timing.dat" "$(line T1)"
kills=0
started=$EPOCHSECONDS
for ((i = 1; i <= APPENDS; i++)); do
    # The machine's load changes while the test runs: measure a usual run again now and then.
    ((i % 25)) || usual_run "" "$TOOL" gate-append "$WORK/timing.dat" "$(line T$i)"
    pick_delay "$SPAN"
    run_and_kill "" "$TOOL" gate-append "$GATE" "$(line "K$i")"
    if ((KILLED)); then
        kills=$((kills + 1))
    elif ((RC != 0)); then
        fail "append $i failed without a kill: $(cat "$WORK/err")"
    fi
    # A Gate ID on the screen is a reported one, also when the kill came as the program ended.
    if [[ "$OUT" =~ ^(A[0-9]{3,})$'\r\n'$ ]]; then
        echo "\"${BASH_REMATCH[1]}\",\"K$i\"" >>"$WORK/reported"
    elif ((RC == 0)); then
        fail "append $i ended well but printed no Gate ID: $OUT"
    fi
    [ -e "$GATE" ] || continue
    if ! "$TOOL" dump "$GATE" >"$WORK/dump" 2>"$WORK/err"; then
        fail "after append $i the gate records file does not load: $(cat "$WORK/err")"
        break
    fi
    sed 1d "$WORK/dump" | cut -d, -f1,3 | tr -d '\r' | sort >"$WORK/held"
    MISSING=$(sort "$WORK/reported" | comm -23 - "$WORK/held")
    [ -z "$MISSING" ] || { fail "after append $i reported records are missing: $MISSING"; break; }
    DOUBLE=$(cut -d, -f1 "$WORK/held" | uniq -d)
    [ -z "$DOUBLE" ] || { fail "after append $i Gate IDs are not unique: $DOUBLE"; break; }
done
reported=$(wc -l <"$WORK/reported")
held=$(sed 1d "$WORK/dump" | wc -l)
echo "gate-append: $APPENDS runs, $kills killed, $reported reported their Gate ID, $held records held" \
    "(a run $((SPAN / 1000)) ms, all $((EPOCHSECONDS - started)) s)"
((failures > 0 || (kills >= APPENDS / 3 && reported >= APPENDS / 10))) ||
    fail "the kill moments missed: $kills of $APPENDS runs killed, $reported reported"

# --- the registry file, fetched alternately from two data sets of different sizes. The
# fetch writes the file after its last status text: half the kills come in that time.
members() { # count first-number -> an Australian member list
    awk -v n="$1" -v first="$2" 'BEGIN {
        printf "\"Member Number\",\"Last Name\",\"First Name\",\"MRV Name\",\"Address 1\",\"Address 2\",\"Suburb\",\"City\",\"Postcode\",\"Occupation\",\"Telephone\",\"Mobile\",\"Email\",\"Group\",\"Print Vellarn\",\"Expiry Month\",\"Use Email\",\"Under 18\",\"Pay Via\",\"Transaction Date\",\"Transaction #\",\"Amount Due\",\"Date Paid\",\"Last Action\",\"Vellarn Notice\",\"Card Printed\",\"C27\",\"C28\",\"Indemnity Date\",\"State\",\"Sub Class\",\"Minor DOB\",\"Minor Parent Number\",\"Minor Parent Name\",\"Comment\"\r\n"
        for (i = 0; i < n; i++)
            printf "\"%d\",\"Surname%d\",\"Given\",\"Someone of Somewhere\",\"1 Example St\",\"\",\"Carlton\",\"Melbourne\",\"3053\",\"\",\"03 9000 0000\",\"0400 000 000\",\"m%d@example.org\",\"Samplebury\",\"True\",\"31/12/2026\",\"True\",\"False\",\"Card\",\"3/2/2025 10:15\",\"T%d\",\"$45.50\",\"3/2/2025\",\"Renewal\",\"Yes\",\"True\",\"x\",\"y\",\"1/2/2025\",\"VIC\",\"Standard\",\"\",\"\",\"\",\"\"\r\n", first + i, i, i, i
    }'
}
members 2000 100000 >"$WORK/au-large.txt"
members 1200 500000 >"$WORK/au-small.txt"
start_server --data "master=$WORK/au-large.txt" --data "masterTEST=$WORK/au-small.txt"
AU=$PORT
start_server --data "master=$DATA/registry/nz-master.txt" --data "masterTEST=$DATA/registry/nz-masterTEST.txt"
NZ=$PORT
printf '[MiscSettings]\r\nRegistryHostAU=127.0.0.1:%s\r\nRegistryHostNZ=127.0.0.1:%s\r\nRegistryCAFile=%s\r\n' \
    "$AU" "$NZ" "$DATA/registry-test.crt" >"$WORK/Fetch.INI"
REG="$WORK/MembersTollward.dat"
FETCH=("$TOOL" fetch "$WORK/Fetch.INI" --registry "$REG")
DONE="records (done!)"
fingerprint() { "$TOOL" dump "$REG" >"$WORK/registry.csv" 2>"$WORK/err" && md5sum <"$WORK/registry.csv" | cut -d' ' -f1; }

"${FETCH[@]}" TEST >/dev/null 2>&1 && TESTPRINT=$(fingerprint) || fail "a fetch of the test data set failed"
"${FETCH[@]}" >/dev/null 2>&1 && MASTERPRINT=$(fingerprint) || fail "a fetch of the live data set failed"
[ "$TESTPRINT" != "$MASTERPRINT" ] || fail "the two data sets give the same registry"
usual_run "$DONE" "${FETCH[@]}"
PREVIOUS=$MASTERPRINT
kills=0
writing=0
completed=0
started=$EPOCHSECONDS
for ((i = 1; i <= FETCHES && failures == 0; i++)); do
    if ((i % 10 == 0)); then
        usual_run "$DONE" "${FETCH[@]}"
        PREVIOUS=$MASTERPRINT
    fi
    if ((i % 2)); then WANT=(TEST) NEW=$TESTPRINT; else WANT=() NEW=$MASTERPRINT; fi
    if ((RANDOM % 2)); then
        pick_delay "$SPAN"
        run_and_kill "" "${FETCH[@]}" "${WANT[@]}"
    else
        pick_delay "$TAIL"
        run_and_kill "$DONE" "${FETCH[@]}" "${WANT[@]}"
        writing=$((writing + KILLED))
    fi
    if ((KILLED)); then kills=$((kills + 1)); elif ((RC != 0)); then
        fail "fetch $i failed without a kill: $(cat "$WORK/err")"
    fi
    if ! NOW=$(fingerprint); then
        fail "after fetch $i the registry file does not load: $(cat "$WORK/err")"
    elif ((!KILLED)); then
        completed=$((completed + 1))
        [ "$NOW" == "$NEW" ] || fail "fetch $i completed but the registry file is not the new one"
    elif [ "$NOW" != "$PREVIOUS" ] && [ "$NOW" != "$NEW" ]; then
        fail "after fetch $i the registry file is neither the previous nor the new one"
    fi
    PREVIOUS=$NOW
done
echo "fetch: $FETCHES runs, $kills killed ($writing after the last status text), $completed completed" \
    "(a run $((SPAN / 1000)) ms, its last $((TAIL / 1000)) ms after the status, all $((EPOCHSECONDS - started)) s)"
((failures > 0 || (kills >= FETCHES / 3 && writing >= FETCHES / 10 && completed >= 1))) ||
    fail "the kill moments missed: $kills of $FETCHES fetches killed, $writing while writing"
# Whatever the kills left behind, the next fetch works.
"${FETCH[@]}" TEST >/dev/null 2>"$WORK/err" && [ "$(fingerprint)" == "$TESTPRINT" ] ||
    fail "a fetch after the kills failed: $(cat "$WORK/err")"
echo "left behind by the kills: $(find "$WORK" -maxdepth 1 -name '*.dat.*' | wc -l) temporary files of a write" \
    "cut off just before its rename, $(find "$WORK/tmp" -mindepth 1 -maxdepth 1 | wc -l) temporary folders"

# --- the records editor's Save: each run changes the notes of one of 20 records and reports
# "saved". A record's notes are then its last reported value or that of a later killed run.
EDIT="$WORK/edit/Tollward.dat"
mkdir "$WORK/edit"
for ((r = 1; r <= 20; r++)); do "$TOOL" gate-append "$EDIT" "$(line "E$r")" >/dev/null; done
IDS=$("$TOOL" dump "$EDIT" | sed 1d | cut -d, -f1 | tr -d '\r"' | sort)
declare -A allowed
for id in $IDS; do allowed[$id]="||"; done
EDITS=$((APPENDS / 5))
mkdir "$WORK/timing-edit" && cp "$EDIT" "$WORK/timing-edit/"
usual_run "" "$TOOL" gate-edit "$WORK/timing-edit/Tollward.dat" A001 GateNotes T --event Feast
kills=0
saved=0
started=$EPOCHSECONDS
for ((i = 1; i <= EDITS && failures == 0; i++)); do
    id=$(printf 'A%03d' $((RANDOM % 20 + 1)))
    # The machine's load changes while the test runs: measure a usual run again now and then.
    ((i % 10)) || usual_run "" "$TOOL" gate-edit "$WORK/timing-edit/Tollward.dat" A001 GateNotes "T$i" --event Feast
    pick_delay "$SPAN"
    run_and_kill "" "$TOOL" gate-edit "$EDIT" "$id" GateNotes "N$i" --event Feast --person JB
    if [[ "$OUT" == "saved $id"$'\r\n' ]]; then
        saved=$((saved + 1))
        allowed[$id]="|N$i|"
    elif ((KILLED)); then
        kills=$((kills + 1))
        allowed[$id]+="N$i|"
    else
        fail "edit $i failed without a kill: $(cat "$WORK/err")"
    fi
    if ! "$TOOL" dump "$EDIT" >"$WORK/dump" 2>"$WORK/err"; then
        fail "after edit $i the gate records file does not load: $(cat "$WORK/err")"
        break
    fi
    # Each record as its Gate ID and notes, the first and last values.
    awk -F'","' 'NR > 1 { gsub(/^"|"\r?$/, ""); print $1, $NF }' "$WORK/dump" | sort >"$WORK/notes"
    HELD=$(cut -d' ' -f1 "$WORK/notes")
    [ "$HELD" == "$IDS" ] || { fail "after edit $i the records are not the 20 there were"; break; }
    while read -r rid notes; do
        [[ "${allowed[$rid]}" == *"|$notes|"* ]] ||
            fail "after edit $i record $rid holds notes '$notes', not one of '${allowed[$rid]}'"
    done <"$WORK/notes"
done
echo "gate-edit: $EDITS runs, $kills killed, $saved reported saved (a run $((SPAN / 1000)) ms," \
    "all $((EPOCHSECONDS - started)) s)"
((failures > 0 || (kills >= EDITS / 4 && saved >= 1))) ||
    fail "the kill moments missed: $kills of $EDITS edits killed, $saved saved"

# --- Go Live's clearing of 20 records with an edit log: killed, the records file holds all 20,
# or it is empty and a backup holds them all; the log is in its place or beside the backups.
PREPARED="$WORK/prepared"
mkdir "$PREPARED"
cp "$EDIT" "$PREPARED/"
"$TOOL" gate-edit "$PREPARED/Tollward.dat" A001 GateNotes "before Go Live" >/dev/null
rm -rf "$PREPARED/Backups"
"$TOOL" dump "$PREPARED/Tollward.dat" >"$WORK/records.csv"
LOGPRINT=$(md5sum <"$PREPARED/TollwardEdits.csv" | cut -d' ' -f1)
CLEARS=$((APPENDS / 5))
rm -rf "$WORK/clear" && cp -r "$PREPARED" "$WORK/clear"
usual_run "" "$TOOL" go-live-clear "$WORK/clear/Tollward.dat" --event Feast
kills=0
cleared=0
started=$EPOCHSECONDS
for ((i = 1; i <= CLEARS && failures == 0; i++)); do
    if ((i % 10 == 0)); then
        rm -rf "$WORK/clear" && cp -r "$PREPARED" "$WORK/clear"
        usual_run "" "$TOOL" go-live-clear "$WORK/clear/Tollward.dat" --event Feast
    fi
    rm -rf "$WORK/clear" && cp -r "$PREPARED" "$WORK/clear"
    pick_delay "$SPAN"
    run_and_kill "" "$TOOL" go-live-clear "$WORK/clear/Tollward.dat" --event Feast --person JB
    done_reported=0
    [[ "$OUT" == *"- DONE"* ]] && done_reported=1
    if ((KILLED)); then kills=$((kills + 1)); elif ((RC != 0)); then
        fail "clearing $i failed without a kill: $(cat "$WORK/err")"
    fi
    if ! "$TOOL" dump "$WORK/clear/Tollward.dat" >"$WORK/dump" 2>"$WORK/err"; then
        fail "after clearing $i the gate records file does not load: $(cat "$WORK/err")"
        break
    fi
    if cmp -s "$WORK/dump" "$WORK/records.csv"; then
        ((done_reported)) && fail "clearing $i reported DONE but the records are still there"
    elif [ "$(sed 1d "$WORK/dump" | wc -l)" -eq 0 ]; then
        cleared=$((cleared + 1))
        held=0
        for backup in "$WORK/clear/Backups/"*.Tollward*.dat; do
            [ -e "$backup" ] && "$TOOL" dump "$backup" 2>/dev/null | cmp -s - "$WORK/records.csv" && held=1
        done
        ((held)) || fail "after clearing $i no backup holds the 20 records"
    else
        fail "after clearing $i the records file holds neither all records nor none"
    fi
    kept=0
    for log in "$WORK/clear/TollwardEdits.csv" "$WORK/clear/Backups/"*.TollwardEdits*.csv; do
        [ -e "$log" ] && [ "$(md5sum <"$log" | cut -d' ' -f1)" == "$LOGPRINT" ] && kept=1
    done
    ((kept)) || fail "after clearing $i the edit log is lost"
done
echo "go-live-clear: $CLEARS runs, $kills killed, $cleared cleared (a run $((SPAN / 1000)) ms," \
    "all $((EPOCHSECONDS - started)) s)"
((failures > 0 || (kills >= CLEARS / 4 && cleared >= 1))) ||
    fail "the kill moments missed: $kills of $CLEARS clearings killed, $cleared cleared"

[ "$failures" -eq 0 ]
