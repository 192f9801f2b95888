#include "GoLive.h"

#include "GateEdits.h"
#include "dmTollward.h"
#include "platform/Clock.h"
#include "platform/NullServices.h"
#include "platform/TollwardError.h"
#include "util/NewFiles.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

QString stepTitle(GoLiveStep step)
{
    switch (step) {
    case GoLiveStep::Clear: return QStringLiteral("Clear Tollward sign-in records");
    case GoLiveStep::Remove: return QStringLiteral("Remove unencrypted bookings CSV file");
    case GoLiveStep::Fetch: return QStringLiteral("Fetch latest Registry data");
    }
    return QString();
}

// "a", "a and b", "a, b and c".
QString listOfNames(const QStringList &names)
{
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

QString unreadableAtStart(const QString &name)
{
    return name
           + QStringLiteral(" could not be read when Tollward started, so it was left as it is - set it aside, "
                            "restart Tollward and run Go Live again");
}

// Every record's values, in an order of their own: the table may be sorted by any index.
QList<QStringList> sortedRecords(TClientDataSet &table)
{
    QList<QStringList> records = SnapshotGateRecords(table).Records;
    std::sort(records.begin(), records.end());
    return records;
}

// Whether the backup reads back as the records of the table; the reason when not.
QString backupDiffers(TdmGate &gate, const QString &backup)
{
    QuietPrompter quiet;
    NoShell shell;
    TdmGate copy(quiet, shell);
    copy.LoadGateRecords(backup);
    if (!copy.GateRecordsUsable() || !copy.cdsGate.Active())
        return QStringLiteral("the backup %1 could not be read back").arg(ExtractFileName(backup));
    const QList<QStringList> held = sortedRecords(copy.cdsGate);
    const QList<QStringList> records = sortedRecords(gate.cdsGate);
    if (held != records)
        return QStringLiteral("the backup %1 holds %2 records, not the %3 records of %4")
            .arg(ExtractFileName(backup))
            .arg(held.size())
            .arg(records.size())
            .arg(ExtractFileName(gate.GateFileName()));
    return QString();
}

const QString nothingCleared = QStringLiteral(", so no sign-in record was cleared - ");

} // namespace

GoLiveResult GoLiveResult::notDone(const QString &reason, const QString &detail)
{
    return GoLiveResult{false, reason, detail, QString()};
}

QString GoLiveSummaryLine(GoLiveStep step, const GoLiveResult &result)
{
    if (result.Done)
        return stepTitle(step) + QStringLiteral(" - DONE\r\n")
               + (result.Note.isEmpty() ? QString() : QStringLiteral("    (") + result.Note + QStringLiteral(")\r\n"));
    QString line = stepTitle(step) + QStringLiteral(" - NOT DONE: ") + result.Reason + QStringLiteral("\r\n");
    if (!result.Detail.isEmpty())
        line += QStringLiteral("    (") + result.Detail + QStringLiteral(")\r\n");
    return line;
}

QString GoLiveSummaryText(const QString &lines)
{
    return QStringLiteral("The following Go Live processes have been completed:\r\n\r\n") + lines;
}

GoLiveResult ClearSignInRecords(TdmGate &gate, const QString &filterText, bool hideSignedIn)
{
    return ClearSignInRecords(gate, filterText, hideSignedIn, DateTimeFromQDateTime(ProgramClock().now()));
}

GoLiveResult ClearSignInRecords(TdmGate &gate, const QString &filterText, bool hideSignedIn, TDateTime now)
{
    const QString file = gate.GateFileName();
    const QString name = ExtractFileName(file);
    if (!gate.GateRecordsUsable() || !gate.cdsGate.Active())
        return GoLiveResult::notDone(unreadableAtStart(name));

    gate.cdsGate.EmptyDataSet();
    QString note;
    try {
        gate.SaveGateRecords(file);
        note = gate.FinishClearingGateRecords(now);
    } catch (const TollwardError &e) {
        // The file still holds the records: so does the table again, and every booking
        // keeps its sign-in.
        gate.LoadGateRecords(file);
        return GoLiveResult::notDone(name
                                         + QStringLiteral(" could not be written, so no sign-in record was cleared "
                                                          "- make sure its folder can be written to, then run Go "
                                                          "Live again"),
                                     e.message());
    }

    TClientDataSet &bookings = gate.cdsBookings;
    if (bookings.Active()) {
        // Every booking, also those the filter hides.
        gate.SetTableFilter(QString(), false, bookings);
        {
            ControlsDisabler still(bookings);
            TField &gateId = bookings.FieldByName(QStringLiteral("Gate ID"));
            for (bookings.First(); !bookings.Eof(); bookings.Next()) {
                if (gateId.AsString().isEmpty())
                    continue;
                bookings.Edit();
                gateId.SetAsString(QString());
                bookings.Post();
            }
        }
        gate.SetTableFilter(filterText, hideSignedIn, bookings);
        bookings.First();
    }
    GoLiveResult done;
    done.Note = note;
    return done;
}

