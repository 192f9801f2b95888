# The command-line scripts' shared set-up, sourced (not itself a test):
#     source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"
# with the script's arguments, <tollward-data> <tests/data>. It sets TOOL, DATA, SERVER and
# WORK (a temporary folder, removed at exit with every server started into PIDS; kept and
# named when KEEP_WORK is set), and gives the checks below. A script ends with finish.
set -u
TOOL=$(realpath "$1")
DATA=$(cd "$2" && pwd)
SERVER="$(dirname "$TOOL")/../tests/support/server/tollward-registry-server"
WORK=$(mktemp -d)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    if [ -n "${KEEP_WORK:-}" ]; then echo "kept $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

failures=0
passes=0
# SHOW_BYTES=1: a failed check shows both texts as od -c does (for CR and other control
# characters); FAIL_NOTE is put after "FAIL" (a crash run's seed).
SHOW_BYTES=${SHOW_BYTES:-}
FAIL_NOTE=${FAIL_NOTE:-}

pass() { passes=$((passes + 1)); }
fail() { # what failed
    failures=$((failures + 1))
    echo "FAIL${FAIL_NOTE:+ ($FAIL_NOTE)}: $*"
}

shown() { if [ -n "$SHOW_BYTES" ]; then printf '%s' "$1" | od -c | head -20; else printf '%s' "$1"; fi; }

check() { # name expected actual
    if [ "$2" == "$3" ]; then
        pass
    else
        fail "$1"
        echo "  expected: $(shown "$2")"
        echo "  actual:   $(shown "$3")"
    fi
}

contains() { # name needle haystack
    if [[ "$3" == *"$2"* ]]; then
        pass
    else
        fail "$1"
        echo "  missing: $2"
        echo "  in: $3"
    fi
}

check_status() { # name, then the command's exit status
    if [ "$2" -eq 0 ]; then pass; else fail "$1"; fi
}

# Two files, byte for byte (the CSV a command printed against the one expected).
check_file() { # name actual-file expected-file
    if cmp -s "$2" "$3"; then
        pass
    else
        fail "$1"
        diff <(od -c "$3") <(od -c "$2") | head -20
    fi
}

# The failure convention: exit 1, nothing on stdout, stderr holding the pattern.
check_failure() { # name pattern command...
    local name=$1 pattern=$2
    shift 2
    "$@" >"$WORK/out" 2>"$WORK/err"
    local rc=$? before=$failures
    [ $rc -eq 1 ] || fail "$name: exit code $rc"
    [ -s "$WORK/out" ] && fail "$name: stdout not empty"
    grep -qF -- "$pattern" "$WORK/err" || { fail "$name: stderr lacks '$pattern'"; cat "$WORK/err"; }
    [ "$failures" -eq "$before" ] && pass
    return 0
}

# Output with its CR LF kept as text, so the comparison sees them.
run() { "$TOOL" "$@" | sed 's/\r$/<CR>/'; }

# Starts the fake registry server on 127.0.0.1; sets PORT and LAST_PID. Arguments go to the server.
start_server() {
    local out="$WORK/server${#PIDS[@]}"
    "$SERVER" --cert "$DATA/registry-test.crt" --key "$DATA/registry-test.key" "$@" >"$out" 2>/dev/null &
    LAST_PID=$!
    PIDS+=("$LAST_PID")
    for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.1; done
    PORT=$(head -1 "$out")
}

finish() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ]
}
