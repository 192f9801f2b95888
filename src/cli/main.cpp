// tollward-data: reads and writes the program's data files from the command line.
// stdout holds only the result; messages and warnings go to stderr; failure exits 1.
#include "CliCommand.h"
#include "platform/TollwardError.h"
#include "table/DateTime.h"
#include "util/mrvaUtils.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {

void printUsage(FILE *to)
{
    QTextStream out(to);
    out << "Usage: tollward-data COMMAND [ARGUMENTS]\n\nCommands:\n";
    for (const CliCommand &command : CliCommands())
        out << "  " << command.name << (command.usage.isEmpty() ? "" : " ") << command.usage << "\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    SetCommandLine(args);
    SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    SetLongTimeFormat(QStringLiteral("hh:nn:ss"));

    if (args.isEmpty() || args.front() == QLatin1String("--help") || args.front() == QLatin1String("-h")) {
        printUsage(args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 1 : 0;
    }
    const CliCommand *command = FindCliCommand(args.front());
    if (!command) {
        QTextStream(stderr) << "Unknown command \"" << args.front() << "\".\n";
        printUsage(stderr);
        return 1;
    }
    try {
        return command->run(args.mid(1));
    } catch (const TollwardError &e) {
        QTextStream(stderr) << e.message() << "\n";
        return 1;
    } catch (const SilentAbort &) {
        return 1;
    }
}
