#!/usr/bin/env bash
# Two gates of the demo event side by side: ./run demo gates, or demo/run-demo-gates.sh <build dir>.
# Each gate is laid out as a laptop of its own under <build dir>/demo-gates/A and .../B: a
# copy of the program (so each keeps its own registry file beside it), an event folder made
# from the demo data (prefix A or B), and a shared gates folder. Two file-sync engine
# instances on 127.0.0.1 keep the two shared folders in sync, as the laptops' would over
# the gate's network. Sign someone in at A and watch the booking turn signed in at B.
# Closing both windows (or Ctrl+C here) stops the engines and the registry servers.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run-demo-gates.sh <build dir>}" && pwd)
program="$build/src/Tollward"
pair="$here/../tests/sync/syncthing-pair.py"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): run it on a desktop, or under xvfb-run -a." >&2
    exit 1
fi
if [ ! -x "$program" ]; then
    echo "$program is not built." >&2
    exit 1
fi
if ! command -v syncthing >/dev/null; then
    echo "syncthing is not installed (Debian's package syncthing; ./run installs it)." >&2
    exit 1
fi
server="$build/tests/support/server/tollward-registry-server"
if [ ! -x "$server" ]; then
    echo "$server is not built." >&2
    exit 1
fi

root="$build/demo-gates"
# Engines left behind by an earlier gates demo that was killed are stopped first.
if [ -f "$root/engines/pair.json" ] && ! python3 "$pair" stop "$root/engines"; then
    echo "The engines of an earlier gates demo in $root could not be stopped." >&2
    exit 1
fi
rm -rf "$root"
mkdir -p "$root"
today=$(date +%F)

pids=()
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    python3 "$pair" stop "$root/engines" || true
}
trap stop_all EXIT
trap 'exit 130' INT TERM

# Gate A's registry files are the ones served; B's event folder has the same bookings.
for side in A B; do
    gate="$root/$side"
    mkdir -p "$gate/program" "$gate/event" "$gate/shared"
    cp "$program" "$gate/program/Tollward"
    [ -f "$build/src/Tollward.rtf" ] && cp "$build/src/Tollward.rtf" "$gate/program/"
    cp "$here/groups.csv" "$gate/program/groups.csv"
    cp "$here/Demo.INI" "$here/Midwinter Feast 2026.rtf" "$gate/event/"
    python3 "$here/make-bookings.py" --today "$today" --out "$gate/event" >/dev/null
done
python3 "$here/make-registry.py" --today "$today" --out "$root/A/event"

data="$here/../tests/data"
user=demo
password=demo-gate
rotated='uv24-xr9v' # the password as the settings file keeps it (rotated by 17)
start_server() { # country -> port file
    local out="$root/registry-$1.port"
    "$server" --cert "$data/registry-test.crt" --key "$data/registry-test.key" --user "$user" --password "$password" \
        --data "master=$root/A/event/registry/$1-master.txt" --data "masterTEST=$root/A/event/registry/$1-masterTEST.txt" \
        >"$out" 2>"$root/registry-$1.log" &
    pids+=($!)
    for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.1; done
    [ -s "$out" ] || { echo "The $1 registry server did not start." >&2; exit 1; }
}
start_server au
start_server nz

# Prefix A is entry 0 of the Setup page's list, B entry 1; the windows side by side.
index=0
for side in A B; do
    ini="$root/$side/event/Demo.INI"
    left=$((index * 960))
    sed -i "s/^UniqueSignInIDPrefix=.*/UniqueSignInIDPrefix=$index\nWindowPos=30,$left,x,960/" "$ini"
    {
        printf '\r\n[MiscSettings]\r\n'
        printf 'RegistryHostAU=127.0.0.1:%s\r\n' "$(head -1 "$root/registry-au.port")"
        printf 'RegistryHostNZ=127.0.0.1:%s\r\n' "$(head -1 "$root/registry-nz.port")"
        printf 'RegistryCAFile=%s\r\n' "$data/registry-test.crt"
        printf 'FetchUser=%s\r\nFetchPwd=%s\r\n' "$user" "$rotated"
        printf 'SharedGatesFolder=%s\r\n' "$root/$side/shared"
    } >>"$ini"
    index=$((index + 1))
done

echo "Starting the two sync engines (127.0.0.1 only)..."
if ! python3 "$pair" start "$root/engines" "$root/A/shared" "$root/B/shared" >"$root/engines.txt"; then
    echo "The sync engines did not start; see above." >&2
    exit 1
fi
echo "Gate A: $root/A/event/Demo.INI, shared folder $root/A/shared"
echo "Gate B: $root/B/event/Demo.INI, shared folder $root/B/shared"

# FETCH: each gate's first start fills its own registry from the servers.
windows=()
for side in A B; do
    "$root/$side/program/Tollward" "$root/$side/event/Demo.INI" FETCH &
    windows+=($!)
    pids+=($!)
done
status=0
for pid in "${windows[@]}"; do wait "$pid" || status=$?; done
exit $status
