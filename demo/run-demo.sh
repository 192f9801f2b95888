#!/usr/bin/env bash
# Starts Tollward on the demo event: ./run demo, or demo/run-demo.sh <build dir>.
# The event is made afresh in <build dir>/demo-event, so the demo can write its gate
# records, backups and settings there without touching the repository. Its bookings and
# the registry the fake servers serve are generated for today, so memberships run out
# and renew relative to the day the demo runs (the files in demo/ are made for a fixed day).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run-demo.sh <build dir>}" && pwd)
program="$build/src/Tollward"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): run it on a desktop, or under xvfb-run -a." >&2
    exit 1
fi
if [ ! -x "$program" ]; then
    echo "$program is not built." >&2
    exit 1
fi

event="$build/demo-event"
rm -rf "$event"
mkdir -p "$event"
cp "$here/Demo.INI" "$here/Midwinter Feast 2026.rtf" "$event/"
today=$(date +%F)
python3 "$here/make-bookings.py" --today "$today" --out "$event" >/dev/null
python3 "$here/make-registry.py" --today "$today" --out "$event"

# The group file lives beside the program, as the registry file does; an existing
# one (or a registry file fetched earlier) is left alone.
if [ ! -e "$build/src/groups.csv" ]; then
    cp "$here/groups.csv" "$build/src/groups.csv"
fi

# The registry servers: the fake one from the tests, once per country, serving the demo
# members over HTTPS on 127.0.0.1 with the test certificate. The settings point at them.
server="$build/tests/support/server/tollward-registry-server"
if [ ! -x "$server" ]; then
    echo "$server is not built." >&2
    exit 1
fi
data="$here/../tests/data"
user=demo
password=demo-gate
rotated='uv24-xr9v' # the password as the settings file keeps it (rotated by 17)
pids=()
stop_servers() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done; }
trap stop_servers EXIT
start_server() { # country -> port on stdout
    local out="$event/registry-$1.port"
    "$server" --cert "$data/registry-test.crt" --key "$data/registry-test.key" --user "$user" --password "$password" \
        --data "master=$event/registry/$1-master.txt" --data "masterTEST=$event/registry/$1-masterTEST.txt" \
        >"$out" 2>"$event/registry-$1.log" &
    pids+=($!)
    for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.1; done
    [ -s "$out" ] || { echo "The $1 registry server did not start." >&2; exit 1; }
}
start_server au
start_server nz
{
    printf '\r\n[MiscSettings]\r\n'
    printf 'RegistryHostAU=127.0.0.1:%s\r\n' "$(head -1 "$event/registry-au.port")"
    printf 'RegistryHostNZ=127.0.0.1:%s\r\n' "$(head -1 "$event/registry-nz.port")"
    printf 'RegistryCAFile=%s\r\n' "$data/registry-test.crt"
    printf 'FetchUser=%s\r\nFetchPwd=%s\r\n' "$user" "$rotated"
} >>"$event/Demo.INI"

# FETCH: the first start fills the registry from the servers; they stop when the window closes.
"$program" "$event/Demo.INI" FETCH
