// The Sign-in page's screen rules: Save check, reminders, minor notice, identification,
// summary, work-area texts, resets and the screen's part of the clicks.
#include "SignInScreen.h"

#include "Membership.h"
#include "util/mrvaUtils.h"

namespace {

bool isBlank(const QString &text)
{
    return TrimSpaces(text).isEmpty();
}

const QString toDoPrefix = QStringLiteral("TO DO - ");
const QString donePrefix = QStringLiteral("DONE - ");

QString withoutPrefix(const QString &text, const QString &prefix)
{
    return StartsWithNoCase(text, prefix) ? text.mid(prefix.size()) : text;
}

} // namespace

// ---- Save check ----

SaveCheckResult SaveCheck(const SignInState &s, TdmGate *gate)
{
    SaveCheckResult result;
    // Nobody to record: a Save now would record whichever booking row happens to be current.
    if (s.NoSelection || s.AlreadySignedIn) {
        result.Caption = QStringLiteral("Save Gate Record");
        return result;
    }
    QStringList &needs = result.Needs;
    if (isBlank(s.GateNotes)) {
        const auto blocks = [](const Reminder &r) { return r.Mark == TaskMark::ToDo && !isBlank(r.Text); };
        if (s.ConfirmRegistryMark == TaskMark::ToDo)
            needs << SaveNeedConfirmRegistry;
        if (s.WalkUpMark == TaskMark::ToDo)
            needs << SaveNeedWalkUp;
        if (s.EventMemberMark == TaskMark::ToDo || s.AffiliateMemberMark == TaskMark::ToDo)
            needs << SaveNeedMembership;
        if (s.IndemnityMark == TaskMark::ToDo && s.IndemnityEnabled)
            needs << SaveNeedIndemnity;
        if (blocks(s.Minor))
            needs << SaveNeedMinorNotice;
        // A reminder by its own words, shortened: the line has one row to say everything.
        for (const Reminder &action : s.Actions)
            if (blocks(action)) {
                const QString text = withoutPrefix(action.Text, toDoPrefix).trimmed();
                if (text.size() <= 30) {
                    needs << text;
                    continue;
                }
                QString cut = text.left(27);
                const qsizetype blank = cut.lastIndexOf(u' ');
                needs << (blank > 10 ? cut.left(blank) : cut).trimmed() + QStringLiteral("...");
            }
        if (s.IDMark == TaskMark::ToDo)
            needs << SaveNeedIdentification;
        if (s.PaymentMark == TaskMark::ToDo && s.PaymentBoxOpen)
            needs << SaveNeedPayment;
    }
    if (isBlank(s.GatePerson))
        needs << SaveNeedGatePerson;
    result.Enabled = needs.isEmpty();
    if (result.Enabled && gate && gate->GateRecordsUsable() && gate->cdsGate.Active())
        result.Caption = QStringLiteral("Save Record # ") + gate->NextGateID();
    else
        result.Caption = QStringLiteral("Save Gate Record");
    return result;
}

QString SaveNeedsText(const SaveCheckResult &check)
{
    return check.Needs.isEmpty() ? QString() : QStringLiteral("Save needs: ") + check.Needs.join(QStringLiteral(", "));
}

QStringList OpenMembershipTasks(const SignInState &s)
{
    QStringList tasks;
    if (s.NoSelection || s.AlreadySignedIn)
        return tasks;
    if (s.ConfirmRegistryMark == TaskMark::ToDo)
        tasks << SaveNeedConfirmRegistry + QStringLiteral(": click, Enter or Space on the person's registry row");
    if (s.WalkUpMark == TaskMark::ToDo)
        tasks << QStringLiteral("No booking: sign in with Casual/Walkup");
    if (s.EventMemberMark == TaskMark::ToDo || s.AffiliateMemberMark == TaskMark::ToDo)
        tasks << QStringLiteral("Membership not current: Event member or Affiliate member");
    if (s.IndemnityMark == TaskMark::ToDo && s.IndemnityEnabled)
        tasks << QStringLiteral("Indemnity out of date: Complete indemnity");
    return tasks;
}

bool GatePersonMissing(const SignInState &s)
{
    return isBlank(s.GatePerson);
}

// ---- reminders ----

QString MarkedReminderText(const QString &text, TaskMark mark)
{
    if (isBlank(text))
        return text;
    switch (mark) {
    case TaskMark::ToDo: return toDoPrefix + withoutPrefix(text, donePrefix);
    case TaskMark::Done: return donePrefix + withoutPrefix(text, toDoPrefix);
    case TaskMark::NotNeeded: break;
    }
    return text;
}

void MarkReminder(Reminder &reminder, TaskMark mark)
{
    if (isBlank(reminder.Text))
        return;
    reminder.Text = MarkedReminderText(reminder.Text, mark);
    reminder.Mark = mark;
}

