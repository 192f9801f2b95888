// edits: the records editor's edit log, read without the window.
#include "CliCommand.h"
#include "CsvOutput.h"
#include "gate/GateEdits.h"
#include "platform/TollwardError.h"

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

const CliRegistrar edits({ QStringLiteral("edits"), QStringLiteral("FILE"), editsCommand });

} // namespace
