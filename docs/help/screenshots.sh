#!/usr/bin/env bash
# Takes the help document's screenshots from the demo event: run it under a display, e.g.
#   xvfb-run -a -s "-screen 0 1920x1080x24" docs/help/screenshots.sh build
# It starts demo/run-demo.sh, works the window with xdotool as gate staff would with the
# keyboard, and writes docs/help/images/*.png (each cropped to the Tollward window or the
# dialog it shows). The pictures replace the old ones only when every one was taken.
# Needs: xdotool, imagemagick. The pictures are committed; the help builds without this.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: screenshots.sh <build dir>}" && pwd)
images="$here/images"
mkdir -p "$images"
log=$(mktemp)
shots=$(mktemp -d)

"$root/demo/run-demo.sh" "$build" >"$log" 2>&1 &
demo=$!
wid=$(xdotool search --sync --name '^Tollward ' | head -1)
pid=$(xdotool getwindowpid "$wid")
finish() { kill "$pid" 2>/dev/null || true; wait "$demo" 2>/dev/null || true; rm -rf "$log" "$shots"; }
trap finish EXIT

windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
# Answers every message box with its default button until the title shows the bookings.
for _ in $(seq 120); do
    case "$(xdotool getwindowname "$wid")" in *' bookings)') break ;; esac
    if [ "$(windows)" -gt 1 ]; then xdotool key Return; fi
    sleep 0.5
done
sleep 1

# Wide enough that the registry line at the top and the line beside Save show whole: both are
# cut where the window is narrower. Back to the usual size for the Setup page further down.
xdotool windowmove "$wid" 0 0
xdotool windowsize "$wid" 1800 701
sleep 1
xdotool windowfocus --sync "$wid"
key() { xdotool key --delay 80 "$@"; sleep 0.6; }
type() { xdotool type --delay 60 "$1"; sleep 0.8; }
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.8; }
shot() { sleep 0.5; import -window "$wid" "$shots/$1.png"; }
# The dialogs and message boxes (titled "Tollward") of the program, each taken alone.
dialog() { xdotool search --sync --all --onlyvisible --pid "$pid" --name "^$1\$" | head -1; }
dialogShot() { sleep 0.5; import -window "$1" "$shots/$2.png"; }
dialogClick() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.6; }
# Answers a message box with y (Yes), n (No) or Return (its default button: No for a question).
answer() {
    local box
    box=$(dialog Tollward)
    xdotool windowfocus --sync "$box"
    key "$1"
    xdotool windowfocus --sync "$wid"
}

# The gate person first, then back to the filter box (Tab order: filter, hide box, gate person).
key Tab Tab
type 'JB'
key shift+Tab shift+Tab

# A person: part of the name in the filter, Enter picks the first booking it shows. A current
# member whose indemnity has run out: its line heads the work area.
type 'Bramwick'
key Return
shot signin-person
# Its tasks done with the mouse: the indemnity (its line goes), identification, payment, the
# two reminders.
click 1485 227
answer y
click 528 283
click 528 337
click 660 368
click 770 387
shot signin-ready
key ctrl+s
# Waiting for the next person, the line beside Save says what went in.
shot signin-idle
# The same booking again: the already-signed-in panel.
type 'Bramwick'
key Return
shot signin-signed-in
key Escape

# A member whose membership has lapsed: the membership buttons are to do.
type 'piet.ashbrook'
key Return
shot signin-lapsed
key Escape

