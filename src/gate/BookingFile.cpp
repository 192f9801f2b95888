// Loading the booking records CSV or its scrambled copy.
#include "BookingFile.h"

#include "dmTollward.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "util/IniFile.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QFileInfo>

bool LoadBookingFile(TdmGate &gate, const QString &fileName, const BookingRules &rules, bool saveCopies,
                     QStringList &bookingLines, Prompter &prompter, const Clock &clock,
                     const std::function<void()> &beforeImport)
{
    // A folder is no booking file: an empty booking file name resolves to the data folder.
    const QFileInfo csv(fileName);
    if (csv.isFile() && csv.lastModified() > clock.now())
        prompter.warning(QStringLiteral("This computer's date & time (or that of the booking file) appears to be "
                                        "incorrect.\r\nPlease check it before continuing!"));

    if (!BookingFileFound(fileName)) {
        prompter.warning(QStringLiteral("Booking file ") + fileName
                         + QStringLiteral(" not found!\r\nPlease check it before continuing!"));
        return false;
    }
    QStringList lines;
    const bool fromCsv = csv.isFile();
    if (fromCsv) {
        // Reading takes no lock, so a file a spreadsheet holds open is still read.
        lines = ReadTextFileLines(fileName);
    } else {
        lines = LoadLinesFile(ChangeFileExt(fileName, QStringLiteral(".DAT")));
    }
    if (lines.isEmpty())
        return false;

    if (beforeImport)
        beforeImport();
    gate.ImportBookings(lines, rules, saveCopies, fromCsv);
    bookingLines = std::move(lines);
    return true;
}

bool BookingFileFound(const QString &fileName)
{
    return QFileInfo(fileName).isFile() || QFileInfo(ChangeFileExt(fileName, QStringLiteral(".DAT"))).isFile();
}

BookingRules ReadBookingRules(const IniFile &ini)
{
    BookingRules rules;
    rules.Transforms = ini.sectionLines(QStringLiteral("Transforms"));
    rules.CasualFieldNames = ini.sectionLines(QStringLiteral("CasualFieldNames"));
    rules.BookingGridFields = ini.sectionLines(QStringLiteral("BookingGridFields"));
    rules.ActionFields = ini.sectionLines(QStringLiteral("ActionFields"));
    rules.ReminderFields = ini.sectionLines(QStringLiteral("ReminderFields"));
    rules.RowSelections = ini.sectionLines(QStringLiteral("RowSelections"));
    return rules;
}
