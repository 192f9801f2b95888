#!/usr/bin/env bash
# Checks that the .deb installs and starts on a fresh Debian 12, as on a new gate laptop:
# debootstrap makes a minimal bookworm in a scratch folder; apt installs the package there
# without recommended packages, so its declared dependencies alone must carry it; then, as an
# ordinary user, package-check-run.sh runs tollward-data and starts Tollward offscreen. Only
# after that come the test tools (Xvfb, xauth, xwininfo, and Qt Network for the test registry
# servers), and the demo event is opened in a real window and kept as a screenshot.
#
# usage: packaging/package-check.sh PACKAGE.deb     (as root; ./run package-check builds and runs it)
# TOLLWARD_CHECK_MIRROR: the Debian mirror (default http://deb.debian.org/debian).
# TOLLWARD_CHECK_KEEP=1 keeps the scratch Debian 12 for a closer look.
# Logs and the screenshot go to build/package-check/.
set -euo pipefail
[ "$(id -u)" = 0 ] || { echo "The package check needs root (debootstrap, chroot)." >&2; exit 1; }
deb=$(realpath "${1:?usage: package-check.sh PACKAGE.deb}")
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
mirror=${TOLLWARD_CHECK_MIRROR:-http://deb.debian.org/debian}
out=$build/package-check
server=$build/tests/support/server/tollward-registry-server
for tool in debootstrap unshare chroot findmnt; do
    command -v "$tool" >/dev/null || { echo "$tool is missing." >&2; exit 1; }
done
[ -x "$server" ] || { echo "$server is not built (./run test builds it)." >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"

work=$(mktemp -d /var/tmp/tollward-check.XXXXXX)
root=$work/debian12
cleanup() {
    # The chroot's /proc is mounted in a mount namespace of its own that ends with each command;
    # nothing under the scratch folder may still be mounted when it is deleted.
    if findmnt -rn -o TARGET | grep -q "^$work"; then
        echo "Something is still mounted under $work; left in place." >&2
        return
    fi
    if [ -n "${TOLLWARD_CHECK_KEEP:-}" ]; then
        echo "The Debian 12 is kept in $root."
        return
    fi
    rm -rf "$work"
}
trap cleanup EXIT

step() { echo "== $*"; }
# Runs a command in the Debian 12 as a user, with a clean environment, in PID and mount
# namespaces of its own: whatever it started ends with it.
in_debian() { # user command...
    local user=$1 home=/root
    shift
    [ "$user" = root ] || home=/home/$user
    unshare --fork --pid --mount --mount-proc="$root/proc" \
        chroot --userspec="$user:$user" "$root" /usr/bin/env -i HOME="$home" USER="$user" LANG=C.UTF-8 \
        PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
}
logged() { # log command...
    local log=$1
    shift
    "$@" >"$log" 2>&1 || { tail -n 40 "$log"; echo "FAILED: $*  (log: $log)"; exit 1; }
}

step "debootstrap a minimal Debian 12 (bookworm) from $mirror"
logged "$out/debootstrap.log" debootstrap --variant=minbase bookworm "$root" "$mirror"
cp /etc/resolv.conf "$root/etc/resolv.conf"

step "apt-get install $(basename "$deb") (its dependencies only, no recommended packages)"
cp "$deb" "$root/tmp/"
chmod 644 "$root/tmp/$(basename "$deb")"
logged "$out/apt-update.log" in_debian root apt-get update
logged "$out/apt-install.log" in_debian root apt-get install -y --no-install-recommends "/tmp/$(basename "$deb")"
grep -E '^(Setting up tollward|[0-9]+ upgraded)' "$out/apt-install.log"
in_debian root dpkg-query -W -f='${Package} ${Version} ${Status}\nDepends: ${Depends}\n' tollward

step "shared libraries of the programs and the platform plugins"
in_debian root sh -c 'ldd /usr/bin/Tollward /usr/bin/tollward-data /usr/lib/*/qt6/plugins/platforms/libqxcb.so \
    /usr/lib/*/qt6/plugins/platforms/libqoffscreen.so' >"$out/ldd.log"
if grep -q "not found" "$out/ldd.log"; then
    grep -B 30 "not found" "$out/ldd.log"
    echo "FAILED: a shared library is missing"
    exit 1
fi
echo "every library found ($(grep -c '=>' "$out/ldd.log") lookups)"

step "as the user gate: tollward-data, and Tollward's first start"
in_debian root useradd --create-home --shell /bin/bash gate
check=$root/opt/check
mkdir -p "$check"
cp "$here/packaging/package-check-run.sh" "$server" "$here/tests/data/registry-test.crt" \
    "$here/tests/data/registry-test.key" "$here"/demo/registry/*.txt "$here/demo/Demo.INI" \
    "$here/demo/bookings.csv" "$here/demo/Midwinter Feast 2026.rtf" "$here/demo/groups.csv" "$check/"
chmod -R a+rX "$check"
in_debian gate bash /opt/check/package-check-run.sh installed 2>&1 | tee "$out/installed.log"

step "test tools: xvfb xauth x11-utils, and libqt6network6 for the test registry servers"
logged "$out/apt-tools.log" in_debian root apt-get install -y --no-install-recommends xvfb xauth x11-utils \
    libqt6network6

step "as the user gate: the demo event in a window"
in_debian gate bash /opt/check/package-check-run.sh window 2>&1 | tee "$out/window.log"
cp "$root/tmp/screen.xwd" "$out/screen.xwd"
if [ -x /usr/bin/convert ]; then
    /usr/bin/convert "xwd:$out/screen.xwd" "$out/screen.png" && echo "screenshot: $out/screen.png"
else
    echo "screenshot: $out/screen.xwd (imagemagick makes a PNG of it)"
fi
step "the package installs and starts on a fresh Debian 12"
