#!/usr/bin/env bash
# Peak memory of `tollward-data registry-import au` on 100,000 Australian registry lines
# (the demo registry's members, renumbered), as a multiple of the file's size. Prints
#   MEMORY registry-import lines=100000 input_bytes=<n> peak_rss_bytes=<n> ratio=<peak/input>
# Usage: bench/registry-import-memory.sh [BUILD_DIR]   (default build/; needs GNU time,
# Debian package "time")
set -euo pipefail
cd "$(dirname "$0")/.."
TOOL="${1:-build}/src/tollward-data"
[ -x "$TOOL" ] || { echo "No $TOOL: build first (./run test)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "Needs /usr/bin/time: apt-get install time" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

LINES=100000
awk -v lines="$LINES" 'NR == 1 { print; next } { member[n++] = $0 }
    END { for (i = 0; i < lines; i++) { l = member[i % n]; sub(/^"[0-9]+"/, "\"" (100000 + i) "\"", l); print l } }' \
    demo/registry/au-master.txt >"$WORK/au.txt"
/usr/bin/time -f %M -o "$WORK/rss" "$TOOL" registry-import au "$WORK/au.txt" >/dev/null
input=$(stat -c %s "$WORK/au.txt")
peak=$(( $(tail -1 "$WORK/rss") * 1024 ))
echo "MEMORY registry-import lines=$LINES input_bytes=$input peak_rss_bytes=$peak ratio=$(awk -v p="$peak" -v i="$input" 'BEGIN { printf "%.2f", p / i }')"
