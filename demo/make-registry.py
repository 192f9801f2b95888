#!/usr/bin/env python3
"""Writes the demo registry data that the fake registry server serves in ./run demo:
registry/au-master.txt (about 3,000 Australian members in the Australian format),
nz-master.txt (about 2,000 New Zealand members), and the smaller TEST data sets.
Every name here is made up.

    make-registry.py [--today YYYY-MM-DD] [--out DIR]

Dates are counted from --today (default: the day it runs), so the demo looks the same
whatever day it is started: demo/run-demo.sh writes a registry for today into the build
folder at every start. The files committed in demo/registry/ are this script's output for
the demo event's weekend, made with

    demo/make-registry.py --today 2026-06-20

and the tests that read demo files read those. Seeded: the same --today gives the same
files, and no person's kind (member or not, lapsed or current, minor, found by number,
name or society name) depends on --today.

Members are matched to the demo bookings (demo/bookings.csv): most booked members
appear with the number and name of their booking, some only by name or by society
name; a few typed another member's number into their booking, so the number finds
someone else and the name finds them. About 12 in 100 booked members have let their
membership lapse. Infant, child and youth bookings are minors in the registry too,
with a date of birth of their age group and the family's booked adult as parent where
there is one. The officers of demo/groups.csv are current members."""
import argparse
import csv
import datetime
import os
import random

here = os.path.dirname(os.path.abspath(__file__))
SEED = 20260704
rng = random.Random(SEED)
TODAY = datetime.date.today()  # set from --today in main()
BOOKED_NAMES = set()  # (first, last) of every booking, filled in main()

FIRST = ["Ann", "Ben", "Cara", "Dev", "Edith", "Finn", "Greta", "Hugo", "Isla", "Jonah", "Kira", "Liam",
         "Maeve", "Nico", "Orla", "Piet", "Quinn", "Rhea", "Sol", "Tamsin", "Ugo", "Vera", "Wren", "Xavi",
         "Yara", "Zane", "Aroha", "Hemi", "Mere", "Tane", "Wiremu", "Ngaio"]
LAST_HEAD = ["Ash", "Bram", "Cor", "Dun", "Ell", "Fen", "Gar", "Hol", "Kes", "Lan", "Mor", "Nor", "Oak", "Pen",
             "Ros", "Stan", "Thorn", "Wex", "Yarl", "Zell", "Brack", "Hollin", "Marr", "Tarr"]
LAST_TAIL = ["by", "field", "ford", "wick", "more", "ley", "ton", "well", "brook", "stead", "worth", "hurst", "den"]
# Society first names that no booking uses (the bookings draw from another list).
OTHER_SOCIETY_FIRST = ["Oswin", "Rowena", "Sigrun", "Wulfric", "Aldith", "Berengar", "Cyneburh", "Godric"]
AU_CITIES = [("Sydney", "NSW", "2000"), ("Melbourne", "VIC", "3000"), ("Brisbane", "QLD", "4000"),
             ("Adelaide", "SA", "5000"), ("Perth", "WA", "6000"), ("Hobart", "TAS", "7000"),
             ("Canberra", "ACT", "2600"), ("Darwin", "NT", "0800")]
NZ_CITIES = [("Auckland", "1010"), ("Wellington", "6011"), ("Christchurch", "8011"), ("Dunedin", "9016"),
             ("Hamilton", "3204")]
AU_GROUPS = ["Barony of Thornwick", "Shire of the Marrow Fen", "Canton of Coldbrook", "College of Saint Ysolde",
             "Barony of Ashgarde", "Shire of Wyrmhollow", "Barony of Brightwater", "Shire of Ravensmere"]
NZ_GROUPS = ["Barony of Greystrand", "Shire of Tallowmere", "Canton of Kauri Point"]
ACTIONS = ["Renewal", "Renewal", "Renewal", "NewCard", "ChangeDetails", "Contributing", "PrintRenewal"]
SUB_CLASSES = ["Standard", "Standard", "Standard", "Contributing"]
# The ages (in whole years) that a booking's age group stands for.
AGE_YEARS = {"Infant (under 5)": (0, 4), "Child (5-15)": (5, 15), "Youth (16-17)": (16, 17)}


def d(day):
    return "%d/%d/%d" % (day.day, day.month, day.year)


def quote_all(values):
    return ",".join('"%s"' % v for v in values)


def years_before(day, years):
    try:
        return day.replace(year=day.year - years)
    except ValueError:  # 29 February in a year without one
        return day.replace(year=day.year - years, day=28)


def birth_date(r, low, high):
    """A date of birth on which the person is between low and high years old today."""
    earliest = years_before(TODAY, high + 1) + datetime.timedelta(days=1)
    latest = years_before(TODAY, low)
    return earliest + datetime.timedelta(days=r.randint(0, (latest - earliest).days))


