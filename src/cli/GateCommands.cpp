// bookings, gate-append, gate-export, day-totals: the booking import and the gate
// records, run without the window.
#include "CliCommand.h"
#include "CliPrompter.h"
#include "CsvOutput.h"
#include "gate/BookingFile.h"
#include "gate/GateFileLock.h"
#include "gate/GateMerge.h"
#include "gate/dmTollward.h"
#include "platform/Clock.h"
#include "platform/NullServices.h"
#include "platform/Shell.h"
#include "platform/TollwardError.h"
#include "table/TClientDataSet.h"
#include "util/IniFile.h"
#include "util/MiscSettings.h"
#include "util/mrvaUtils.h"

#include <QFileInfo>
#include <cmath>

namespace {

// The command line opens nothing on a desktop.
QString usageError(const QString &usage)
{
    return QStringLiteral("Usage: tollward-data %1").arg(usage);
}

// Takes "--name VALUE" out of args; false when absent.
bool takeOption(QStringList &args, const QString &name, QString &value)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return false;
    if (at + 1 >= args.size())
        throw TollwardError(QStringLiteral("The option %1 needs a value.").arg(name));
    value = args[at + 1];
    args.remove(at, 2);
    return true;
}

bool takeFlag(QStringList &args, const QString &name)
{
    return args.removeAll(name) > 0;
}

// Gate records of a file; false when the file could not be read (the message is on stderr).
bool loadGate(TdmGate &gate, const QString &fileName, const CliPrompter &prompter)
{
    gate.LoadGateRecords(fileName);
    return prompter.errorCount() == 0 && gate.GateRecordsUsable();
}

int bookingsCommand(const QStringList &arguments)
{
    QStringList args = arguments;
    const bool lines = takeFlag(args, QStringLiteral("--lines"));
    if (args.size() != 1)
        throw TollwardError(usageError(QStringLiteral("bookings [--lines] SETTINGS.INI")));
    const QString settingsName = ExistingSettingsFile(args[0]);

    const IniFile ini = IniFile::load(settingsName);
    ApplyMiscSettings(ReadMiscSettings(ini));
    // The output's date format is fixed, whatever the settings say.
    SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    const QString dataFolder = ExtractFilePath(settingsName);

    const BookingRules rules = ReadBookingRules(ini);

    CliPrompter prompter;
    NoShell shell;
    SystemClock clock;
    TdmGate gate(prompter, shell);
    gate.SettingsFileName = settingsName;
    if (!loadGate(gate, dataFolder + QStringLiteral("Tollward.dat"), prompter))
        return 1;

    const QString bookingFile = ResolvePath(
        dataFolder, ini.readString(QStringLiteral("TfmTollwardMain"), QStringLiteral("edRawBookingsInfo")));
    QStringList bookingLines;
    const bool loaded = LoadBookingFile(gate, bookingFile, rules, false, bookingLines, prompter, clock);
    if (!loaded && !BookingFileFound(bookingFile))
        return 1; // the "not found" warning is on stderr

    if (lines) {
        WriteStdout(JoinLines(bookingLines));
        return 0;
    }
    CsvOutput out;
    QStringList names;
    for (const TField *field : gate.cdsBookings.Fields())
        names << field->FieldName();
    out.addRecord(names);
    if (gate.cdsBookings.Active()) {
        QStringList values;
        for (gate.cdsBookings.First(); !gate.cdsBookings.Eof(); gate.cdsBookings.Next()) {
            values.clear();
            for (const TField *field : gate.cdsBookings.Fields())
                values << field->AsString();
            out.addRecord(values);
        }
    }
    out.writeToStdout();
    return 0;
}

// The window composes every gate record line with the date and time of the sign-in
// first; a line typed here must have it too, or the day totals of the whole file fail.
void requireSignInDate(const QString &line)
{
    QString rest = line;
    bool quoteState = false;
    const QString date = ReadCsvField(rest, quoteState);
    const qsizetype space = date.indexOf(u' ');
    const bool hasTime = space > 0 && !TrimSpaces(date.mid(space)).isEmpty();
    TDateTime when = 0;
    if (!hasTime || !TryStrToDateTime(date, when, QStringLiteral("dd/mm/yyyy")))
        throw TollwardError(QStringLiteral("The gate record line must begin with the date and time of the "
                                           "sign-in (DD/MM/YYYY HH:NN), not '%1'. Nothing was stored.")
                                .arg(date));
}

