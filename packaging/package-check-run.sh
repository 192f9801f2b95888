#!/usr/bin/env bash
# The part of packaging/package-check.sh that runs inside the fresh Debian 12, as the user gate:
#   installed  the package alone: tollward-data, the folders it names, Tollward started offscreen
#   window     the demo event in a real window under Xvfb, its registry fetched from the test
#              servers in /opt/check; the screen is left in /tmp/fb/Xvfb_screen0 (XWD)
set -euo pipefail
check=/opt/check
user_folder="$HOME/.local/share/tollward"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
say() { echo "-- $*"; }

# The value of one row of tollward-data paths.
path_of() {
    local line
    line=$(tollward-data paths | grep -a "^\"$1\",") || fail "tollward-data paths prints no \"$1\""
    line=${line%$'\r'}
    line=${line#\"$1\",\"}
    printf '%s' "${line%\"}"
}

# Waits for a file that the program writes, up to the seconds given.
wait_for() { # file seconds
    for _ in $(seq $(($2 * 10))); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

installed() {
    say "tollward-data --help"
    tollward-data --help | tee /tmp/help.txt
    grep -q '^Usage: tollward-data' /tmp/help.txt || fail "tollward-data --help prints no usage"

    say "tollward-data paths"
    tollward-data paths
    [ "$(path_of 'Program folder')" = "$user_folder/" ] || fail "the program folder is not $user_folder/"
    [ "$(path_of 'Registry file')" = "$user_folder/MembersTollward.dat" ] || fail "the registry file is elsewhere"
    [ "$(path_of 'Help document')" = /usr/share/tollward/Tollward.rtf ] || fail "the help is looked for elsewhere"
    [ -f /usr/share/tollward/Tollward.rtf ] || fail "the help document is not installed"

    # No settings file, no registry: the first start of a fresh installation. The registry's
    # "does not exist" box stays open (offscreen, nobody answers it); SIGTERM closes the window
    # as its close button would, and the settings file is written.
    say "Tollward, offscreen, first start"
    rm -rf "$user_folder"
    QT_QPA_PLATFORM=offscreen Tollward >/tmp/offscreen.log 2>&1 &
    local pid=$!
    # The Backups folder comes with the start-up sequence's first step.
    for _ in $(seq 200); do
        [ -d "$user_folder/Backups" ] && break
        sleep 0.1
    done
    [ -d "$user_folder/Backups" ] || { cat /tmp/offscreen.log; fail "Tollward did not start"; }
    sleep 2
    kill -TERM "$pid"
    local status=0
    wait "$pid" || status=$?
    cat /tmp/offscreen.log
    [ "$status" = 0 ] || fail "Tollward ended with status $status"
    [ -f "$user_folder/Tollward.INI" ] || fail "no settings file written to $user_folder"
    [ -f "$user_folder/MembersTollward.xml" ] || fail "no empty registry made in $user_folder"
    [ "$(stat -c %a "$user_folder")" = 700 ] || fail "$user_folder is not the user's alone"
    ls -la "$user_folder"
    rm -rf "$user_folder"
    echo "installed: all good"
}

window() {
    local event="$HOME/event"
    rm -rf "$event" "$user_folder"
    mkdir -p "$event" "$user_folder"
    cp "$check/Demo.INI" "$check/bookings.csv" "$check/Midwinter Feast 2026.rtf" "$event/"
    cp "$check/groups.csv" "$user_folder/"

    # The demo's two registry servers, as demo/run-demo.sh starts them.
    say "registry servers"
    local pids=()
    for country in au nz; do
        "$check/tollward-registry-server" --cert "$check/registry-test.crt" --key "$check/registry-test.key" \
            --user demo --password demo-gate --data "master=$check/$country-master.txt" \
            --data "masterTEST=$check/$country-masterTEST.txt" >"/tmp/registry-$country.port" \
            2>"/tmp/registry-$country.log" &
        pids+=($!)
        wait_for "/tmp/registry-$country.port" 10 || { cat "/tmp/registry-$country.log"; fail "no $country server"; }
    done
    {
        printf '\r\n[MiscSettings]\r\n'
        printf 'RegistryHostAU=127.0.0.1:%s\r\n' "$(head -1 /tmp/registry-au.port)"
        printf 'RegistryHostNZ=127.0.0.1:%s\r\n' "$(head -1 /tmp/registry-nz.port)"
        printf 'RegistryCAFile=%s\r\n' "$check/registry-test.crt"
        printf 'FetchUser=demo\r\nFetchPwd=uv24-xr9v\r\n'
    } >>"$event/Demo.INI"

    # The installed companion fetches the registry into the user's data folder, where the
    # window then finds it.
    say "tollward-data fetch"
    tollward-data fetch "$event/Demo.INI"
    [ -s "$user_folder/MembersTollward.dat" ] || fail "the fetch wrote no registry file to $user_folder"

    say "Tollward on the demo event under Xvfb"
    mkdir -p /tmp/fb
    xvfb-run -a -s "-screen 0 1920x1080x24 -fbdir /tmp/fb" bash -c '
        Tollward "$1" >/tmp/window.log 2>&1 &
        pid=$!
        title=
        for _ in $(seq 600); do
            title=$(xwininfo -root -tree | grep -o "\"Tollward  v[^\"]*(.* bookings)\"" || true)
            [ -n "$title" ] && break
            kill -0 $pid 2>/dev/null || break
            sleep 0.1
        done
        [ -n "$title" ] || { cat /tmp/window.log; echo "FAIL: no window with the booking count in its title"; exit 1; }
        echo "window title: $title"
        sleep 2 # drawn
        cp /tmp/fb/Xvfb_screen0 /tmp/screen.xwd
        kill -TERM $pid
        wait $pid
        status=$?
        cat /tmp/window.log
        [ $status = 0 ] || { echo "FAIL: Tollward ended with status $status"; exit 1; }
    ' window "$event/Demo.INI"
    kill "${pids[@]}" 2>/dev/null || true
    [ -d "$event/Backups" ] || fail "no Backups folder beside the settings file"
    grep -q "edEventName=Midwinter Feast 2026" "$event/Demo.INI" || fail "the settings file lost its event name"
    echo "window: all good"
}

case "${1:-}" in
    installed) installed ;;
    window) window ;;
    *)
        echo "usage: package-check-run.sh installed|window" >&2
        exit 2
        ;;
esac
