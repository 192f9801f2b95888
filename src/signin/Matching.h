#pragma once
// Finding a booking's person in the registry table: by member number, by full legal
// name, by society name, or only positioning near the last name; the cross-check of
// the names when the number came from a click in the bookings grid.
#include "SignInState.h"

#include <QDateTime>
#include <QString>

class TClientDataSet;

// Common nicknames, upper case, each followed by a comma.
inline const QString NicknameList = QStringLiteral(
    "ANDY,BOB,BILL,BETH,DICK,JAKE,JENNY,JERRY,JOSIE,LIZ,MICK,MIKE,MILLY,NICK,PADDY,PENNY,RICK,SUE,SUSIE,TERRY,TOM,");

// The minor notice a registry record of a minor gives.
inline const QString RegistryMinorNotice = QStringLiteral("Minor (from Registry record) - with parent or guardian?");

// The registry first name begins with the booking's (so ROB agrees with ROBERT), or the
// booking's name followed by a comma occurs in the nickname list. Letter case is ignored.
bool FirstNamesAgree(const QString &registryFirstName, const QString &bookingFirstName);

// The legal name, blanks around it removed, split at its first blank: "Mary Anne Smith"
// gives Mary and "Anne Smith"; a name without a blank is all first name.
void SplitMundaneName(const QString &mundaneName, QString &firstName, QString &lastName);

// The warning shown when a record found by number carries another name.
QString NameMismatchWarning(const QString &registryFirstName, const QString &registryLastName,
                            const QString &bookingFirstName, const QString &bookingLastName, int memberNumber);

struct RegistryLookup {
    enum class By { Nothing, Number, FullName, SocietyName };
    bool Matched = false;
    By FoundBy = By::Nothing;
    bool CheckedByNumber = false; // found by number while the bookings grid had the focus
};

// The registry's names agree with the booking's legal name: the first names agree and the last
// names are equal, ignoring case.
bool NamesAgree(const QString &registryFirstName, const QString &registryLastName, const QString &mundaneName);

// Switches the registry table's filter off, orders it by last name and makes the booking's
// record current (the first found in that order), or a record near the last name when
// none is found.
RegistryLookup LocateInRegistry(TClientDataSet &members, const BookingKeys &booking, bool bookingsGridHasFocus);

struct MatchOutcome {
    bool Matched = false;
    QString Warning; // not empty: show it in a warning box
};

// The booking-selected match for state.Booking, with the registry grid kept still while the
// table moves: membership reset, lookup, and for a record found a copy of it accepted as the
// person's, judged, name-checked, and its minor notice; with nothing found the membership stays
// reset. A record found only by society name under other names is not accepted: the task
// "Confirm registry record" asks staff to accept a row themselves. A walk-up is not matched.
MatchOutcome MatchBooking(SignInState &state, TClientDataSet &members, bool bookingsGridHasFocus, const QDateTime &now,
                          const SignInSettings &settings);
