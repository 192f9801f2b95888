#!/usr/bin/env python3
"""Writes the demo registry data that the fake registry server serves in ./run demo:
demo/registry/au-master.txt (about 3,000 Australian members in the Australian format),
nz-master.txt (about 2,000 New Zealand members), and the smaller TEST data sets.
Seeded, so the files come out the same every time. Every name here is made up.

Members are matched to the demo bookings (demo/bookings.csv): most booked members
appear with the number and name of their booking, some only by name or by society
name, a few under a different number; some memberships have run out, the youth and
child bookings are minors, and the officers of demo/groups.csv are members too."""
import csv
import datetime
import os
import random

here = os.path.dirname(os.path.abspath(__file__))
rng = random.Random(20260704)
TODAY = datetime.date(2026, 6, 20)  # the demo event's weekend

FIRST = ["Ann", "Ben", "Cara", "Dev", "Edith", "Finn", "Greta", "Hugo", "Isla", "Jonah", "Kira", "Liam",
         "Maeve", "Nico", "Orla", "Piet", "Quinn", "Rhea", "Sol", "Tamsin", "Ugo", "Vera", "Wren", "Xavi",
         "Yara", "Zane", "Aroha", "Hemi", "Mere", "Tane", "Wiremu", "Ngaio"]
LAST_HEAD = ["Ash", "Bram", "Cor", "Dun", "Ell", "Fen", "Gar", "Hol", "Kes", "Lan", "Mor", "Nor", "Oak", "Pen",
             "Ros", "Stan", "Thorn", "Wex", "Yarl", "Zell", "Brack", "Hollin", "Marr", "Tarr"]
LAST_TAIL = ["by", "field", "ford", "wick", "more", "ley", "ton", "well", "brook", "stead", "worth", "hurst", "den"]
SOCIETY_FIRST = ["Aelric", "Brisa", "Caedmon", "Dunya", "Eirik", "Fiora", "Gerlach", "Hilde", "Ysolde", "Tancred",
                 "Oswin", "Rowena", "Sigrun", "Wulfric"]
AU_CITIES = [("Sydney", "NSW", "2000"), ("Melbourne", "VIC", "3000"), ("Brisbane", "QLD", "4000"),
             ("Adelaide", "SA", "5000"), ("Perth", "WA", "6000"), ("Hobart", "TAS", "7000"),
             ("Canberra", "ACT", "2600"), ("Darwin", "NT", "0800")]
NZ_CITIES = [("Auckland", "1010"), ("Wellington", "6011"), ("Christchurch", "8011"), ("Dunedin", "9016"),
             ("Hamilton", "3204")]
AU_GROUPS = ["Barony of Thornwick", "Shire of the Marrow Fen", "Canton of Coldbrook", "College of Saint Ysolde",
             "Barony of Ashgarde", "Shire of Wyrmhollow", "Barony of Brightwater", "Shire of Ravensmere"]
NZ_GROUPS = ["Barony of Greystrand", "Shire of Tallowmere", "Canton of Kauri Point"]
ACTIONS = ["Renewal", "Renewal", "Renewal", "NewCard", "ChangeDetails", "Contributing", "PrintRenewal"]
SUB_CLASSES = ["Standard", "Standard", "Standard", "Contributing", "FamilyMinor", ""]


def d(day):
    return "%d/%d/%d" % (day.day, day.month, day.year)


def quote_all(values):
    return ",".join('"%s"' % v for v in values)


def person():
    first = rng.choice(FIRST)
    last = rng.choice(LAST_HEAD) + rng.choice(LAST_TAIL)
    society = ""
    if rng.random() < 0.4:
        society = "%s of %s" % (rng.choice(SOCIETY_FIRST), rng.choice(AU_GROUPS).split(" of ", 1)[1])
    return first, last, society


def dates(expired):
    if expired:
        expiry = TODAY - datetime.timedelta(days=rng.randint(10, 400))
    else:
        expiry = TODAY + datetime.timedelta(days=rng.randint(20, 700))
    transaction = expiry - datetime.timedelta(days=rng.randint(300, 380))
    return expiry, transaction


