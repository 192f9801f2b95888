#!/usr/bin/env python3
"""Writes demo/bookings.csv: about 300 invented attendees in the shape of a booking
system's export (one line per item, quoted fields, CRLF lines). Every name here is
made up.

    make-bookings.py [--today YYYY-MM-DD] [--out DIR]

The bookings were made in the three months before --today (default: the day it runs),
so demo/run-demo.sh writes them afresh for today into the build folder at every start.
The committed demo/bookings.csv is this script's output for the demo event's weekend,
made with

    demo/make-bookings.py --today 2026-06-20

and the tests that read demo files read it. Seeded: only the booking dates follow
--today; names, tickets and amounts come out the same every time."""
import argparse
import datetime
import os
import random

rng = random.Random(20260621)
# The weekend the booking dates were first drawn for; they keep their distance from it.
EVENT = datetime.date(2026, 6, 20)

FIRST = ["Ann", "Ben", "Cara", "Dev", "Edith", "Finn", "Greta", "Hugo", "Isla", "Jonah", "Kira", "Liam",
         "Maeve", "Nico", "Orla", "Piet", "Quinn", "Rhea", "Sol", "Tamsin", "Ugo", "Vera", "Wren", "Xavi",
         "Yara", "Zane", "Alys", "Bryn", "Cass", "Dara", "Elin", "Fen", "Gwen", "Hal", "Ines", "Jory"]
SURNAME_HEAD = ["Ash", "Bram", "Cor", "Dun", "Ell", "Fen", "Gar", "Hol", "Ivel", "Kes", "Lan", "Mor", "Nor",
                "Oak", "Pen", "Quill", "Ros", "Stan", "Thorn", "Wex", "Yarl", "Zell"]
SURNAME_TAIL = ["by", "field", "ford", "wick", "more", "ley", "ton", "well", "brook", "stead", "worth", "hurst"]
SOCIETY_FIRST = ["Aelric", "Brisa", "Caedmon", "Dunya", "Eirik", "Fiora", "Gerlach", "Hilde", "Ysolde", "Tancred"]
SOCIETY_PLACE = ["Thornwick", "the Marrow Fen", "Ashgarde", "Coldbrook", "Wyrmhollow", "the Seven Oaks",
                 "Brightwater", "Ravensmere"]
AGES = [("Adult (18+)", 0.78), ("Youth (16-17)", 0.06), ("Child (5-15)", 0.11), ("Infant (under 5)", 0.03),
        ("", 0.02)]
TICKETS = {"Adult (18+)": ["Full Event Adult", "Full Event Adult", "Full Event Adult", "Day Trip Adult",
                           "VIP Guest Adult"],
           "Youth (16-17)": ["Full Event Youth", "Day Trip Youth"],
           "Child (5-15)": ["Full Event Child", "Day Trip Child"],
           "Infant (under 5)": ["Full Event Infant"],
           "": ["Full Event Adult"]}
DIETS = ["", "", "", "", "", "Vegetarian", "Vegan", "Gluten free", "No nuts", "N/A", "n/a", "Halal"]
MEALS = ["Feast Ticket", "Lunch Pack"]

HEADER = ["Booking ID", "Booking Status", "First Name (REQUIRED)", "Last Name (REQUIRED)", "MRV Name (OPTIONAL)",
          "Membership Number (OPTIONAL)", "Email Address (REQUIRED)", "Item Type", "Item", "Age Group",
          "Amount Owing", "Dietary Requirements (OPTIONAL)", "Vehicle Registration (OPTIONAL)",
          "Emergency Contact (OPTIONAL)", "Notes (OPTIONAL)", "Extras (OPTIONAL)", "Date Booked"]


def pick_age():
    x = rng.random()
    for age, share in AGES:
        if x < share:
            return age
        x -= share
    return AGES[0][0]


def quote(value):
    return '"' + value.replace('"', '""') + '"'


def plate():
    letters = "ABCDEFGHJKLMNPRSTUVWXYZ"
    return "".join(rng.choice(letters) for _ in range(3)) + str(rng.randint(100, 999))


def main():
    parser = argparse.ArgumentParser(description="Writes the demo bookings.")
    parser.add_argument("--today", type=datetime.date.fromisoformat, default=datetime.date.today(),
                        help="the day the demo runs, YYYY-MM-DD (default: today)")
    parser.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)),
                        help="writes DIR/bookings.csv (default: the demo folder)")
    args = parser.parse_args()
    rows = []
    booking = 4100
    used = set()
    while len(used) < 300:
        first = rng.choice(FIRST)
        last = rng.choice(SURNAME_HEAD) + rng.choice(SURNAME_TAIL)
        if (first, last) in used:
            continue
        used.add((first, last))
        booking += rng.randint(1, 9)
        age = pick_age()
        adult = age in ("Adult (18+)", "")
        status = rng.choices(["Confirmed", "Paid in full", "Paid deposit", "Cancelled", "Pending"],
                             [55, 30, 8, 4, 3])[0]
        member = str(rng.randint(10000, 79999)) if adult and rng.random() < 0.7 else ""
        society = ""
        if rng.random() < 0.55:
            society = rng.choice(SOCIETY_FIRST) + " of " + rng.choice(SOCIETY_PLACE)
        email = f"{first.lower()}.{last.lower()}@example.{rng.choice(['com', 'net', 'org'])}"
        if not adult:
            email = f"family.{last.lower()}@example.com"
        owing = rng.choices(["$0.00", "$15.00", "$30.00", "$-5.00"], [80, 10, 6, 4])[0]
        diet = rng.choice(DIETS)
        car = plate() if adult and rng.random() < 0.5 else ""
        emergency = ""
        if rng.random() < 0.15:
            emergency = f"{rng.choice(FIRST)} {last} 04{rng.randint(10, 99)} {rng.randint(100, 999)} {rng.randint(100, 999)}"
        notes = ""
        if rng.random() < 0.06:
            # The booking form's notes box lets people type line breaks.
            notes = "Arriving late on Friday.\r\nCamping with the \"Ravensmere\" group."
        elif rng.random() < 0.05:
            notes = "Needs a ground-floor bunk"
        day = rng.randint(1, 28)
        month = rng.randint(3, 5)
        booked_on = args.today - (EVENT - datetime.date(2026, month, day))
        booked = f"{booked_on:%d/%m/%Y} {rng.randint(7, 22):02d}:{rng.randint(0, 59):02d}"
        ticket = rng.choice(TICKETS[age])
        rows.append([str(booking), status, first, last, society, member, email, "Ticket", ticket, age, owing,
                     diet, car, emergency, notes, "", booked])
        # Meal packs arrive as extra lines of the same booking.
        for meal in MEALS:
            if rng.random() < 0.2:
                rows.append([str(booking), status, first, last, society, member, email, "Meal", meal, age,
                             "$0.00", "", "", "", "", "", booked])

    path = os.path.join(args.out, "bookings.csv")
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write(",".join(quote(h) for h in HEADER) + "\r\n")
        for row in rows:
            out.write(",".join(quote(v) for v in row) + "\r\n")
    print(f"{path}: {len(rows)} lines")


if __name__ == "__main__":
    main()