def person(r):
    """A member who has not booked: never a booked person's name or society name, so that
    the gate's search by name or society name finds the booked person and no one else."""
    while True:
        first = r.choice(FIRST)
        last = r.choice(LAST_HEAD) + r.choice(LAST_TAIL)
        if (first, last) not in BOOKED_NAMES:
            break
    society = ""
    if r.random() < 0.4:
        society = "%s of %s" % (r.choice(OTHER_SOCIETY_FIRST), r.choice(AU_GROUPS).split(" of ", 1)[1])
    return first, last, society


def dates(r, expired):
    """Expiry and the last renewal: a year's membership, two when it runs out more than a
    year from now, renewed up to three weeks before the old one ran out. A renewal never
    lies after today, and a lapsed member's is over a year old."""
    if expired:
        expiry = TODAY - datetime.timedelta(days=r.randint(10, 400))
    else:
        expiry = TODAY + datetime.timedelta(days=r.randint(20, 700))
    term = 365 if expiry - datetime.timedelta(days=365) <= TODAY else 730
    transaction = expiry - datetime.timedelta(days=term + r.randint(0, 20))
    return expiry, transaction


def au_record(r, number, first, last, society, minor=None, expired=False, parent=None, comment=""):
    """minor: None for an adult, else the (low, high) years of age."""
    city, state, postcode = r.choice(AU_CITIES)
    expiry, transaction = dates(r, expired)
    action = r.choice(ACTIONS)
    sub = "FamilyMinor" if minor else r.choice(SUB_CLASSES + [""])
    # The indemnity is signed with the renewal, or a little later, but not after today.
    indemnity = min(transaction + datetime.timedelta(days=r.randint(0, 20)), TODAY) if r.random() < 0.8 else None
    amount = "$%d.00" % r.choice([0, 45, 60, 75]) if r.random() < 0.7 else "$0"
    email = "%s.%s@example.%s" % (first.lower(), last.lower(), r.choice(["org", "net", "com.au"]))
    values = [str(number), last, first, society, "%d %s Street" % (r.randint(1, 200), r.choice(LAST_HEAD)),
              "", r.choice(LAST_HEAD) + "vale", city, postcode,
              "" if minor else r.choice(["Teacher", "Nurse", "Retired", ""]),
              "(0%d) %04d %04d" % (r.randint(2, 8), r.randint(1000, 9999), r.randint(1000, 9999)),
              "04%02d %03d %03d" % (r.randint(0, 99), r.randint(0, 999), r.randint(0, 999)), email,
              r.choice(AU_GROUPS), r.choice(["True", "False", "False"]), d(expiry),
              r.choice(["True", "False"]), "True" if minor else "False", r.choice(["Card", "PayPal", ""]),
              d(transaction) + " %02d:%02d" % (r.randint(8, 20), r.randint(0, 59)), "T%06d" % number,
              amount, d(transaction), action, r.choice(["Yes", "No", ""]),
              "True" if r.random() < 0.9 else "", "", "", d(indemnity) if indemnity else "", state, sub,
              d(birth_date(r, *minor)) if minor else "",
              str(parent[0]) if parent else "", "%s %s" % (parent[1], parent[2]) if parent else "", comment]
    return quote_all(values)


def nz_record(r, number, first, last, society, minor=None, expired=False, comment=""):
    city, postcode = r.choice(NZ_CITIES)
    expiry, transaction = dates(r, expired)
    values = [str(number), last, first, society, "%d %s Road" % (r.randint(1, 200), r.choice(LAST_HEAD)), "",
              r.choice(LAST_HEAD) + "ton", city, postcode, "", "(04) %03d %04d" % (r.randint(100, 999),
                                                                                 r.randint(1000, 9999)),
              "021 %03d %04d" % (r.randint(100, 999), r.randint(1000, 9999)),
              "%s.%s@example.nz" % (first.lower(), last.lower()), r.choice(NZ_GROUPS),
              r.choice(["True", "False"]), d(expiry), r.choice(["True", "False"]), "True" if minor else "False",
              "Online", d(transaction), "N%06d" % number, "$%d.00" % r.choice([0, 40, 55]), d(transaction),
              r.choice(["Renewal", "VellarnPaper", "NewCard"]), "", r.choice(["True", ""]),
              "True" if r.random() < 0.01 else ""]
    return quote_all(values) + ',"%s"' % comment


