#pragma once
// The Sign-in page's screen rules over SignInState: the Save check, the reminder marks,
// the minor notice and the identification choice, the summary and the work-area texts
// of a booking, the resets, and the screen's part of the clicks and the filter.
//
// None of these runs the Save check itself: the window runs SaveCheck after each event
// that changes the state (typing gate notes does not: a click in the box does).
#include "SignInState.h"
#include "gate/dmTollward.h"

#include <QList>
#include <QString>
#include <QStringList>

// ---- Save check ----

struct SaveCheckResult {
    bool Enabled = false;
    QString Caption;   // "Save Gate Record", or "Save Record # " + the Gate ID the record will get
    QStringList Needs; // what keeps Save disabled while a person is on screen, in the work's order
};

// The names of what Save still needs, as the "Save needs" line gives them.
inline const QString SaveNeedConfirmRegistry = QStringLiteral("Confirm registry record");
inline const QString SaveNeedWalkUp = QStringLiteral("Casual/Walkup");
inline const QString SaveNeedMembership = QStringLiteral("Event member or Affiliate member");
inline const QString SaveNeedIndemnity = QStringLiteral("Complete indemnity");
inline const QString SaveNeedMinorNotice = QStringLiteral("minor notice");
inline const QString SaveNeedIdentification = QStringLiteral("identification");
inline const QString SaveNeedPayment = QStringLiteral("how paid");
inline const QString SaveNeedGatePerson = QStringLiteral("gate person's name");

// Whether Save is allowed, and btnSaveSignin's caption. A gate note that is not blank
// overrides every task; a gate person is always needed, and so is a person being
// signed in who is not signed in already. gate may be null (no gate records yet).
SaveCheckResult SaveCheck(const SignInState &state, TdmGate *gate);

// "Save needs: Complete indemnity, gate person's name", or empty when nothing is missing.
QString SaveNeedsText(const SaveCheckResult &check);
// The membership tasks still open, one line each for the work area (they sit under the grids,
// far from it): "Confirm registry record: ...", walk-up, membership, indemnity.
QStringList OpenMembershipTasks(const SignInState &state);

// True while edTollward is blank: lblTollward shows red.
bool GatePersonMissing(const SignInState &state);

// ---- reminders ----

// The text with its mark as prefix: to do puts "TO DO - " in front (after removing a leading
// "DONE - "), done puts "DONE - " in front (after removing a leading "TO DO - "); not needed
// leaves the text as it is. Blank texts are never marked.
QString MarkedReminderText(const QString &text, TaskMark mark);
// Marks a reminder; a blank one keeps both its text and its mark.
void MarkReminder(Reminder &reminder, TaskMark mark);
// A click on a reminder: a done one becomes to do again, any other becomes done.
void ToggleReminder(Reminder &reminder);

// ---- minor notice and identification ----

// Sets the minor notice (marked to do; with the ID rule and no method chosen, chooses
// "Minor, no need", done) or, with a blank text, clears it (a "Minor, no need" choice is
// undone under the ID rule, otherwise it stays as not needed).
void SetMinorNotice(SignInState &state, const QString &text, const SignInSettings &settings);
bool MinorNoticeShown(const SignInState &state); // the minor notice is not blank

// Clears the identification choice: to do under the ID rule while a person is being signed
// in, otherwise not needed (the idle screen asks nothing).
void ResetIdentification(SignInState &state, const SignInSettings &settings);
// A method of rgIDMethod was chosen ("Card or other ID", "Minor, no need", "Personally known").
void ChooseIdentification(SignInState &state, const QString &method);

// ---- summary and work-area texts ----

struct SummaryRow {
    QString Caption;
    QString Value;
};

// The rows of the summary: for each [ReminderFields] entry whose criterion accepts the
// booking value at its column, the entry's name and the reformatted value.
QList<SummaryRow> SummaryRows(const ColumnSection &reminderEntries, const QStringList &row);

struct WorkAreaText {
    QString Name; // the entry's name
    QString Text; // the reformatted value, or empty when the criterion rejects it
};

// The texts of the [ActionFields] entries for a booking row, in entry order.
QList<WorkAreaText> ActionEntryTexts(const ColumnSection &actionEntries, const QStringList &row);

// Applies the texts by name (blanks around it removed, case ignored): "Minor" sets or clears
// the minor notice; "Owed" becomes the booking owed amount ("$" removed, 0 when not an amount)
// and the amount is recomputed; "Car Reg" goes to the car registration; "Action1" to "Action6"
// take their text, marked to do when not blank. Other names have no effect.
void ApplyWorkAreaTexts(SignInState &state, const QList<WorkAreaText> &texts, const SignInSettings &settings);

struct SummaryResult {
    bool Shown = false;     // a person's line was found (else the details stay empty)
    QList<SummaryRow> Rows; // the details list
    QString MundaneName;    // lblMundaneName
    QString SignedInGateID; // not empty: show the already-signed-in panel for this record
};

// Whether a summary built again for the same booking keeps what was typed (gate notes, car reg).
enum class KeepTyped { No, Yes };

// Builds the summary of the bookings table's current row, or of the walk-up line. For a booking
// the person on screen is made afresh from it (keeping only the typed texts with KeepTyped::Yes);
// a walk-up keeps its own entry. Fills the current booking row and the booking keys, and for a
// person not signed in yet resets the identification, applies the work-area texts and clears
// the affiliate.
SummaryResult BuildSummary(SignInState &state, const TdmGate &gate, const QStringList &bookingLines,
                           const SignInSettings &settings, KeepTyped keepTyped = KeepTyped::No);

// The bookings table's current RecordCounter, 0 when there is no current row.
int CurrentRecordCounter(const TClientDataSet &bookings);
BookingKeys ReadBookingKeys(const TClientDataSet &bookings);

// The already-signed-in panel's first line, from the gate record: "Signed in as A003 at 09:32 by
// Jo" ("at 09:32 on 30/12/2026" when not today; no "by" without a gate person).
QString SignedInAsText(const QString &gateId, const QString &recordDate, const QString &gatePerson,
                       const QDateTime &now);

// ---- resets, unsaved data, clicks ----

// Identification reset, amount recomputed, reminders, gate notes and car registration emptied.
void ResetWorkArea(SignInState &state, const SignInSettings &settings);
// Back to nobody being signed in: the person on screen is dropped whole (the window also
// resets lblFilter and acCancel).
void ResetScreen(SignInState &state, const SignInSettings &settings);

// A walk-up name, an affiliate name or a gate note that is not empty.
bool HasUnsavedData(const SignInState &state);
// The unsaved-data question answered Yes.
void ForgetUnsavedData(SignInState &state);

// ChangeFilters' part of the state: the walk-up entry is dropped, the match and the owed
// amount cleared; an empty filter resets the screen. Returns the number of the walk-up line
// the window must remove from the booking line list, or -1.
int FilterChanged(SignInState &state, bool filterEmpty, const SignInSettings &settings);

// A booking row was clicked (after the unsaved-data question): the person is that booking.
// Returns the walk-up line to remove from the booking line list, or -1.
int BookingClicked(SignInState &state);

// A registry row was accepted (a click, Enter or Space) and the summary built for the bookings
// table's current row: a copy of that record is the person's, and decides their membership.
// Without a booking row the person must be recorded as a walk-up.
void AcceptRegistryRow(SignInState &state, const RegistryPerson &record, bool bookingRowExists, const QDateTime &now,
                       const SignInSettings &settings);
