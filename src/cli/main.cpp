// tollward-data: reads and writes the program's data files from the command line.
// stdout holds only the result; messages and warnings go to stderr; failure exits 1.
#include "CliCommand.h"
#include "CsvOutput.h"
#include "platform/TollwardError.h"
#include "table/DateTime.h"
#include "util/IniFile.h"
#include "util/MiscSettings.h"
#include "util/mrvaUtils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace {

void printUsage(FILE *to)
{
    QTextStream out(to);
    out << "Usage: tollward-data [--settings FILE] COMMAND [ARGUMENTS]\n\n"
        << "  --settings FILE  take ScrambleKey and SupportEmail from that settings file (and gate-append\n"
        << "                   its SharedGatesFolder)\n\nCommands:\n";
    for (const CliCommand &command : CliCommands())
        out << "  " << command.name << (command.usage.isEmpty() ? "" : " ") << command.usage << "\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    SetCommandLine(args);

    // A site with its own scramble key reads its files with its settings file.
    if (args.size() >= 2 && args.front() == QLatin1String("--settings")) {
        if (!QFileInfo(args[1]).isFile()) {
            WriteStderr(QStringLiteral("The settings file \"%1\" does not exist.\n").arg(args[1]));
            return 1;
        }
        ApplyMiscSettings(ReadMiscSettings(IniFile::load(args[1])));
        SetCliSettingsFile(QFileInfo(args[1]).absoluteFilePath());
        args = args.mid(2);
    }
    // The output formats are fixed, whatever the settings say.
    SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    SetLongTimeFormat(QStringLiteral("hh:nn:ss"));

    if (args.isEmpty() || args.front() == QLatin1String("--help") || args.front() == QLatin1String("-h")) {
        printUsage(args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 1 : 0;
    }
    const CliCommand *command = FindCliCommand(args.front());
    if (!command) {
        WriteStderr(QStringLiteral("Unknown command \"%1\".\n").arg(args.front()));
        printUsage(stderr);
        return 1;
    }
    try {
        return command->run(args.mid(1));
    } catch (const TollwardError &e) {
        WriteStderr(e.message() + u'\n');
        return 1;
    } catch (const SilentAbort &) {
        return 1;
    } catch (const std::exception &e) {
        // Whatever went wrong, a script gets a message and the exit code, never an abort.
        WriteStderr(QString::fromLocal8Bit(e.what()) + u'\n');
        return 1;
    }
}