// The values of a gate record line read strictly: each value bare or in double quotes
// (a quote inside doubled), spaces around it, commas between. Empty when the line reads;
// otherwise why not, for the user.
QString readGateRecordValues(const QString &line, QStringList &values)
{
    values.clear();
    const qsizetype n = line.size();
    qsizetype at = 0;
    const auto skipSpaces = [&] {
        while (at < n && line[at] == u' ')
            ++at;
    };
    for (;;) {
        const int number = int(values.size()) + 1;
        QString value;
        skipSpaces();
        if (at < n && line[at] == u'"') {
            ++at;
            for (;;) {
                if (at >= n)
                    return QStringLiteral("value %1 opens a double quote that is never closed").arg(number);
                if (line[at] == u'"') {
                    if (at + 1 < n && line[at + 1] == u'"') {
                        value += u'"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                value += line[at++];
            }
            skipSpaces();
            if (at < n && line[at] != u',')
                return QStringLiteral("value %1 (\"%2\") is followed by \"%3\": a double quote inside a value must be "
                                      "written twice")
                    .arg(number)
                    .arg(value, line.mid(at, 20));
        } else {
            const qsizetype end = line.indexOf(u',', at);
            value = line.mid(at, end < 0 ? -1 : end - at);
            if (value.contains(u'"'))
                return QStringLiteral("value %1 (%2) holds a double quote but is not in double quotes")
                    .arg(number)
                    .arg(value);
            at = end < 0 ? n : end;
        }
        values << value;
        if (at >= n)
            break;
        ++at; // the comma
    }
    if (values.size() > 16)
        return QStringLiteral("it holds %1 values, and a gate record line has at most 16").arg(values.size());
    return QString();
}

int gateAppendCommand(const QStringList &arguments)
{
    QStringList args = arguments;
    QString prefix = QStringLiteral("A");
    takeOption(args, QStringLiteral("--prefix"), prefix);
    if (args.size() != 2)
        throw TollwardError(usageError(QStringLiteral("gate-append FILE LINE [--prefix X]")));
    requireSignInDate(args[1]);
    QStringList values;
    const QString problem = readGateRecordValues(args[1], values);
    if (!problem.isEmpty())
        throw TollwardError(QStringLiteral("The gate record line cannot be read: ") + problem
                            + QStringLiteral(". Nothing was stored."));
    // The window that has this event open is the file's one writer.
    GateFileLock lock(args[0]);
    if (!lock.TryLock())
        throw TollwardError(lock.Holder() + QStringLiteral("\r\nNothing was stored."));
    CliPrompter prompter;
    NoShell shell;
    TdmGate gate(prompter, shell);
    gate.UniquePrefix = prefix;
    // The event's settings name the folder the gate computers share: the record goes there too.
    gate.SetSharedGatesFolder(CliSharedGatesFolder());
    if (!loadGate(gate, args[0], prompter))
        return 1;
    // The values as read above, so the store reads exactly these.
    QStringList quoted;
    for (const QString &value : values)
        quoted << u'"' + QString(value).replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
    const QString id = gate.AppendGateRecord(quoted.join(u','));
    // The store keeps each field to its width; say where it had to cut.
    for (qsizetype k = 0; k < values.size(); ++k) {
        const TField &field = *gate.cdsGate.Fields()[size_t(k + 1)];
        const QString value = values[k].trimmed();
        if (field.Size() > 0 && value.size() > field.Size())
            WriteStderr(QStringLiteral("Warning: \"%1\" keeps %2 characters: \"%3\" was stored as \"%4\".\n")
                            .arg(field.FieldName())
                            .arg(field.Size())
                            .arg(value, field.AsString()));
    }
    if (!gate.LastPublishError().isEmpty())
        WriteStderr(QStringLiteral("Warning: the record is stored, but the other gates do not see it yet: ")
                    + gate.LastPublishError() + u'\n');
    WriteStdout(id + QStringLiteral("\r\n"));
    return 0;
}

int gateExportCommand(const QStringList &arguments)
{
    QStringList args = arguments;
    QString filter;
    takeOption(args, QStringLiteral("--filter"), filter);
    if (args.size() != 2)
        throw TollwardError(usageError(QStringLiteral("gate-export FILE OUT [--filter TEXT]")));
    if (!QFileInfo(args[0]).isFile())
        throw TollwardError(QStringLiteral("The file \"%1\" does not exist.").arg(args[0]));
    CliPrompter prompter;
    NoShell shell;
    TdmGate gate(prompter, shell);
    if (!loadGate(gate, args[0], prompter))
        return 1;
    gate.SetTableFilter(filter, false, gate.cdsGate);
    gate.ExportGateRecords(args[1]);
    return 0;
}

QString shortestAmount(double value)
{
    return FloatToPlainText(std::round(value * 100.0) / 100.0);
}

QString totalsText(double cash, double eftpos)
{
    return QStringLiteral("Cash: $") + shortestAmount(cash) + QStringLiteral("\r\nEFTPOS: $") + shortestAmount(eftpos)
           + QStringLiteral("\r\n");
}

// Several files: each file's totals under its name, then the combined totals, in which a
// record that two files hold (a copied file) counts once.
int dayTotalsCommand(const QStringList &args)
{
    if (args.size() < 2)
        throw TollwardError(usageError(QStringLiteral("day-totals FILE... DD/MM/YYYY")));
    const QStringList files = args.mid(0, args.size() - 1);
    for (const QString &file : files)
        if (!QFileInfo(file).isFile())
            throw TollwardError(QStringLiteral("The file \"%1\" does not exist.").arg(file));
    TDateTime day = 0;
    if (!TryStrToDate(args.back(), day, QStringLiteral("dd/mm/yyyy")))
        throw TollwardError(QStringLiteral("'%1' is not a valid date (DD/MM/YYYY).").arg(args.back()));
    QString text;
    for (const QString &file : files) {
        CliPrompter prompter;
        NoShell shell;
        TdmGate gate(prompter, shell);
        if (!loadGate(gate, file, prompter))
            return 1;
        double cash = 0, eftpos = 0;
        gate.DayTotals(day, cash, eftpos);
        if (files.size() > 1)
            text += file + QStringLiteral(":\r\n");
        text += totalsText(cash, eftpos);
    }
    if (files.size() > 1) {
        QuietPrompter quiet;
        NoShell shell;
        TdmGate merged(quiet, shell);
        const GateMergeReport report = MergeGateRecordFiles(files, merged);
        for (const GateMergeReport::FileCount &file : report.files)
            for (const auto &[from, ids] : file.copies)
                WriteStderr(QStringLiteral("Warning: %1 of the %2 gate records of \"%3\" are also in \"%4\": they "
                                           "count once in the combined totals.\n")
                                .arg(ids.size())
                                .arg(file.records)
                                .arg(file.file, from));
        for (const QString &line : report.ClashLines())
            WriteStderr(QStringLiteral("Warning: ") + line + QStringLiteral(": both count.\n"));
        double cash = 0, eftpos = 0;
        merged.DayTotals(day, cash, eftpos);
        text += QStringLiteral("Combined:\r\n") + totalsText(cash, eftpos);
    }
    WriteStdout(text);
    return 0;
}

const CliRegistrar bookings({QStringLiteral("bookings"), QStringLiteral("[--lines] SETTINGS.INI"), bookingsCommand});
const CliRegistrar gateAppend({QStringLiteral("gate-append"), QStringLiteral("FILE LINE [--prefix X]"),
                               gateAppendCommand});
const CliRegistrar gateExport({QStringLiteral("gate-export"), QStringLiteral("FILE OUT [--filter TEXT]"),
                               gateExportCommand});
const CliRegistrar dayTotals({QStringLiteral("day-totals"), QStringLiteral("FILE... DD/MM/YYYY"), dayTotalsCommand});

} // namespace