GoLiveResult ClearSignInRecordsWithBackup(TdmGate &gate, const QString &filterText, bool hideSignedIn,
                                          const GoLiveClearing &clearing)
{
    const QString file = gate.GateFileName();
    const QString name = ExtractFileName(file);
    if (!gate.GateRecordsUsable() || !gate.cdsGate.Active())
        return GoLiveResult::notDone(unreadableAtStart(name));
    const qsizetype count = SnapshotGateRecords(gate.cdsGate).Records.size();

    const BackupResult backup = MakeBackup(file, clearing.EventPart, clearing.Now);
    if (backup.Failed())
        return GoLiveResult::notDone(QStringLiteral("no backup of ") + name + QStringLiteral(" could be made")
                                         + nothingCleared
                                         + QStringLiteral("make sure the Backups folder beside it can be written to, "
                                                          "then run Go Live again"),
                                     backup.Reason);
    if (backup.outcome == BackupResult::Outcome::NoFile && count > 0)
        return GoLiveResult::notDone(name + QStringLiteral(" is missing, so its records have no backup")
                                     + nothingCleared + QStringLiteral("restart Tollward and run Go Live again"));
    if (backup.outcome == BackupResult::Outcome::Made) {
        const QString differs = backupDiffers(gate, backup.FileName);
        if (!differs.isEmpty())
            return GoLiveResult::notDone(differs + nothingCleared
                                         + QStringLiteral("check the disk, then run Go Live again"));
    }

    // The log's entries were about the records cleared now: they go beside their backup.
    const QString log = GateEditLogFileName(file);
    QString logAside;
    if (QFileInfo::exists(log)) {
        NewFileName aside = BackupName(log, clearing.EventPart, clearing.Now);
        try {
            logAside = MoveToNewFile(log, BackupsFolder(file), aside);
        } catch (const TollwardError &e) {
            return GoLiveResult::notDone(QStringLiteral("the edit log ") + ExtractFileName(log)
                                             + QStringLiteral(" could not be moved to the Backups folder")
                                             + nothingCleared
                                             + QStringLiteral("close it if it is open, then run Go Live again"),
                                         e.message());
        }
    }

    GoLiveResult result = ClearSignInRecords(gate, filterText, hideSignedIn, clearing.Now);
    if (!result.Done) {
        // The records stay, and so do the corrections made to them.
        if (!logAside.isEmpty() && !QFileInfo::exists(log))
            QFile::rename(logAside, log);
        return result;
    }

    const GateEdit cleared{GateEdit::Kind::Changed, QString(), QStringLiteral("Go Live"), QString::number(count),
                           ExtractFileName(backup.FileName)};
    try {
        AppendGateEditLog(log, {cleared}, clearing.Now, clearing.GatePerson);
    } catch (const TollwardError &e) {
        result.Note += (result.Note.isEmpty() ? QString() : QStringLiteral("; "))
                       + QStringLiteral("the new edit log could not be begun: ") + e.message();
    }
    return result;
}

QStringList BookingLinesToKeep(const QStringList &bookingLines, int walkUpLine)
{
    QStringList lines = bookingLines;
    if (walkUpLine > 0 && walkUpLine < lines.size())
        lines.removeAt(walkUpLine);
    return lines;
}

GoLiveResult RemoveBookingsCsv(const QStringList &bookingLines, const QString &bookingFile, const QString &reviewFolder,
                               const std::function<void()> &beforeDeleting)
{
    const QString copy = ChangeFileExt(bookingFile, QStringLiteral(".DAT"));
    // A bookings file already named .DAT would be overwritten by its own copy and then deleted.
    if (QFileInfo(copy).absoluteFilePath().compare(QFileInfo(bookingFile).absoluteFilePath(), Qt::CaseInsensitive) == 0)
        return GoLiveResult::notDone(
            ExtractFileName(bookingFile)
            + QStringLiteral(" already has the scrambled copy's name, so it was kept - rename it "
                             "to end in .csv, then run Go Live again"));
    try {
        SaveLinesFile(bookingLines, copy);
    } catch (const TollwardError &e) {
        return GoLiveResult::notDone(QStringLiteral("the scrambled copy ") + ExtractFileName(copy)
                                         + QStringLiteral(" could not be written, so ") + ExtractFileName(bookingFile)
                                         + QStringLiteral(" was kept - make sure its folder can be written to, then "
                                                          "run Go Live again"),
                                     e.message());
    }

    QString folder = reviewFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    QStringList present;
    for (const QString &name : {bookingFile, folder + QStringLiteral("PrunedBookings.csv"),
                                folder + QStringLiteral("TransformedBookings.csv")})
        if (QFileInfo(name).isFile())
            present << name;
    if (present.isEmpty())
        return {};
    if (beforeDeleting)
        beforeDeleting();

    QStringList failed, details;
    for (const QString &name : present) {
        QFile file(name);
        if (!file.remove() && file.exists()) {
            failed << ExtractFileName(name);
            details << name + QStringLiteral(": ") + file.errorString();
        }
    }
    if (failed.isEmpty())
        return {};
    const QString them = failed.size() == 1 ? QStringLiteral("it") : QStringLiteral("them");
    return GoLiveResult::notDone(listOfNames(failed) + QStringLiteral(" could not be deleted - please delete ") + them
                                     + QStringLiteral(" by hand; the scrambled copy ") + ExtractFileName(copy)
                                     + QStringLiteral(" holds the bookings"),
                                 details.join(QStringLiteral("; ")));
}

GoLiveResult FetchResult(int australianRecords, bool cancelled)
{
    if (cancelled)
        return GoLiveResult::notDone(
            QStringLiteral("the fetch was cancelled - click Fetch on the Setup page when the connection is ready"));
    if (australianRecords <= 0)
        return GoLiveResult::notDone(
            QStringLiteral("the Australian registry sent no records, so its members are as they were - check the "
                           "internet connection, then click Fetch on the Setup page"));
    return {};
}
