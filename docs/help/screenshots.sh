#!/usr/bin/env bash
# Takes the help document's screenshots from the demo event: run it under a display, e.g.
#   xvfb-run -a -s "-screen 0 1920x1080x24" docs/help/screenshots.sh build
# It starts demo/run-demo.sh, works the window with xdotool as gate staff would with the
# keyboard, and writes docs/help/images/*.png (each cropped to the Tollward window).
# Needs: xdotool, imagemagick. The pictures are committed; the help builds without this.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: screenshots.sh <build dir>}" && pwd)
images="$here/images"
mkdir -p "$images"
log=$(mktemp)

"$root/demo/run-demo.sh" "$build" >"$log" 2>&1 &
demo=$!
wid=$(xdotool search --sync --name '^Tollward ' | head -1)
pid=$(xdotool getwindowpid "$wid")
finish() { kill "$pid" 2>/dev/null || true; wait "$demo" 2>/dev/null || true; rm -f "$log"; }
trap finish EXIT

windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
# Answers every message box with its default button until the title shows the bookings.
for _ in $(seq 120); do
    case "$(xdotool getwindowname "$wid")" in *' bookings)') break ;; esac
    if [ "$(windows)" -gt 1 ]; then xdotool key Return; fi
    sleep 0.5
done
sleep 1

xdotool windowfocus --sync "$wid"
key() { xdotool key --delay 80 "$@"; sleep 0.6; }
type() { xdotool type --delay 60 "$1"; sleep 0.8; }
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.8; }
shot() { sleep 0.5; import -window "$wid" "$images/$1.png"; }

# The gate person first, then back to the filter box (Tab order: filter, hide box, gate person).
key Tab Tab
type 'JB'
key shift+Tab shift+Tab
shot signin-idle

# A person: part of the name in the filter, Enter picks the first booking it shows.
type 'Bramwick'
key Return
shot signin-person
# Its tasks done with the mouse: identification, payment, the two reminders.
click 528 283
click 528 337
click 660 368
click 770 387
shot signin-ready
key ctrl+s
# The same booking again: the already-signed-in panel.
type 'Bramwick'
key Return
shot signin-signed-in
key Escape

# A member whose membership has lapsed: the membership buttons are to do.
type 'Edith Dunworth'
key Return
shot signin-lapsed
key Escape

# Ctrl and Shift together show the Setup tab; Ctrl+Tab opens it.
key ctrl+shift
key ctrl+Tab
shot setup
key ctrl+Tab

# The registry grid, taller and wider: the splitters dragged, a lapsed member chosen.
xdotool mousemove --window "$wid" 649 244 mousedown 1 mousemove --window "$wid" 649 470 mouseup 1
sleep 0.5
xdotool mousemove --window "$wid" 806 150 mousedown 1 mousemove --window "$wid" 560 150 mouseup 1
sleep 0.5
type 'Edith Dunworth'
key Return
shot signin-registry

# The registry panel alone.
convert "$images/signin-registry.png" -crop 736x395+560+70 +repage "$images/registry-grid.png"
rm "$images/signin-registry.png"
# Screenshots hold few colours: an 8-bit palette keeps them sharp and the help small.
for picture in "$images"/*.png; do
    convert "$picture" -colors 255 "PNG8:$picture"
done
