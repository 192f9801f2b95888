#pragma once
// How far the event's sign-ins have come: the bookings signed in, of all bookings (the
// filter does not narrow the count), how many of them signed in today, and the sign-ins
// without a booking.
#include "table/DateTime.h"

#include <QString>

class TClientDataSet;

struct SignInCount {
    int SignedIn = 0; // bookings with a Gate ID
    int Bookings = 0;
    int Today = 0; // of SignedIn, those whose gate record is dated today
    int WalkUps = 0; // gate records without a booking: walk-ups, and affiliates without one
};

// bookings: the bookings table (its Gate ID); gate: the gate records (Gate ID, Date).
// Either table closed counts as empty.
SignInCount CountSignIns(TClientDataSet &bookings, TClientDataSet &gate, TDateTime now);
// "Signed in: 12 of 276 bookings (5 today), 3 walk-ups".
QString SignInCountText(const SignInCount &count);

// After records were deleted (the records editor): a booking whose Gate ID no record holds any
// more is not signed in, so the person can be signed in again at once. Returns how many.
int ReleaseBookingsWithoutRecord(TClientDataSet &bookings, TClientDataSet &gate);