def bookings():
    with open(os.path.join(here, "bookings.csv"), newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    people = {}
    for r in rows:
        key = (r["First Name (REQUIRED)"], r["Last Name (REQUIRED)"])
        people.setdefault(key, r)
    return list(people.values())


def officers():
    result = []
    with open(os.path.join(here, "groups.csv"), encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\r\n").split(",")
            if len(parts) >= 3 and parts[2].isdigit():
                result.append(int(parts[2]))
    return result


def booked_members():
    """The booked people who are members, each decided by a generator of their own, so that
    a person's kind depends on their name alone. Yields (record's generator, number, first,
    last, society, age years or None, expired, New Zealand, typed number or None), where
    the typed number is another member's number that the booking carries."""
    chosen = []
    used = set()
    for i, b in enumerate(bookings()):
        first, last = b["First Name (REQUIRED)"], b["Last Name (REQUIRED)"]
        r = random.Random("%d %s %s" % (SEED, first, last))
        society = b["MRV Name (OPTIONAL)"]
        number = b["Membership Number (OPTIONAL)"]
        if r.random() < 0.08:
            continue  # booked, but not a member
        typed = None
        age = AGE_YEARS.get(b["Age Group"])
        if number.isdigit():
            number = int(number)
            if r.random() < 0.05:
                # The booking carries a mistyped number, which is another member's.
                typed, number = number, number + 7
        else:
            number = 80000 + i  # matched by name or society name only
            if society and age is None and r.random() < 0.25:
                # Registered under another last name (married, or changed since): only
                # the society name finds them.
                while True:
                    other = r.choice(LAST_HEAD) + r.choice(LAST_TAIL)
                    if other != last and (first, other) not in BOOKED_NAMES:
                        break
                last = other
        if number in used or typed in used:
            continue
        used.update({number, typed} - {None})
        expired = r.random() < 0.12
        nz = r.random() < 0.15
        chosen.append((r, number, first, last, society, age, expired, nz, typed))
    return chosen


def main():
    global TODAY
    parser = argparse.ArgumentParser(description="Writes the demo registry data.")
    parser.add_argument("--today", type=datetime.date.fromisoformat, default=datetime.date.today(),
                        help="the day the demo runs, YYYY-MM-DD (default: today)")
    parser.add_argument("--out", default=here, help="writes DIR/registry/ (default: the demo folder)")
    args = parser.parse_args()
    TODAY = args.today
    BOOKED_NAMES.update((b["First Name (REQUIRED)"], b["Last Name (REQUIRED)"]) for b in bookings())

    au_lines, nz_lines = [], []
    header = quote_all(["Member Number", "Last Name", "First Name", "MRV Name"])
    au_lines.append(header)

    # The booked attendees first: they are the ones the gate looks up. A minor's parent is
    # the first booked adult member of the family (the same last name) in Australia.
    members = booked_members()
    used = {m[1] for m in members} | {m[8] for m in members if m[8]}
    parents = {}
    for r, number, first, last, society, age, expired, nz, typed in members:
        if age is None and not nz:
            parents.setdefault(last, (number, first, last))
    for r, number, first, last, society, age, expired, nz, typed in members:
        if nz:
            nz_lines.append(nz_record(r, number, first, last, society, age, expired))
        else:
            au_lines.append(au_record(r, number, first, last, society, age, expired,
                                      parents.get(last) if age else None))
        if typed:
            holder = random.Random("%d holder %d" % (SEED, typed))
            other_first, other_last, other_society = person(holder)
            au_lines.append(au_record(holder, typed, other_first, other_last, other_society))

    for number in officers():
        if number not in used:
            used.add(number)
            first, last, society = person(rng)
            au_lines.append(au_record(rng, number, first, last, society))

    while len(au_lines) < 3001:
        number = rng.randint(20000, 79999)
        if number in used:
            continue
        used.add(number)
        first, last, society = person(rng)
        minor = (5, 17) if rng.random() < 0.06 else None
        comment = "Renewed at the gate\nCard reprinted" if rng.random() < 0.01 else ""
        au_lines.append(au_record(rng, number, first, last, society, minor, rng.random() < 0.1, comment=comment))
    while len(nz_lines) < 2000:
        number = rng.randint(90000, 99999)
        if number in used:
            continue
        used.add(number)
        first, last, society = person(rng)
        nz_lines.append(nz_record(rng, number, first, last, society, None, rng.random() < 0.1, "imported from NZ"))

    out = os.path.join(args.out, "registry")
    os.makedirs(out, exist_ok=True)

    def write(name, lines):
        with open(os.path.join(out, name), "w", newline="", encoding="utf-8") as f:
            f.write("\r\n".join(lines) + "\r\n")

    write("au-master.txt", au_lines)
    write("nz-master.txt", nz_lines)
    write("au-masterTEST.txt", [header] + au_lines[1:51])
    write("nz-masterTEST.txt", nz_lines[:20])


if __name__ == "__main__":
    main()
