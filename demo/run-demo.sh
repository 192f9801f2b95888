#!/usr/bin/env bash
# Starts Tollward on the demo event: ./run demo, or demo/run-demo.sh <build dir>.
# The event is copied afresh into <build dir>/demo-event, so the demo can write its
# gate records, backups and settings there without touching the repository.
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
cp "$here/Demo.INI" "$here/bookings.csv" "$here/Midwinter Feast 2026.rtf" "$event/"

# The group file lives beside the program, as the registry file does; an existing
# one (or a registry file fetched earlier) is left alone.
if [ ! -e "$build/src/groups.csv" ]; then
    cp "$here/groups.csv" "$build/src/groups.csv"
fi

exec "$program" "$event/Demo.INI"
