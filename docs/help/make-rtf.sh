#!/usr/bin/env bash
# Turns the help's Markdown source into the RTF document that F1 opens and the install
# puts beside the program: ./run help. The RTF is committed, so building never needs pandoc.
# The RTF carries a hash of its sources; a test compares it with the sources as committed.
set -euo pipefail
export LC_ALL=C # the same file order as the test's
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$(cd "$here/../../src/app" && pwd)/Tollward.rtf}
cd "$here"
hash=$(cat Tollward.md images/*.png | sha256sum | cut -d' ' -f1)
# Straight quotes, so the headings read the same in the RTF as in the source.
pandoc --from markdown-smart --to rtf --standalone --template Tollward.rtf.template \
    --resource-path "$here" -V "source-hash=$hash" \
    --output "$out" Tollward.md
echo "Wrote $out"
