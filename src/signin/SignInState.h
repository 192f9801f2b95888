#pragma once
// The Sign-in page's state for one sign-in at a time, without widgets: the window
// renders it and forwards its events to the rules in this folder, which change it.
#include "SignInMoney.h"

#include <QString>
#include <QStringList>
#include <array>

// The mark of a task item; the window shows it as a colour (red, green, normal) and in words.
enum class TaskMark { ToDo, Done, NotNeeded };

// A reminder text of the work area (stMinor, Action1 to Action6) with its mark. A marked
// text carries its mark as the prefix "TO DO - " or "DONE - " as well.
struct Reminder {
    QString Text;
    TaskMark Mark = TaskMark::NotNeeded;
};

// What the matching needs from the bookings table's current row.
struct BookingKeys {
    QString MundaneName;
    QString MRVName;
    int MemberNumber = 0;
    QString GateID;
};

// The Setup page's settings the sign-in rules read.
struct SignInSettings {
    bool Australia = true;  // cbAustralia: Australian rules, else New Zealand rules
    bool IDRequired = true; // cbIDRequired
    QString AdultFeeText;   // ledAdultEventMembershipFee
    QString ChildFeeText;   // ledChildEventMembershipFee
};

// The identification methods of rgIDMethod and the payment methods of rgHowPaid, as recorded.
inline const QString IDCardOrOther = QStringLiteral("Card or other ID");
inline const QString IDMinorNoNeed = QStringLiteral("Minor, no need");
inline const QString IDPersonallyKnown = QStringLiteral("Personally known");
inline const QString PaidCash = QStringLiteral("Cash");
inline const QString PaidEFTPOS = QStringLiteral("EFTPOS");
inline const QString PaidInternet = QStringLiteral("Internet");

struct SignInState {
    // ---- the person being signed in ----
    bool NoSelection = true; // nobody is being signed in: nothing is refreshed
    int WalkUpLine = -1;     // -1: the bookings table's current row; else the walk-up line's number
    QStringList CurrentBookingRow;
    BookingKeys Booking;          // of the bookings table's current row, read when the summary is built
    bool AlreadySignedIn = false; // the booking has a Gate ID: only car reg and notes can change
    bool RegistryMatch = false;   // the registry table's current record is the person's
    bool FullDetails = false;
    QString WalkUpName;            // not empty: unsaved walk-up data
    QString AffiliateName;         // not empty: unsaved affiliate data
    QString AffiliateMemberNumber;

    // ---- the work area ----
    Reminder Minor;
    std::array<Reminder, 6> Actions; // Action1 to Action6
    QString IDMethod;                // chosen item of rgIDMethod, empty when none
    TaskMark IDMark = TaskMark::NotNeeded;
    QString HowPaid; // chosen item of rgHowPaid, empty when none
    TaskMark PaymentMark = TaskMark::NotNeeded;
    bool PaymentBoxOpen = false; // false: collapsed out of sight, no payment needed
    QString PaymentCaption;
    QString TransactionNumber; // ledTransactionNumber
    QString Numberplate;       // ledNumberplate
    QString GateNotes;         // ledGateNotes
    QString GatePerson;        // edTollward

    // ---- membership and money ----
    TaskMark WalkUpMark = TaskMark::NotNeeded;          // btnCasualBooking
    TaskMark EventMemberMark = TaskMark::NotNeeded;     // btnEventMember
    TaskMark AffiliateMemberMark = TaskMark::NotNeeded; // btnAffiliateMember
    TaskMark IndemnityMark = TaskMark::NotNeeded;       // btnIndemnity
    bool EventMemberEnabled = true;                     // acEventMember
    bool AffiliateMemberEnabled = true;                 // acAffiliateMember
    bool IndemnityEnabled = false;                      // acIndemnity
    bool FeeSuppressed = false; // Event member chosen with Shift held: no fee for this sign-in
    Cents BookingOwed = 0;      // what the booking says is owed; negative: a refund
    Cents Amount = 0;           // what the payment box shows

    // ---- kept for the whole run ----
    Cents LastAmount = 0;
    Cents GroupSum = 0;
};
