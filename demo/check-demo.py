#!/usr/bin/env python3
"""Checks a demo event as the program reads it, for the day it was made for:

    check-demo.py TODAY BOOKINGS.csv RAW-BOOKINGS.csv AU.csv NZ.csv README.md

BOOKINGS.csv is the bookings table (`tollward-data bookings`), RAW-BOOKINGS.csv the
booking export itself, AU.csv and NZ.csv the registry tables (`tollward-data
registry-import au|nz`). Each booking is matched as the gate matches it: by member
number, by full legal name, by society name, with the registry in last-name order.

It checks that about 12 in 100 matched bookings find a lapsed membership, that the data
agrees with itself (a minor's booking finds a minor born in the years of their age
group; renewals, payments, indemnities and bookings lie on or before today, expiry after
the renewal), and that every person of the README's "Who to try in the demo" table is
still the kind of person the table says. Prints what is wrong and exits 1."""
import csv
import datetime
import re
import sys

MINOR_YEARS = {"Infant (under 5)": (0, 4), "Child (5-15)": (5, 15), "Youth (16-17)": (16, 17)}


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


def date(text):
    text = text.split(" ")[0]
    if not text:
        return None
    day, month, year = (int(part) for part in text.split("/"))
    return datetime.date(year, month, day)


def age_on(born, today):
    return today.year - born.year - ((today.month, today.day) < (born.month, born.day))


class Demo:
    def __init__(self, today, bookings, raw, au, nz):
        self.today = today
        self.bookings = bookings
        self.raw = {r["Booking ID"]: r for r in raw}
        self.members = [dict(m, nz=False) for m in au] + [dict(m, nz=True) for m in nz]
        self.members.sort(key=lambda m: m["Last Name"].lower())

    def current(self, member):
        # The gate's rule: current while now is not later than the expiry (taken at midnight).
        expiry = date(member["Expiry Month"])
        return expiry is not None and expiry > self.today

    def indemnity_current(self, member):
        # Under the Australian rules an indemnity older than 366 days must be completed again.
        signed = date(member.get("Indemnity Date", ""))
        return member["nz"] or (signed is not None and signed + datetime.timedelta(days=366) >= self.today)

    def match(self, booking):
        """(how, member): how the gate finds the booking's record, or ("none", None)."""
        first, _, last = booking["Mundane Name"].strip().partition(" ")
        number = booking["Member Number"]
        if number.isdigit() and int(number) > 0:
            for m in self.members:
                if m["Member Number"] == number:
                    return "number", m
        for m in self.members:
            if m["First Name"].lower() == first.lower() and m["Last Name"].lower() == last.lower():
                return "name", m
        society = booking["MRV Name"].strip()
        if society:
            for m in self.members:
                if m["MRV Name"].lower() == society.lower():
                    return "society", m
        return "none", None

    def same_name(self, booking, member):
        return booking["Mundane Name"].strip().lower() == (member["First Name"] + " " + member["Last Name"]).lower()

    def bookings_found_by(self, text):
        """The bookings that the filter box shows for TEXT (every word in some field)."""
        words = text.lower().split()
        fields = ("Mundane Name", "MRV Name", "Member Number", "Email", "Booking ID")
        return [b for b in self.bookings if all(any(w in b[f].lower() for f in fields) for w in words)]

    def members_found_by(self, text):
        words = text.lower().split()
        fields = ("Last Name", "First Name", "MRV Name", "Email", "Telephone", "City", "Transaction #",
                  "Member Number", "Expiry Month")
        return [m for m in self.members if all(any(w in m[f].lower() for f in fields) for w in words)]


def check_share(demo, problems):
    matched = [demo.match(b)[1] for b in demo.bookings]
    matched = [m for m in matched if m]
    lapsed = sum(not demo.current(m) for m in matched)
    share = lapsed / len(matched)
    print("%s: %d bookings, %d found in the registry, %d of them lapsed (%.1f%%)"
          % (demo.today, len(demo.bookings), len(matched), lapsed, 100 * share))
    if not 0.08 <= share <= 0.16:
        problems.append("lapsed share %.1f%%, not about 12%%" % (100 * share))


