#!/usr/bin/env bash
# Renders the icon's PNG sizes from icons/tollward.svg into icons/, where they are committed so
# the build needs no SVG renderer. Run again after changing the SVG (needs librsvg2-bin).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" "$here/icons/tollward.svg" -o "$here/icons/tollward-$size.png"
done
