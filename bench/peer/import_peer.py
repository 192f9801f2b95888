#!/usr/bin/env python3
"""The booking import as a short script with Python's csv module, for comparison.

Reads the booking CSV, reshapes it by the [Transforms] rules, keeps the rows the
[RowSelections] pass, makes one booking per row with a name from the [BookingGridFields]
columns (with its Gate ID from the gate records), sorts them by name and writes the lines
out again. Prints the milliseconds of one import, after one run to warm up.

usage: import_peer.py BOOKINGS.csv RULES.ini GATE_RECORDS.csv
"""
import csv
import io
import sys
import time

FIELDS = ["Mundane Name", "MRV Name", "Member Number", "Booking Type", "Age Category", "Email", "Booking ID"]


def sections(path):
    result, current = {}, None
    for line in open(path, encoding="utf-8").read().splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = result.setdefault(line[1:-1], [])
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current.append((key.strip(), value.strip()))
    return result


def column(header, name):
    lowered = name.lower()
    for i, h in enumerate(header):
        if h.lower() == lowered:
            return i
    raise SystemExit("no column " + name)


def replace_nocase(text, match, replacement):
    lowered, m = text.lower(), match.lower()
    out, start = [], 0
    while (at := lowered.find(m, start)) >= 0:
        out += [text[start:at], replacement]
        start = at + len(m)
    return "".join(out) + text[start:]


def criterion(entry_value):
    """The test of an entry's criterion (its second part) on a value."""
    text = entry_value.split(",", 2)[1].strip() if "," in entry_value else ""
    if not text:
        return lambda value: True
    negated = text.startswith("!")
    text = text[negated:]
    contains = text.startswith("$")
    text = text[contains:].lower()
    if not text:
        return lambda value: (value == "") != negated
    if contains:
        return lambda value: (text in value.lower()) != negated
    return lambda value: (value.lower() == text) != negated


def reference(header, rows, ref):
    if "[+]" not in ref:
        return column(header, ref)
    a, b = (p.strip() for p in ref.split("[+]", 1))
    if (a + b).lower() in (h.lower() for h in header):
        return column(header, a + b)
    i, j = column(header, a), column(header, b)
    for row in rows:
        row.append(row[i] + " " + row[j])
    header.append(a + b)
    return len(header) - 1


def transform(header, rows, key, value):
    kind = key.lower()
    if kind.startswith("combinecolumns"):
        new, *old = value.split(",", 2)
        cols = [column(header, o) for o in old]
        for row in rows:
            row.append(" ".join(row[c] for c in cols))
        header.append(new)
    elif kind.startswith("combinerows"):
        k, t, crit, s, g = value.split(",", 4)
        k, t, s, g = (column(header, c) for c in (k, t, s, g))
        contains = crit.startswith("$")
        crit = crit[contains:].lower()
        if not crit:
            return rows
        bases, kept = {}, []
        for row in rows:
            base = bases.get(row[k].lower())
            if base is None:
                bases[row[k].lower()] = row
                kept.append(row)
            elif (crit in row[t].lower()) if contains else (row[t].lower() == crit):
                base[g] += " " + row[s]
            else:
                kept.append(row)
        return kept
    elif kind.startswith("matchreplace"):
        match, replacement, col = (value.split(",", 2) + ["", ""])[:3]
        if not col:
            match = match[1:]
            for row in rows:
                row[:] = [replace_nocase(v, match, replacement) for v in row]
            return rows
        whole = col.startswith("$")
        c = column(header, col[whole:])
        partial = match.startswith("$")
        match = match[partial:]
        for row in rows:
            cell = row[c]
            if not partial:
                if cell.lower() == match.lower():
                    row[c] = replacement
            elif whole:
                if match.lower() in cell.lower():
                    row[c] = replacement
            elif match:
                row[c] = replace_nocase(cell, match, replacement)
    return rows


def import_bookings(lines, rules, gate):
    reader = csv.reader(lines, skipinitialspace=True)
    header = next(reader)
    rows = list(reader)
    for key, value in rules.get("Transforms", []):
        rows = transform(header, rows, key, value)
    resolved = {}
    for name in ("BookingGridFields", "ActionFields", "ReminderFields", "CasualFieldNames", "RowSelections"):
        resolved[name] = [(k, v, reference(header, rows, v.split(",", 1)[0])) for k, v in rules.get(name, [])]
    selections = [(c, criterion(v)) for _, v, c in resolved["RowSelections"]]
    if selections:
        rows = [r for r in rows if any(test(r[c]) for c, test in selections)]
    grid = {k: c for k, _, c in resolved["BookingGridFields"]}
    bookings = []
    for n, row in enumerate(rows, 1):
        name = row[grid["Mundane Name"]]
        if not name.strip():
            continue
        booking = [row[grid[f]] for f in FIELDS]
        number = booking[2].strip()
        booking[2] = int(number) if number.isdigit() and int(number) > 0 else None
        bookings.append(booking + [n, gate.get((booking[6], name), "")])
    bookings.sort(key=lambda b: b[0].casefold())
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\r\n")
    writer.writerow(header)
    writer.writerows(rows)
    return bookings, out.getvalue()


def main():
    bookings_file, rules_file, gate_file = sys.argv[1:4]
    lines = open(bookings_file, encoding="utf-8", newline="").read().splitlines()
    rules = sections(rules_file)
    gate = {}
    for record in csv.reader(open(gate_file, encoding="utf-8", newline="")):
        gate.setdefault((record[2], record[3]), record[0])
    import_bookings(lines, rules, gate)
    start = time.perf_counter()
    bookings, _ = import_bookings(lines, rules, gate)
    elapsed = time.perf_counter() - start
    print("bookings=%d ms=%.3f" % (len(bookings), elapsed * 1000))


if __name__ == "__main__":
    main()
