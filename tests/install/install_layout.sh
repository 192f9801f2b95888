#!/usr/bin/env bash
# cmake --install into a scratch DESTDIR: every file where the desktop entry, the desktop's icon
# lookup and the installed program itself look for it, and the desktop entry valid.
# usage: install_layout.sh CMAKE BUILD_DIR GUI(ON|OFF)
set -euo pipefail
cmake=$1
build=$2
gui=$3
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

DESTDIR="$work/root" "$cmake" --install "$build" --prefix /usr >"$work/install.log" 2>&1 \
    || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
usr="$work/root/usr"

# Only the two programs go to bin: no test program, benchmark or test server.
expected_bin="tollward-data"
[ "$gui" = ON ] && expected_bin="Tollward tollward-data"
actual_bin=$(cd "$usr/bin" && ls | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$actual_bin" = "$expected_bin" ] || fail "bin holds \"$actual_bin\", expected \"$expected_bin\""
for program in $expected_bin; do
    [ -x "$usr/bin/$program" ] || fail "$program is not executable"
done
"$usr/bin/tollward-data" --help >"$work/help.txt" || fail "tollward-data --help failed"
grep -q "^  paths" "$work/help.txt" || fail "tollward-data --help does not list paths"

# Where the installed program looks: it works that out from its own folder, so ask it.
export XDG_DATA_HOME="$work/home/.local/share"
"$usr/bin/tollward-data" paths >"$work/paths.csv" || fail "tollward-data paths failed"
path_of() {
    local line
    line=$(grep -a "^\"$1\"," "$work/paths.csv") || fail "tollward-data paths prints no \"$1\""
    line=${line%$'\r'}
    line=${line#\"$1\",\"}
    printf '%s' "${line%\"}"
}
user="$XDG_DATA_HOME/tollward/"
[ "$(path_of 'Program folder')" = "$user" ] || fail "program folder $(path_of 'Program folder'), expected $user"
[ -d "$user" ] || fail "the user's data folder $user was not created"
[ "$(path_of 'Registry file')" = "${user}MembersTollward.dat" ] || fail "registry file $(path_of 'Registry file')"
[ "$(path_of 'Group file')" = "${user}groups.csv" ] || fail "group file $(path_of 'Group file')"
[ "$(path_of 'Default settings file')" = "${user}Tollward.INI" ] || fail "settings $(path_of 'Default settings file')"
[ "$(path_of 'Installed files')" = "$usr/share/tollward/" ] || fail "installed files $(path_of 'Installed files')"
[ -d "$usr/share/tollward" ] || fail "share/tollward is not installed"

if [ "$gui" = ON ]; then
    help=$(path_of 'Help document')
    [ "$help" = "$usr/share/tollward/Tollward.rtf" ] || fail "help document $help"
    [ -f "$help" ] || fail "the help document is not installed at $help"
    cmp -s "$help" "$build/src/Tollward.rtf" || fail "the installed help differs from the build's"
    head -c 6 "$help" | grep -q '{\\rtf' || fail "the installed help is not an RTF document"

    desktop="$usr/share/applications/tollward.desktop"
    [ -f "$desktop" ] || fail "no desktop entry at $desktop"
    command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (desktop-file-utils)"
    desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
    key() { sed -n "s/^$1=//p" "$desktop"; }
    exec_program=$(key Exec | cut -d' ' -f1)
    [ -x "$usr/bin/$exec_program" ] || fail "Exec names $exec_program, which is not in bin"
    grep -q '^Categories=\(.*;\)\?Office;' "$desktop" || fail "the desktop entry is not in the Office category"
    icon=$(key Icon)
    hicolor="$usr/share/icons/hicolor"
    [ -f "$hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg"
    grep -q '<svg' "$hicolor/scalable/apps/$icon.svg" || fail "$icon.svg is no SVG image"
    for size in 16 22 24 32 48 64 128 256; do
        png="$hicolor/${size}x$size/apps/$icon.png"
        [ -f "$png" ] || fail "no $png"
        # A PNG's width and height: big-endian 32-bit numbers at bytes 16 and 20.
        read -r -a bytes < <(od -An -tu1 -j16 -N8 "$png")
        width=$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))
        height=$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))
        [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$png is ${width}x$height"
    done
fi
echo "install layout: every file in place"
