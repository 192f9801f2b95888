// paths: where this installation keeps the files of its program folder (src/util/ProgramFolders.h),
// so support staff can find the registry file or the help document on a gate computer.
#include "CliCommand.h"
#include "CsvOutput.h"
#include "platform/TollwardError.h"
#include "util/ProgramFolders.h"

#include <QCoreApplication>

namespace {

int pathsCommand(const QStringList &args)
{
    if (!args.isEmpty())
        throw TollwardError(QStringLiteral("Usage: tollward-data paths"));
    // Tollward beside this program sees the same folders: they follow from the folder of the
    // executable, which the two programs share.
    const ProgramFolders folders = ProgramFoldersOf(QCoreApplication::applicationFilePath());
    CsvOutput out;
    out.addRecord({QStringLiteral("Name"), QStringLiteral("Path")});
    out.addRecord({QStringLiteral("Program folder"), folders.program});
    out.addRecord({QStringLiteral("Installed files"), folders.shared});
    out.addRecord({QStringLiteral("Registry file"), folders.program + QStringLiteral("MembersTollward.dat")});
    out.addRecord({QStringLiteral("Group file"), folders.program + QStringLiteral("groups.csv")});
    out.addRecord({QStringLiteral("Help document"), folders.shared + QStringLiteral("Tollward.rtf")});
    out.addRecord({QStringLiteral("Default settings file"), folders.program + QStringLiteral("Tollward.INI")});
    out.writeToStdout();
    return 0;
}

const CliRegistrar paths({QStringLiteral("paths"), QString(), pathsCommand});

} // namespace
