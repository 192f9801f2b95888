#!/usr/bin/env python3
"""Fails on an #include that runs up a floor of src/, or across to another folder of the same
floor. A folder may include itself and any folder on a floor below it."""
import pathlib
import re
import sys

# Lowest floor first; folders on one floor stand side by side and never include each other.
FLOORS = [
    ["platform"],
    ["table"],
    ["util"],
    ["gate", "registry"],
    ["signin"],
    ["widgets", "cli"],
    ["dialogs"],
    ["app"],
]
LEVEL = {folder: level for level, floor in enumerate(FLOORS) for folder in floor}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def main(source: pathlib.Path) -> int:
    faults = []
    folders = sorted(p.name for p in source.iterdir() if p.is_dir())
    for folder in folders:
        if folder not in LEVEL:
            faults.append(f"src/{folder}/: a folder on no floor (add it to the floors)")
    for path in sorted(source.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.relative_to(source).parts[0]
        if folder not in LEVEL:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or "/" not in match.group(1):
                continue  # a file of the same folder
            target = match.group(1).split("/")[0]
            where = f"{path.relative_to(source.parent)}:{number}"
            if target not in LEVEL:
                faults.append(f"{where}: includes {match.group(1)}, of no floor")
            elif target != folder and LEVEL[target] >= LEVEL[folder]:
                way = "across to" if LEVEL[target] == LEVEL[folder] else "up to"
                faults.append(f"{where}: {folder}/ includes {match.group(1)}, {way} {target}/")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include(s) against the floors" if faults else "every include keeps to the floors")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")))
