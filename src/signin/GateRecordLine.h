#pragma once
// Recording a sign-in: the sixteen values of the gate record line, composed from the
// booking's fields and the state, and the store-first order of Save.
#include "Membership.h"
#include "SignInState.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TClientDataSet;
class TdmGate;

// The person's booking line split into items: the walk-up line, or the line of the bookings
// table's current row; empty when there is no booking row (no booking field has a value then).
QStringList PersonBookingRow(const SignInState &state, const TdmGate &gate, const QStringList &bookingLines);

struct GateRecordComposition {
    QStringList Values; // the sixteen values in line order, without double quotes
    QString Line;       // each value in double quotes, separated by commas
    Cents Amount = 0;   // what the record says was paid (negative: refunded)
};

// Composes the record from state.CurrentBookingRow (GetBookingField) and the state. Every
// double quote in a value becomes a single quote, so no typed text can break the line.
// Throws GetBookingField's error when the rule sections lack a field name.
GateRecordComposition ComposeGateRecord(const SignInState &state, const TdmGate &gate, const SignInSettings &settings,
                                        const QDateTime &now);

// What the page says after a Save: "Saved A006 \u2014 Alys Penworth, Current, $25.00 Cash, 10:31".
QString SavedLine(const QString &gateId, const GateRecordComposition &record, const QDateTime &now);

struct SignInSaveResult {
    bool Stored = false;
    QString GateID; // the stored record's, also given to the booking row
    Cents Amount = 0;
    QString FailureMessage; // when not stored: the text to show (a failed write has its own)
};

// Save, up to clearing the filter (which the window does next): refills the current booking
// row, composes the record from the state alone (the accepted registry record is the state's
// copy), stores it, and only once stored adds the amount to the group sum, notes the saved line,
// drops the person (and a walk-up's line from bookingLines) and gives the booking its Gate ID. A record the store refuses leaves the
// state as it was; a composition error propagates with nothing stored and the person kept.
SignInSaveResult SaveSignIn(SignInState &state, TdmGate &gate, QStringList &bookingLines,
                            const SignInSettings &settings, const QDateTime &now);