def check_agreement(demo, problems):
    today = demo.today
    for b in demo.bookings:
        raw = demo.raw[b["Booking ID"]]
        booked = date(raw["Date Booked"])
        if booked > today:
            problems.append("%s booked on %s, after today" % (b["Mundane Name"], booked))
        how, m = demo.match(b)
        if not m or how == "society" or not demo.same_name(b, m):
            continue
        years = MINOR_YEARS.get(b["Age Category"])
        if (m["Under 18"] == "True") != bool(years):
            problems.append("%s (%s) has Under 18 %r in the registry"
                            % (b["Mundane Name"], b["Age Category"], m["Under 18"]))
        if years and not m["nz"]:
            born = date(m["Minor DOB"])
            if born is None or not years[0] <= age_on(born, today) <= years[1]:
                problems.append("%s (%s) was born on %s" % (b["Mundane Name"], b["Age Category"], born))
    for m in demo.members:
        who = "member %s" % m["Member Number"]
        renewed, expiry = date(m["Transaction Date"]), date(m["Expiry Month"])
        for field in ("Transaction Date", "Date Paid", "Indemnity Date"):
            day = date(m.get(field, ""))
            if day and day > today:
                problems.append("%s: %s %s after today" % (who, field, day))
        if expiry <= renewed:
            problems.append("%s: expiry %s not after the renewal %s" % (who, expiry, renewed))
        parent = m.get("Minor Parent Number", "")
        if parent:
            found = [p for p in demo.members if p["Member Number"] == parent]
            if not found or found[0]["Under 18"] == "True" or \
                    m["Minor Parent Name"] != found[0]["First Name"] + " " + found[0]["Last Name"]:
                problems.append("%s: parent %s %r is no adult member of that name"
                                % (who, parent, m["Minor Parent Name"]))


def readme_people(path):
    """(kind, filter text, name) of each row of the README's demo table."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    section = text.split("Who to try in the demo", 1)[1]
    rows = []
    for line in section.splitlines()[1:]:
        if rows and not line.startswith("|"):
            break
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) >= 3 and cells[1].startswith("`"):
            rows.append((cells[0].lower(), cells[1].strip("`"), re.sub(r"\*", "", cells[2])))
    return rows


def check_person(demo, kind, text, shown):
    """What is wrong with the README's row, or None."""
    bookings = demo.bookings_found_by(text)
    first = bookings[0] if bookings else None
    how, m = demo.match(first) if first else ("none", None)
    name = first["Mundane Name"] if first else None
    if kind == "walk-up":
        members = demo.members_found_by(text)
        if bookings or len(members) != 1 or not demo.current(members[0]):
            return "finds %d bookings and %d members" % (len(bookings), len(members))
        return None if (members[0]["First Name"] + " " + members[0]["Last Name"]) in shown else "another member"
    if kind.startswith("family"):
        family = [b for b in bookings if b["Mundane Name"].split(" ", 1)[-1] == name.split(" ", 1)[-1]]
        minors = [b for b in family if b["Age Category"] in MINOR_YEARS]
        if not first or name.split(" ", 1)[-1] not in shown:
            return "finds %s first" % name
        return None if len(family) >= 3 and minors else "no family of three with a minor"
    if len(bookings) != 1 or name not in shown:
        return "finds %d bookings, the first %s" % (len(bookings), name)
    checks = {
        "current member": how in ("number", "name") and m and demo.same_name(first, m) and demo.current(m)
        and demo.indemnity_current(m),
        "lapsed member": how in ("number", "name") and m and demo.same_name(first, m) and not demo.current(m),
        "name mismatch": how == "number" and m and not demo.same_name(first, m),
        "found by name only": how == "name" and not first["Member Number"] and m and demo.current(m),
        "found by society name only": how == "society" and m and not demo.same_name(first, m)
        and m["First Name"] == name.split(" ")[0],
        "affiliate": how == "none",
        "already signed in": m is not None,
    }
    for key, ok in checks.items():
        if kind.startswith(key):
            return None if ok else "is %s (%s)" % (how, m and m["First Name"] + " " + m["Last Name"])
    return "unknown kind"


def main():
    today = datetime.date.fromisoformat(sys.argv[1])
    demo = Demo(today, read_csv(sys.argv[2]), read_csv(sys.argv[3]), read_csv(sys.argv[4]), read_csv(sys.argv[5]))
    problems = []
    check_share(demo, problems)
    check_agreement(demo, problems)
    people = readme_people(sys.argv[6])
    if len(people) < 9:
        problems.append("the README's demo table has %d people, not 9" % len(people))
    for kind, text, shown in people:
        wrong = check_person(demo, kind, text, shown)
        if wrong:
            problems.append("README %s %r: %s" % (kind, text, wrong))
    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