def au_record(number, first, last, society, minor=False, expired=False, parent=None, comment=""):
    city, state, postcode = rng.choice(AU_CITIES)
    expiry, transaction = dates(expired)
    action = rng.choice(ACTIONS)
    sub = "FamilyMinor" if minor else rng.choice(SUB_CLASSES[:-2] + [""])
    indemnity = transaction + datetime.timedelta(days=rng.randint(0, 20)) if rng.random() < 0.8 else None
    amount = "$%d.00" % rng.choice([0, 45, 60, 75]) if rng.random() < 0.7 else "$0"
    email = "%s.%s@example.%s" % (first.lower(), last.lower(), rng.choice(["org", "net", "com.au"]))
    values = [str(number), last, first, society, "%d %s Street" % (rng.randint(1, 200), rng.choice(LAST_HEAD)),
              "", rng.choice(LAST_HEAD) + "vale", city, postcode, rng.choice(["Teacher", "Nurse", "Retired", ""]),
              "(0%d) %04d %04d" % (rng.randint(2, 8), rng.randint(1000, 9999), rng.randint(1000, 9999)),
              "04%02d %03d %03d" % (rng.randint(0, 99), rng.randint(0, 999), rng.randint(0, 999)), email,
              rng.choice(AU_GROUPS), rng.choice(["True", "False", "False"]), d(expiry),
              rng.choice(["True", "False"]), "True" if minor else "False", rng.choice(["Card", "PayPal", ""]),
              d(transaction) + " %02d:%02d" % (rng.randint(8, 20), rng.randint(0, 59)), "T%06d" % number,
              amount, d(transaction), action, rng.choice(["Yes", "No", ""]),
              "True" if rng.random() < 0.9 else "", "", "", d(indemnity) if indemnity else "", state, sub,
              d(datetime.date(2012 + rng.randint(0, 8), rng.randint(1, 12), rng.randint(1, 28))) if minor else "",
              str(parent[0]) if parent else "", "%s %s" % (parent[1], parent[2]) if parent else "", comment]
    return quote_all(values)


def nz_record(number, first, last, society, expired=False, comment=""):
    city, postcode = rng.choice(NZ_CITIES)
    expiry, transaction = dates(expired)
    values = [str(number), last, first, society, "%d %s Road" % (rng.randint(1, 200), rng.choice(LAST_HEAD)), "",
              rng.choice(LAST_HEAD) + "ton", city, postcode, "", "(04) %03d %04d" % (rng.randint(100, 999),
                                                                                   rng.randint(1000, 9999)),
              "021 %03d %04d" % (rng.randint(100, 999), rng.randint(1000, 9999)),
              "%s.%s@example.nz" % (first.lower(), last.lower()), rng.choice(NZ_GROUPS),
              rng.choice(["True", "False"]), d(expiry), rng.choice(["True", "False"]), "False", "Online",
              d(transaction), "N%06d" % number, "$%d.00" % rng.choice([0, 40, 55]), d(transaction),
              rng.choice(["Renewal", "VellarnPaper", "NewCard"]), "", rng.choice(["True", ""]),
              "True" if rng.random() < 0.01 else ""]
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


def main():
    au_lines, nz_lines = [], []
    used = set()
    header = quote_all(["Member Number", "Last Name", "First Name", "MRV Name"])
    au_lines.append(header)

    # The booked attendees first: they are the ones the gate looks up.
    for i, b in enumerate(bookings()):
        first, last = b["First Name (REQUIRED)"], b["Last Name (REQUIRED)"]
        society = b["MRV Name (OPTIONAL)"]
        number = b["Membership Number (OPTIONAL)"]
        minor = b["Age Group"] in ("Youth (16-17)", "Child (5-15)")
        x = rng.random()
        if x < 0.08:
            continue  # booked, but not a member
        if number.isdigit():
            number = int(number)
            if rng.random() < 0.05:
                number += 7  # registered under another number than the booking gives
        else:
            number = 80000 + i  # matched by name or society name only
        if number in used:
            continue
        used.add(number)
        expired = rng.random() < 0.12
        if rng.random() < 0.15:
            nz_lines.append(nz_record(number, first, last, society, expired))
        else:
            parent = (number - 1, "Parent", last) if minor else None
            au_lines.append(au_record(number, first, last, society, minor, expired, parent))

    for number in officers():
        if number not in used:
            used.add(number)
            first, last, society = person()
            au_lines.append(au_record(number, first, last, society))

    while len(au_lines) < 3001:
        number = rng.randint(20000, 79999)
        if number in used:
            continue
        used.add(number)
        first, last, society = person()
        minor = rng.random() < 0.06
        comment = "Renewed at the gate\nCard reprinted" if rng.random() < 0.01 else ""
        au_lines.append(au_record(number, first, last, society, minor, rng.random() < 0.1, comment=comment))
    while len(nz_lines) < 2000:
        number = rng.randint(90000, 99999)
        if number in used:
            continue
        used.add(number)
        first, last, society = person()
        nz_lines.append(nz_record(number, first, last, society, rng.random() < 0.1, "imported from NZ"))

    out = os.path.join(here, "registry")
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
