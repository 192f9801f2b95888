#pragma once
// How far the event's sign-ins have come: the bookings signed in, of all bookings (the
// filter does not narrow the count), how many of them signed in today, and the sign-ins
// without a booking.
#include "table/DateTime.h"

#include <QString>

class TClientDataSet;
struct SharedGatesView;

struct SignInCount {
    int SignedIn = 0; // bookings with a Gate ID
    int Bookings = 0;
    int Today = 0;   // of SignedIn, those whose gate record is dated today
    int WalkUps = 0; // gate records without a booking: walk-ups, and affiliates without one
};

// bookings: the bookings table (its Gate ID); gate: the gate records (Gate ID, Date).
// Either table closed counts as empty. With the other gates' view, a booking signed in at
// another gate of the same event counts as signed in (today by that record's Date), and
// the other gates' records that no booking here claims count as walk-ups.
SignInCount CountSignIns(TClientDataSet &bookings, TClientDataSet &gate, TDateTime now,
                         const SharedGatesView *view = nullptr);
// "Signed in: 12 of 276 bookings (5 today), 3 walk-ups"; with a view that has other gates,
// followed by " — " and SharedGatesCountText ("gates A, B (B 2 min ago)").
QString SignInCountText(const SignInCount &count, const SharedGatesView *view = nullptr, TDateTime now = 0);

// After records were deleted (the records editor): a booking whose Gate ID no record holds any
// more is not signed in, so the person can be signed in again at once. Returns how many.
int ReleaseBookingsWithoutRecord(TClientDataSet &bookings, TClientDataSet &gate);
