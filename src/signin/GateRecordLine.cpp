// The gate record line of a sign-in, and Save's order: store, then mark and sum.
#include "GateRecordLine.h"

#include "SignInMessages.h"
#include "SignInScreen.h"
#include "gate/dmTollward.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"

#include <QScopeGuard>

QStringList PersonBookingRow(const SignInState &s, const TdmGate &gate, const QStringList &bookingLines)
{
    const qsizetype line = s.WalkUpLine != -1 ? s.WalkUpLine : CurrentRecordCounter(gate.cdsBookings);
    // Line 0 holds the column headings, never a person's values.
    if (line < 1 || line >= bookingLines.size())
        return QStringList();
    return SplitCommaText(bookingLines[line]);
}

GateRecordComposition ComposeGateRecord(const SignInState &s, const TdmGate &gate, const SignInSettings &settings,
                                        const QDateTime &now)
{
    const auto field = [&](const char *name) {
        return gate.GetBookingField(QString::fromLatin1(name), s.CurrentBookingRow);
    };
    const MembershipRecord membership = MembershipStatus(s, settings);
    const bool feeCharged = FeeCharged(s, settings);
    const Cents fee = feeCharged ? FeeForPerson(s, settings) : 0;

    GateRecordComposition record;
    record.Amount = s.BookingOwed + fee;
    record.Values = {
        FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), DateTimeFromQDateTime(now)),
        field("Booking ID"),
        field("Mundane Name"),
        field("MRV Name"),
        field("Email"),
        membership.MemberNumber,
        membership.Status,
        feeCharged ? FormatPlainAmount(fee) : QString(),
        field("Booking Type"),
        field("Age Category"),
        record.Amount != 0 ? FormatAmount(record.Amount) : QString(),
        s.HowPaid.isEmpty() ? QString() : s.HowPaid + u' ' + s.TransactionNumber,
        s.IDMethod,
        s.Numberplate,
        s.GatePerson,
        s.GateNotes,
    };
    // The line has no way to carry a double quote inside a value.
    QStringList quoted;
    for (QString &value : record.Values) {
        value = QuotesToApostrophes(value);
        quoted.append(u'"' + value + u'"');
    }
    record.Line = quoted.join(u',');
    return record;
}

QString SavedLine(const QString &gateId, const GateRecordComposition &record, const QDateTime &now)
{
    // Values: 2 Mundane Name, 6 MemberStatus, 11 HowPaid.
    QString line = QStringLiteral("Saved ") + gateId + QStringLiteral(" \u2014 ") + record.Values.value(2)
                   + QStringLiteral(", ") + record.Values.value(6);
    if (record.Amount != 0) {
        line += QStringLiteral(", ")
                + (record.Amount < 0 ? QStringLiteral("refunded ") + FormatCurrency(-record.Amount)
                                     : FormatCurrency(record.Amount));
        const QString howPaid = record.Values.value(11).trimmed();
        if (!howPaid.isEmpty())
            line += u' ' + howPaid;
    }
    return line + QStringLiteral(", ") + FormatDateTime(QStringLiteral("hh:nn"), DateTimeFromQDateTime(now));
}

SignInSaveResult SaveSignIn(SignInState &s, TdmGate &gate, QStringList &bookingLines, const SignInSettings &settings,
                            const QDateTime &now)
{
    s.CurrentBookingRow = PersonBookingRow(s, gate, bookingLines);
    const bool booking = s.WalkUpLine == -1 && CurrentRecordCounter(gate.cdsBookings) >= 1;
    const GateRecordComposition record = ComposeGateRecord(s, gate, settings, now);

    SignInSaveResult result;
    result.Amount = record.Amount;
    try {
        result.GateID = gate.AppendGateRecord(record.Line);
        result.Stored = true;
    } catch (const TollwardWriteError &error) {
        result.FailureMessage = SignInMessages::saveWriteFailed(error.reason());
        return result;
    } catch (const TollwardError &error) {
        result.FailureMessage = SignInMessages::saveFailed(error.message());
        return result;
    }
    NoteSavedAmount(s, record.Amount);
    s.LastSaved = SavedLine(result.GateID, record, now);
    // The sign-in is over: nothing of this person may reach the next (a walk-up's line has done
    // its work), and the booking's change below must not bring them back on screen.
    if (s.WalkUpLine >= 1 && s.WalkUpLine < bookingLines.size())
        bookingLines.removeAt(s.WalkUpLine);
    s.DropPerson();
    s.NoSelection = true;
    if (booking) {
        TClientDataSet &bookings = gate.cdsBookings;
        bookings.Edit();
        auto cancelOnFailure = qScopeGuard([&bookings] { bookings.Cancel(); });
        bookings.FieldByName(QStringLiteral("Gate ID")).SetAsString(result.GateID);
        bookings.Post();
        cancelOnFailure.dismiss();
    }
    return result;
}
