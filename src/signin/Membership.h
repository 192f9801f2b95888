#pragma once
// Membership, fees and payment over SignInState: the membership marks and what the
// registry record decides, the event membership fee, the amount and the payment box,
// the owed-amount panel, the group sum, and the status a sign-in records.
//
// As with the screen rules, the window runs SaveCheck after each of these.
#include "SignInState.h"
#include "table/DateTime.h"

#include <QDateTime>
#include <QString>
#include <optional>

class TClientDataSet;

// ---- the registry record ----

// A copy of the registry table's current record.
RegistryPerson ReadRegistryPerson(const TClientDataSet &members);

// Current while now is not later than the Expiry Month.
bool MembershipIsCurrent(const RegistryPerson &person, const QDateTime &now);
// The Australian indemnity is more than 366 days old today; an empty one is very old.
bool IndemnityOutOfDate(const RegistryPerson &person, const QDate &today);

// ---- fees ----

struct EventFees {
    Cents Adult = 0;
    Cents Child = 0;
};

// Australia: adult 10.00, child 5.00; New Zealand: adult 2.00, child 0.00.
EventFees CountryFeeDefaults(bool australia);
// The fee boxes' check: a plain amount of zero or more ("inf", "nan", "1e3" are not amounts).
bool IsValidFeeAmount(QStringView text);
// The fee boxes as amounts; a box that does not hold an amount counts as the country default.
EventFees ReadEventFees(const SignInSettings &settings);

// The child fee while the minor notice shows, else the adult fee.
Cents FeeForPerson(const SignInState &state, const SignInSettings &settings);
// Event member done, not suppressed by Shift, not a minor under a free child fee, and not a
// booking made without member number (which paid the event membership with the booking).
bool FeeCharged(const SignInState &state, const SignInSettings &settings);
// The booking owed amount, plus the fee when it is charged.
Cents AmountDue(const SignInState &state, const SignInSettings &settings);

// ---- membership marks ----

// Indemnity to do and disabled; Event and Affiliate member to do (not needed for a minor
// when the child fee is free); both membership actions enabled.
void ResetMembership(SignInState &state, const SignInSettings &settings);
// What an accepted registry record decides: a current membership needs no decision; under the
// Australian rules a current member with an old indemnity must complete one.
void RefreshForRegistryRecord(SignInState &state, const RegistryPerson &person, const QDateTime &now,
                              const SignInSettings &settings);

// acEventMember, after the window's messages: shiftDown suppresses the fee for this sign-in;
// yes is the answer to the event membership question. The amount is recomputed.
void EventMemberAnswered(SignInState &state, bool shiftDown, bool yes, const SignInSettings &settings);
// The affiliate dialog confirmed with a society and a card number.
void AffiliateConfirmed(SignInState &state, const QString &affiliateName, const QString &memberNumber,
                        const SignInSettings &settings);
// acIndemnity answered.
void IndemnityAnswered(SignInState &state, bool yes);

// ---- amount and payment ----

// Amount := AmountDue, shown in the payment box.
void RecomputeAmount(SignInState &state, const SignInSettings &settings);
// Zero collapses the box; any other amount opens it with its caption, clears the payment
// choice and marks the payment to do.
void ShowPaymentBox(SignInState &state, Cents amount);
// "Funds owed: $12.50 - how paid?", "REFUND DUE: $15.00 - how refunded?", empty for zero.
QString PaymentCaption(Cents amount);
// A method of rgHowPaid was chosen (not with Shift held: that opens the owed-amount panel).
void ChoosePayment(SignInState &state, const QString &method);

// The owed-amount edit's text as an amount; -10000 marks a text that does not read, so it
// is refused as well.
std::optional<Cents> ReadOwedAmountText(QStringView text);
// The owed-amount panel's OK: false when the text is not an amount (the window shows
// SignInMessages::invalidOwedAmount and keeps the panel). Otherwise the booking owed amount
// becomes it and the payment box shows the amount Save will record.
bool AcceptOwedAmount(SignInState &state, const QString &text, const SignInSettings &settings);

// ---- group sum ----

// After a sign-in is stored: last amount and group sum.
void NoteSavedAmount(SignInState &state, Cents amount);
// A click on lblGroupSum: zero when it equals the last amount, else the last amount.
void GroupSumClick(SignInState &state);
// lblGroupSum's text ("$27.50"); the window shows it green when the sum is not zero.
QString GroupSumText(const SignInState &state);

// ---- the status a sign-in records ----

struct MembershipRecord {
    QString Status;       // "Event", the affiliate name, "Current", "MRV NZ Inc.", "MRV Ltd (Australia)"
    QString MemberNumber; // the affiliate's card number, the registry number, or empty
};

// From the accepted registry record (only while the registry-match flag is set).
MembershipRecord MembershipStatus(const SignInState &state, const SignInSettings &settings);
