// merge: the gate records files of several gate computers combined into one.
#include "CliCommand.h"
#include "CsvOutput.h"
#include "gate/GateFileLock.h"
#include "gate/GateMerge.h"
#include "gate/dmTollward.h"
#include "platform/NullServices.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"

#include <QFileInfo>

namespace {

bool isOneOf(const QString &fileName, const QStringList &fileNames)
{
    const QString path = QFileInfo(fileName).canonicalFilePath();
    for (const QString &name : fileNames)
        if (QFileInfo(name).canonicalFilePath() == path)
            return true;
    return false;
}

int mergeCommand(const QStringList &arguments)
{
    QStringList args = arguments;
    const bool replace = args.removeAll(QStringLiteral("--replace")) > 0;
    if (args.size() < 2)
        throw TollwardError(QStringLiteral("Usage: tollward-data merge OUT.dat IN.dat... [--replace]"));
    const QString out = args.front();
    const QStringList inputs = args.mid(1);
    // A forgotten OUT would make the first computer's file the result, and its own
    // records would be gone: an existing file is only replaced by a merge that reads it.
    const bool exists = QFileInfo::exists(out);
    if (exists && !isOneOf(out, inputs))
        throw TollwardError(QStringLiteral("The file \"%1\" exists and is not one of the files to combine. "
                                           "Nothing was written: name a new file, or that one among the files "
                                           "to combine.")
                                .arg(out));
    // This computer's own file would then hold the other computers' takings in its day totals.
    if (exists && !replace)
        throw TollwardError(QStringLiteral("The file \"%1\" is one of the files to combine. Nothing was written: "
                                           "name a new file, or add --replace to write the combined records over it.")
                                .arg(out));
    // Never under the feet of the window that records sign-ins in it.
    GateFileLock lock(out);
    if (!lock.TryLock())
        throw TollwardError(lock.Holder() + QStringLiteral("\r\nNothing was written."));
    QuietPrompter quiet;
    NoShell shell;
    TdmGate merged(quiet, shell);
    const GateMergeReport report = MergeGateRecordFiles(inputs, merged);
    SaveMergedGateRecords(report, merged, out);
    WriteStdout(JoinLines(report.Lines()));
    return 0;
}

const CliRegistrar merge({QStringLiteral("merge"), QStringLiteral("OUT.dat IN.dat... [--replace]"), mergeCommand});

} // namespace
