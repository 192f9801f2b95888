// edits: the records editor's edit log, read without the window; gate-edit and
// go-live-clear: the editor's Save of one change and Go Live's clearing, each with the
// backup it makes first, for scripts and for proving that a kill loses nothing.
#include "CliCommand.h"
#include "CliPrompter.h"
#include "CsvOutput.h"
#include "gate/GateEdits.h"
#include "gate/GoLive.h"
#include "gate/dmTollward.h"
#include "platform/NullServices.h"
#include "platform/TollwardError.h"
#include "table/DateTime.h"
#include "util/NewFiles.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

int editsCommand(const QStringList &args)
{
    if (args.size() != 1)
        throw TollwardError(QStringLiteral("Usage: tollward-data edits FILE"));
    if (!QFileInfo(args[0]).isFile())
        throw TollwardError(QStringLiteral("The file \"%1\" does not exist.").arg(args[0]));
    QList<QStringList> records = ReadGateEditLog(args[0]);
    // The log begins with its header; one that lost it is printed under the header all the same.
    if (records.isEmpty() || records.front() != GateEditLogFields())
        records.prepend(GateEditLogFields());
    CsvOutput out;
    for (const QStringList &record : records)
        out.addRecord(record);
    out.writeToStdout();
    return 0;
}

// Takes "--name VALUE" out of args; the fallback when absent.
QString takeOption(QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return fallback;
    if (at + 1 >= args.size())
        throw TollwardError(QStringLiteral("The option %1 needs a value.").arg(name));
    const QString value = args[at + 1];
    args.remove(at, 2);
    return value;
}

TDateTime now()
{
    return DateTimeFromQDateTime(QDateTime::currentDateTime());
}

// The gate records of a file that can be read and written; errors otherwise.
void loadUsable(TdmGate &gate, const QString &fileName, const CliPrompter &prompter)
{
    gate.LoadGateRecords(fileName);
    if (prompter.errorCount() > 0 || !gate.GateRecordsUsable())
        throw TollwardError(QStringLiteral("The gate records of \"%1\" could not be read.").arg(fileName));
}

int gateEditCommand(const QStringList &arguments)
{
    QStringList args = arguments;
    const QString event = takeOption(args, QStringLiteral("--event"), QString());
    const QString person = takeOption(args, QStringLiteral("--person"), QString());
    if (args.size() != 4)
        throw TollwardError(
            QStringLiteral("Usage: tollward-data gate-edit FILE GATE-ID FIELD VALUE [--event NAME] [--person NAME]"));
    CliPrompter prompter;
    NoShell shell;
    TdmGate gate(prompter, shell);
    loadUsable(gate, args[0], prompter);
    // As the records editor: no change without a copy of the records as they were.
    const BackupResult backup = MakeBackup(args[0], event, now());
    if (backup.Failed())
        throw TollwardError(QStringLiteral("No backup could be made, so nothing was changed. ") + backup.Reason);
    GateEditSession session(gate);
    if (!gate.FindGateRecord(args[1]))
        throw TollwardError(QStringLiteral("There is no gate record %1 in \"%2\".").arg(args[1], args[0]));
    TField *field = gate.cdsGate.FindField(args[2]);
    if (!field || field->FieldName() == QLatin1String("Gate ID"))
        throw TollwardError(QStringLiteral("A gate record has no field \"%1\" to change.").arg(args[2]));
    gate.cdsGate.Edit();
    field->SetAsString(args[3]);
    gate.cdsGate.Post();
    const QString warning = session.Commit(person, now());
    if (!warning.isEmpty())
        WriteStderr(QStringLiteral("Warning: ") + warning + u'\n');
    WriteStdout(QStringLiteral("saved ") + args[1] + QStringLiteral("\r\n"));
    return 0;
}

int goLiveClearCommand(const QStringList &arguments)
{
    QStringList args = arguments;
    GoLiveClearing clearing;
    clearing.EventPart = takeOption(args, QStringLiteral("--event"), QString());
    clearing.GatePerson = takeOption(args, QStringLiteral("--person"), QString());
    const QString prefix = takeOption(args, QStringLiteral("--prefix"), QStringLiteral("A"));
    if (args.size() != 1)
        throw TollwardError(
            QStringLiteral("Usage: tollward-data go-live-clear FILE [--event NAME] [--person NAME] [--prefix X]"));
    CliPrompter prompter;
    NoShell shell;
    TdmGate gate(prompter, shell);
    // The prefix names the gate's files in the shared gates folder, which learns of the new run.
    gate.UniquePrefix = prefix;
    gate.SetSharedGatesFolder(CliSharedGatesFolder());
    loadUsable(gate, args[0], prompter);
    clearing.Now = now();
    const GoLiveResult result = ClearSignInRecordsWithBackup(gate, QString(), false, clearing);
    const QString line = GoLiveSummaryLine(GoLiveStep::Clear, result);
    if (!result.Done)
        throw TollwardError(line.trimmed());
    if (!gate.LastPublishError().isEmpty())
        WriteStderr(QStringLiteral("Warning: the records are cleared, but the other gates do not know yet: ")
                    + gate.LastPublishError() + u'\n');
    WriteStdout(line);
    return 0;
}

const CliRegistrar edits({QStringLiteral("edits"), QStringLiteral("FILE"), editsCommand});
const CliRegistrar gateEdit({QStringLiteral("gate-edit"),
                             QStringLiteral("FILE GATE-ID FIELD VALUE [--event NAME] [--person NAME]"),
                             gateEditCommand});
const CliRegistrar goLiveClear({QStringLiteral("go-live-clear"),
                                QStringLiteral("FILE [--event NAME] [--person NAME] [--prefix X]"),
                                goLiveClearCommand});

} // namespace