void ToggleReminder(Reminder &reminder)
{
    MarkReminder(reminder, reminder.Mark == TaskMark::Done ? TaskMark::ToDo : TaskMark::Done);
}

// ---- minor notice and identification ----

void SetMinorNotice(SignInState &s, const QString &text, const SignInSettings &settings)
{
    if (!isBlank(text)) {
        s.Minor.Text = text;
        MarkReminder(s.Minor, TaskMark::ToDo);
        if (settings.IDRequired && s.IDMethod.isEmpty()) {
            s.IDMethod = IDMinorNoNeed;
            s.IDMark = TaskMark::Done;
        }
        return;
    }
    s.Minor.Text.clear();
    if (s.IDMethod == IDMinorNoNeed) {
        if (settings.IDRequired) {
            s.IDMethod.clear();
            s.IDMark = TaskMark::ToDo;
        } else {
            s.IDMark = TaskMark::NotNeeded;
        }
    }
}

bool MinorNoticeShown(const SignInState &s)
{
    return !isBlank(s.Minor.Text);
}

void ResetIdentification(SignInState &s, const SignInSettings &settings)
{
    s.IDMethod.clear();
    // Idle, nobody is there to identify: the task comes with the next person.
    s.IDMark = settings.IDRequired && !s.NoSelection ? TaskMark::ToDo : TaskMark::NotNeeded;
}

void ChooseIdentification(SignInState &s, const QString &method)
{
    s.IDMethod = method;
    s.IDMark = TaskMark::Done;
}

// ---- summary and work-area texts ----

namespace {

// The booking value at an entry's column; a short line reads as empty there.
QString valueAt(const QStringList &row, int column)
{
    return column >= 0 && column < row.size() ? row[column] : QString();
}

} // namespace

QList<SummaryRow> SummaryRows(const ColumnSection &reminderEntries, const QStringList &row)
{
    QList<SummaryRow> rows;
    for (const ColumnEntry &entry : reminderEntries) {
        QString value = valueAt(row, entry.Column);
        if (TdmGate::MatchesCriterion(value, entry.Value))
            rows.append({entry.Key, value});
    }
    return rows;
}

QList<WorkAreaText> ActionEntryTexts(const ColumnSection &actionEntries, const QStringList &row)
{
    QList<WorkAreaText> texts;
    for (const ColumnEntry &entry : actionEntries) {
        QString value = valueAt(row, entry.Column);
        const bool accepted = TdmGate::MatchesCriterion(value, entry.Value);
        texts.append({entry.Key, accepted ? value : QString()});
    }
    return texts;
}

void ApplyWorkAreaTexts(SignInState &s, const QList<WorkAreaText> &texts, const SignInSettings &settings)
{
    for (const WorkAreaText &t : texts) {
        const QString name = TrimSpaces(t.Name);
        if (SameTextNoCase(name, u"Minor")) {
            SetMinorNotice(s, t.Text, settings);
        } else if (SameTextNoCase(name, u"Owed")) {
            QString amount = t.Text;
            amount.remove(u'$');
            s.BookingOwed = ReadCents(amount).value_or(0);
            RecomputeAmount(s, settings);
        } else if (SameTextNoCase(name, u"Car Reg")) {
            s.Numberplate = t.Text;
        } else {
            for (size_t i = 0; i < s.Actions.size(); ++i) {
                if (SameTextNoCase(name, QStringLiteral("Action%1").arg(i + 1))) {
                    s.Actions[i].Text = t.Text;
                    MarkReminder(s.Actions[i], TaskMark::ToDo);
                }
            }
        }
    }
}

int CurrentRecordCounter(const TClientDataSet &bookings)
{
    if (!bookings.Active() || bookings.RecNo() < 1)
        return 0;
    return bookings.FieldByName(QStringLiteral("RecordCounter")).AsInteger();
}

BookingKeys ReadBookingKeys(const TClientDataSet &bookings)
{
    BookingKeys keys;
    if (!bookings.Active() || bookings.RecNo() < 1)
        return keys;
    keys.MundaneName = bookings.FieldByName(QStringLiteral("Mundane Name")).AsString();
    keys.MRVName = bookings.FieldByName(QStringLiteral("MRV Name")).AsString();
    keys.MemberNumber = bookings.FieldByName(QStringLiteral("Member Number")).AsInteger();
    keys.GateID = bookings.FieldByName(QStringLiteral("Gate ID")).AsString();
    return keys;
}

