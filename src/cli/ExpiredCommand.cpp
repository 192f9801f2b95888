// expired: the expired-membership report's result lines for an event's bookings against a
// registry file, without fetching.
#include "CliCommand.h"
#include "CliPrompter.h"
#include "CsvOutput.h"
#include "gate/BookingFile.h"
#include "gate/dmTollward.h"
#include "platform/Clock.h"
#include "platform/NullServices.h"
#include "platform/TollwardError.h"
#include "registry/ExpiredReport.h"
#include "registry/dmMRVAReg.h"
#include "util/IniFile.h"
#include "util/MiscSettings.h"
#include "util/mrvaUtils.h"

#include <QFileInfo>

namespace {

const QString usage = QStringLiteral("expired SETTINGS.INI [--registry FILE]");

int expiredCommand(const QStringList &arguments)
{
    QStringList args = arguments;
    QString registryFile;
    const qsizetype at = args.indexOf(QStringLiteral("--registry"));
    if (at >= 0) {
        if (at + 1 >= args.size())
            throw TollwardError(QStringLiteral("Usage: tollward-data %1").arg(usage));
        registryFile = args[at + 1];
        args.remove(at, 2);
    }
    if (args.size() != 1)
        throw TollwardError(QStringLiteral("Usage: tollward-data %1").arg(usage));
    const QString settingsName = ExistingSettingsFile(args[0]);
    if (registryFile.isEmpty())
        registryFile = ProgramFolder() + QStringLiteral("MembersTollward.dat");
    // A report only reads: no empty registry is made in the place of a missing one.
    if (!QFileInfo(registryFile).isFile() && !QFileInfo(ChangeFileExt(registryFile, QStringLiteral(".xml"))).isFile())
        throw TollwardError(QStringLiteral("The registry file \"%1\" does not exist.").arg(registryFile));

    const IniFile ini = IniFile::load(settingsName);
    ApplyMiscSettings(ReadMiscSettings(ini));
    SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    const QString dataFolder = ExtractFilePath(settingsName);

    const BookingRules rules = ReadBookingRules(ini);

    CliPrompter prompter;
    NoShell shell;
    NoHttp http;
    SystemClock clock;
    TdmGate gate(prompter, shell);
    gate.SettingsFileName = settingsName;
    // The bookings carry their sign-ins from the gate records; the report reads neither.
    gate.LoadGateRecords(dataFolder + QStringLiteral("Tollward.dat"));
    const QString bookingFile = ResolvePath(
        dataFolder, ini.readString(QStringLiteral("TfmTollwardMain"), QStringLiteral("edRawBookingsInfo")));
    QStringList bookingLines;
    if (!LoadBookingFile(gate, bookingFile, rules, false, bookingLines, prompter, clock)
        && !BookingFileFound(bookingFile))
        return 1; // the "not found" warning is on stderr

    TdmMRVA registry(prompter, clock, http);
    registry.SetRegistryFile(registryFile);
    registry.OpenRegistry(registryFile, QString(), QString());
    if (prompter.errorCount() > 0)
        return 1;
    // The order the window's registry has after start-up, so a number two members share
    // finds the same one.
    registry.cdsMembers.SetIndexName(QStringLiteral("iLast Name"));

    CsvOutput out;
    out.addRecord({QStringLiteral("Email"), QStringLiteral("Member Number")});
    const QStringList lines = ExpiredMemberLines(gate.cdsBookings, registry.cdsMembers,
                                                 DateTimeFromQDateTime(clock.now()));
    for (const QString &line : lines) {
        const qsizetype comma = line.lastIndexOf(u','); // the number holds none
        out.addRecord({line.left(comma), line.mid(comma + 1)});
    }
    out.writeToStdout();
    return 0;
}

const CliRegistrar expired({QStringLiteral("expired"), usage, expiredCommand});

} // namespace
