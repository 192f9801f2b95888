#pragma once
// The Sign-in page's state for one sign-in at a time, without widgets: the window
// renders it and forwards its events to the rules in this folder, which change it.
#include "SignInMoney.h"
#include "table/DateTime.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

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

// What the sign-in keeps of the registry record accepted as the person's: a copy, so no later
// move of the registry table's current record (a key in its grid, a sort, a filter) can change
// whose membership is judged or recorded.
struct RegistryPerson {
    bool Present = false; // a record was there to copy
    quint64 Stamp = 0;    // the record's RecordStamp, so the grid can mark the accepted row
    QString MemberNumber; // as text; empty when none
    QString FirstName;
    QString LastName;
    QString MRVName;
    QString Email;
    bool Under18 = false;
    TDateTime ExpiryMonth = 0;
    std::optional<TDateTime> IndemnityDate; // none when empty; -1 marks a New Zealand member
};

// Everything the page knows or decides about the person on screen. It is made when the page
// turns to a person and dropped whole when it turns to another, and after Save or Cancel, so
// nothing of one person (a fee, an amount, a payment, a panel, a note) can reach the next.
struct PersonOnScreen {
    int WalkUpLine = -1; // -1: the bookings table's current row; else the walk-up line's number
    QStringList CurrentBookingRow;
    BookingKeys Booking;          // of the bookings table's current row, read when the summary is built
    bool AlreadySignedIn = false; // the booking has a Gate ID: only car reg and notes can change
    bool RegistryMatch = false;   // Registry is the accepted record, the one Save records
    RegistryPerson Registry;
    // Found only by society name under other names: staff must accept a registry row first.
    TaskMark ConfirmRegistryMark = TaskMark::NotNeeded;
    bool FullDetails = false;
    QString WalkUpName;    // not empty: unsaved walk-up data
    QString AffiliateName; // not empty: unsaved affiliate data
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
    bool OwedPanelOpen = false;        // pnlOwedAmount over the payment box
    bool TransactionPanelOpen = false; // pnlEFTPOSTransaction over the payment box
    QString TransactionNumber;         // ledTransactionNumber
    QString Numberplate;               // ledNumberplate
    QString GateNotes;                 // ledGateNotes

    // ---- membership and money ----
    TaskMark WalkUpMark = TaskMark::NotNeeded;          // btnCasualBooking
    TaskMark EventMemberMark = TaskMark::NotNeeded;     // btnEventMember
    TaskMark AffiliateMemberMark = TaskMark::NotNeeded; // btnAffiliateMember
    TaskMark IndemnityMark = TaskMark::NotNeeded;       // btnIndemnity
    bool EventMemberEnabled = true;                     // acEventMember
    bool AffiliateMemberEnabled = true;                 // acAffiliateMember
    bool IndemnityEnabled = false;                      // acIndemnity
    bool FeeSuppressed = false;                         // Event member chosen with Shift held: no fee for this sign-in
    Cents BookingOwed = 0;                              // what the booking says is owed; negative: a refund
    Cents Amount = 0;                                   // what the payment box shows
};

// The page's state: the person on screen, and what outlives every person.
struct SignInState : PersonOnScreen {
    bool NoSelection = true; // nobody is being signed in: nothing is refreshed
    QString GatePerson;      // edTollward
    Cents LastAmount = 0;
    Cents GroupSum = 0;
    QString LastSaved; // what the last Save recorded, shown until the next one

    // Drops everything of the person on screen at once.
    void DropPerson() { static_cast<PersonOnScreen &>(*this) = PersonOnScreen(); }
};