SummaryResult BuildSummary(SignInState &s, const TdmGate &gate, const QStringList &bookingLines,
                           const SignInSettings &settings, KeepTyped keepTyped)
{
    SummaryResult result;
    if (s.WalkUpLine == -1) {
        // A booking: the person is built afresh from it, with nothing of whoever came before.
        const QString notes = s.GateNotes;
        const QString numberplate = s.Numberplate;
        s.DropPerson();
        if (keepTyped == KeepTyped::Yes) {
            s.GateNotes = notes;
            s.Numberplate = numberplate;
        }
    }
    s.FullDetails = false;
    s.AlreadySignedIn = false;
    if (s.NoSelection)
        return result;

    const bool walkUp = s.WalkUpLine != -1;
    qsizetype lineNumber = s.WalkUpLine;
    s.Booking = ReadBookingKeys(gate.cdsBookings);
    if (walkUp) {
        result.MundaneName = s.WalkUpName;
    } else {
        result.MundaneName = s.Booking.MundaneName;
        lineNumber = CurrentRecordCounter(gate.cdsBookings);
        if (lineNumber == 0) // no booking row: nothing to show
            return SummaryResult();
    }
    if (lineNumber < 0 || lineNumber >= bookingLines.size())
        return SummaryResult();
    s.CurrentBookingRow = SplitCommaText(bookingLines[lineNumber]);
    result.Shown = true;
    result.Rows = SummaryRows(gate.ReminderEntries(), s.CurrentBookingRow);

    if (!walkUp && !s.Booking.GateID.isEmpty()) {
        s.AlreadySignedIn = true;
        result.SignedInGateID = s.Booking.GateID;
        return result;
    }
    ResetIdentification(s, settings);
    ApplyWorkAreaTexts(s, ActionEntryTexts(gate.ActionEntries(), s.CurrentBookingRow), settings);
    s.AffiliateName.clear();
    s.AffiliateMemberNumber.clear();
    return result;
}

QString SignedInAsText(const QString &gateId, const QString &recordDate, const QString &gatePerson,
                       const QDateTime &now)
{
    QString text = QStringLiteral("Signed in as ") + gateId;
    // Gate records store their date day first, whatever the short date format is.
    TDateTime when = 0;
    if (TryStrToDateTime(recordDate, when, QStringLiteral("dd/mm/yyyy"))) {
        text += QStringLiteral(" at ") + FormatDateTime(QStringLiteral("hh:nn"), when);
        if (DateOf(when) != DateOf(DateTimeFromQDateTime(now)))
            text += QStringLiteral(" on ") + FormatDateTime(QStringLiteral("dd/mm/yyyy"), when);
    }
    if (!TrimSpaces(gatePerson).isEmpty())
        text += QStringLiteral(" by ") + TrimSpaces(gatePerson);
    return text;
}

// ---- resets, unsaved data, clicks ----

void ResetWorkArea(SignInState &s, const SignInSettings &settings)
{
    ResetIdentification(s, settings);
    RecomputeAmount(s, settings);
    s.Minor.Text.clear();
    for (Reminder &action : s.Actions)
        action.Text.clear();
    s.GateNotes.clear();
    s.Numberplate.clear();
}

void ResetScreen(SignInState &s, const SignInSettings &settings)
{
    s.DropPerson();
    ResetWorkArea(s, settings);
}

bool HasUnsavedData(const SignInState &s)
{
    return !s.WalkUpName.isEmpty() || !s.AffiliateName.isEmpty() || !s.GateNotes.isEmpty();
}

void ForgetUnsavedData(SignInState &s)
{
    s.WalkUpName.clear();
    s.AffiliateName.clear();
    s.AffiliateMemberNumber.clear();
    s.GateNotes.clear();
    s.Numberplate.clear();
}

int FilterChanged(SignInState &s, bool filterEmpty, const SignInSettings &settings)
{
    const int dropped = s.WalkUpLine;
    s.WalkUpLine = -1;
    s.RegistryMatch = false;
    s.Registry = RegistryPerson();
    s.BookingOwed = 0;
    if (filterEmpty) {
        s.NoSelection = true;
        ResetScreen(s, settings);
    }
    return dropped;
}

int BookingClicked(SignInState &s)
{
    // The walk-up line goes too, so no line of an abandoned walk-up stays in the list.
    const int dropped = s.WalkUpLine;
    s.WalkUpLine = -1;
    s.NoSelection = false;
    s.WalkUpMark = TaskMark::NotNeeded;
    return dropped;
}

void AcceptRegistryRow(SignInState &s, const RegistryPerson &record, bool bookingRowExists, const QDateTime &now,
                       const SignInSettings &settings)
{
    ResetMembership(s, settings);
    s.Registry = record;
    s.RegistryMatch = record.Present;
    s.ConfirmRegistryMark = TaskMark::NotNeeded;
    RefreshForRegistryRecord(s, record, now, settings);
    if (!bookingRowExists)
        s.WalkUpMark = TaskMark::ToDo;
}
