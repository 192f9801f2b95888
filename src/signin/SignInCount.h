#pragma once
// How far the event's sign-ins have come: the bookings signed in, of all bookings (the
// filter does not narrow the count), and how many of them signed in today.
#include "table/DateTime.h"

#include <QString>

class TClientDataSet;

struct SignInCount {
    int SignedIn = 0; // bookings with a Gate ID
    int Bookings = 0;
    int Today = 0; // of SignedIn, those whose gate record is dated today
};

// bookings: the bookings table (its Gate ID); gate: the gate records (Gate ID, Date).
// Either table closed counts as empty.
SignInCount CountSignIns(TClientDataSet &bookings, TClientDataSet &gate, TDateTime now);
// "Signed in: 12 of 276 bookings (5 today)".
QString SignInCountText(const SignInCount &count);