# A walk-up on a day trip: name, e-mail, the adult price, Saturday and Sunday. The dialog
# starts with today chosen when today is one of the event's days (F, Sa, Su, M): a click
# takes a day away as it adds one, so only the days that are not yet right are clicked.
key alt+c
walkup=$(dialog 'Casual/Walkup')
type 'Morgan Ashdale'
key Tab
type 'morgan.ashdale@example.net'
dialogClick "$walkup" 50 161
weekday=$(date +%u)
[ "$weekday" = 5 ] && dialogClick "$walkup" 345 161 # Friday off
[ "$weekday" = 6 ] || dialogClick "$walkup" 345 175 # Saturday on
[ "$weekday" = 7 ] || dialogClick "$walkup" 345 189 # Sunday on
[ "$weekday" = 1 ] && dialogClick "$walkup" 345 203 # Monday off
dialogShot "$walkup" walkup
key Return
# The walk-up shows an affiliated society's card: no event membership, but an indemnity.
xdotool windowfocus --sync "$wid"
key alt+a
affiliate=$(dialog 'Affiliate info')
dialogClick "$affiliate" 60 40
key Tab
type '40217'
dialogShot "$affiliate" affiliate
key Return
xdotool windowfocus --sync "$wid"
click 1485 227
answer y
click 528 283
click 528 337
key ctrl+s
# A lapsed member signs in as an event member, pays the fee by EFTPOS and gets the meal ticket.
type 'piet.ashbrook'
key Return
key alt+e
answer y
click 528 283
click 950 337
click 640 368
key ctrl+s

# Ctrl and Shift together show the Setup tab; Ctrl+Tab opens it. The usual window size from
# here on: the Setup page has nothing that needs more room.
xdotool windowsize "$wid" 1296 701
sleep 1
key ctrl+shift
key ctrl+Tab
shot setup

# The records editor, made lower, a gate note typed into the third record (in name order).
click 87 219
editor=$(dialog 'Edit Tollward records')
xdotool windowsize "$editor" 1216 300
sleep 0.5
dialogClick "$editor" 577 101
type 'Pays the rest of the camping fee on Saturday'
key Return
dialogShot "$editor" editor
dialogClick "$editor" 45 282 # Save
xdotool windowfocus --sync "$wid"

# A second gate computer's records; one booking was signed in at both.
other="$build/demo-event/Gate B"
mkdir -p "$other"
signInB() { # time, then the record's values after the date
    "$build/src/tollward-data" gate-append "$other/Tollward.dat" "\"$1\",$2" --prefix B >/dev/null
}
signInB "$(date -d '-20 min' '+%d/%m/%Y %H:%M')" '"4838","Alys Wexford","","family.wexford@example.com","",'\
'"Event","5.00","Day Trip Youth","Youth (16-17)","5.00","Cash","Card or other ID","","KM",""'
signInB "$(date '+%d/%m/%Y %H:%M')" '"4532","Zane Bramwick","","zane.bramwick@example.net","47569",'\
'"Current","","Guest","Adult (18+)","15.00","EFTPOS","Card or other ID","","KM",""'
# Combined: the file chosen, the report answered, the records shown read only.
click 209 219
files=$(dialog 'Gate records files of the other gate computers')
xdotool windowfocus --sync "$files"
type 'Gate B/Tollward.dat'
key Return
answer Return
combined=$(dialog 'Combined Tollward records [(]read only[)]')
xdotool windowsize "$combined" 1216 300
dialogShot "$combined" combined
xdotool windowfocus --sync "$combined"
key Escape
xdotool windowfocus --sync "$wid"

# Go Live with every step: the dialog, then its questions, the fetch and the summary.
click 433 219
golive=$(dialog 'Go Live!')
dialogShot "$golive" golive
xdotool windowfocus --sync "$golive"
key Return
answer y      # clear the sign-in records
answer Return # the CSV files closed
dialogShot "$(dialog Tollward)" golive-summary
answer Return
key ctrl+Tab

# The registry grid, taller and wider: the splitters dragged, a lapsed member chosen.
xdotool mousemove --window "$wid" 649 244 mousedown 1 mousemove --window "$wid" 649 470 mouseup 1
sleep 0.5
xdotool mousemove --window "$wid" 806 150 mousedown 1 mousemove --window "$wid" 560 150 mouseup 1
sleep 0.5
type 'piet.ashbrook'
key Return
shot signin-registry

# The registry panel alone.
convert "$shots/signin-registry.png" -crop 736x395+560+70 +repage "$shots/registry-grid.png"
rm "$shots/signin-registry.png"
# Screenshots hold few colours: an 8-bit palette keeps them sharp and the help small. Without
# the time stamps, a picture taken again of the same screen is the same file.
for picture in "$shots"/*.png; do
    convert "$picture" -colors 255 -define png:exclude-chunks=date,time "PNG8:$images/$(basename "$picture")"
done
