// The booking import, the booking file, booking field access and the search filter.
#include "FakePrompter.h"
#include "FakeShell.h"
#include "FixedClock.h"
#include "gate/BookingFile.h"
#include "gate/dmTollward.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString header = QStringLiteral("Booking ID,First Name,Last Name,Society Name,Member No,Ticket,Age,E-mail,"
                                      "Status,Notes");

BookingRules standardRules()
{
    BookingRules rules;
    rules.BookingGridFields = {"Mundane Name=First Name[+]Last Name",
                               "MRV Name=Society Name",
                               "Member Number=Member No",
                               "Booking Type=Ticket",
                               "Age Category=Age",
                               "Email=E-mail",
                               "Booking ID=Booking ID"};
    return rules;
}

QStringList bookingsCsv()
{
    return {header, "B12,Ann,Smith,Lady Ann,4123,Adult weekend,Adult,ann@example.org,Confirmed,",
            "B1,Bob,Osmium,Bob the Bold,77,Day,Adult,bob@example.org,Paid in full,test booking",
            "B3,Cy,Ng,,,Child weekend,Child,cy@example.org,pending,"};
}

QString gateLine(const QString &bookingId, const QString &name)
{
    return QStringLiteral("\"05/03/2025 09:15\",\"%1\",\"%2\",\"\",\"\",\"\",\"Current\"").arg(bookingId, name);
}

// The bookings table in its order, as "name|Gate ID|RecordCounter".
QStringList tableRows(TdmGate &gate, const QString &fields = QStringLiteral("Mundane Name;Gate ID;RecordCounter"))
{
    QStringList rows;
    const QStringList names = fields.split(u';');
    for (gate.cdsBookings.First(); !gate.cdsBookings.Eof(); gate.cdsBookings.Next()) {
        QStringList values;
        for (const QString &name : names)
            values << gate.cdsBookings.FieldByName(name).AsString();
        rows << values.join(u'|');
    }
    return rows;
}

void writeBytes(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestBookings : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    FakePrompter prompter;
    FakeShell shell;
    FixedClock clock{QDateTime(QDate(2030, 1, 1), QTime(9, 0))};

    QStringList import(TdmGate &gate, const QStringList &raw, const BookingRules &rules, bool fromCsv = true,
                       bool saveCopies = false)
    {
        QStringList lines = raw;
        gate.ImportBookings(lines, rules, saveCopies, fromCsv);
        return lines;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        SetSupportEmail(QStringLiteral("help@example.org"));
    }
    void init() { prompter.clear(); }

    void importFillsTheBookingsTable()
    {
        TdmGate gate(prompter, shell);
        const QStringList lines = import(gate, bookingsCsv(), standardRules());
        QCOMPARE(gate.cdsBookings.IndexName(), QStringLiteral("iMundane Name"));
        QCOMPARE(gate.cdsBookings.RecNo(), 1);
        QCOMPARE(tableRows(gate, "Mundane Name;MRV Name;Member Number;Booking Type;Age Category;Email;Booking ID;"
                                 "RecordCounter"),
                 (QStringList{"Ann Smith|Lady Ann|4123|Adult weekend|Adult|ann@example.org|B12|1",
                              "Bob Osmium|Bob the Bold|77|Day|Adult|bob@example.org|B1|2",
                              "Cy Ng|||Child weekend|Child|cy@example.org|B3|3"}));
        // The combined column is in the header list and on every data line, not in line 0.
        QCOMPARE(gate.BookingHeader().back(), QStringLiteral("First NameLast Name"));
        QCOMPARE(SplitCommaText(lines[0]).size(), 11);
        QCOMPARE(SplitCommaText(lines[1]).value(10), QStringLiteral("Ann Smith"));
        QCOMPARE(gate.BookingGridEntries()[0].Column, 10);
        QCOMPARE(gate.cdsBookings.FieldByName("Mundane Name").DisplayLabel(), QStringLiteral("Name"));
        QCOMPARE(gate.cdsBookings.FieldByName("Member Number").DisplayLabel(), QStringLiteral("Mem#"));
    }

    void memberNumbers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("zero leaves the field empty") << "0"
                                                     << "";
        QTest::newRow("a negative number leaves it empty") << "-5"
                                                           << "";
        QTest::newRow("letters leave it empty") << "abc"
                                                << "";
        QTest::newRow("an empty value leaves it empty") << ""
                                                        << "";
        QTest::newRow("a leading zero is dropped") << "0123"
                                                   << "123";
    }

    void memberNumbers()
    {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        TdmGate gate(prompter, shell);
        import(gate, {header, "B1,Ann,Smith,,\"" + value + "\",Day,Adult,a@b,,"}, standardRules());
        QCOMPARE(tableRows(gate, "Member Number"), QStringList{stored});
    }

    void rowsWithoutANameKeepTheirLines_data()
    {
        QTest::addColumn<QString>("nameless");
        QTest::newRow("an empty name") << "B2,,,,,,,,,";
        QTest::newRow("a name of spaces") << "B2,\"  \",\" \",,,,,,,";
    }

    void rowsWithoutANameKeepTheirLines()
    {
        QFETCH(QString, nameless);
        TdmGate gate(prompter, shell);
        BookingRules rules = standardRules();
        rules.BookingGridFields[0] = "Mundane Name=First Name";
        const QStringList lines = import(gate, {header, "B1,Ann,Smith,,,,,,,", nameless, "B3,Cy,Ng,,,,,,,"}, rules);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(tableRows(gate), (QStringList{"Ann||1", "Cy||3"}));
    }

    // Lines no rule changes come out as NormaliseCsvLines writes them, and the bookings read
    // the fields it reads.
    void untouchedLinesAreTheNormalisedLines_data()
    {
        QTest::addColumn<QStringList>("data");
        QTest::newRow("plain fields, padded with spaces") << QStringList{"B1, Ann ,Smith,  ,x y,Day"};
        QTest::newRow("a comma at the end reads as one more empty field") << QStringList{"B1,Ann,Smith,"};
        QTest::newRow("two commas at the end read as one empty field") << QStringList{"B1,Ann,Smith,,"};
        QTest::newRow("commas in a row read as empty fields") << QStringList{"B1,,,Ann,,Smith"};
        QTest::newRow("a line that starts with a comma") << QStringList{",Ann,Smith"};
        QTest::newRow("a line of one comma") << QStringList{","};
        QTest::newRow("an empty line and a line of spaces") << QStringList{"", "   ", "B2,Bob,Jones"};
        QTest::newRow("tabs are kept inside a field") << QStringList{"B1,\tAnn\t,Smith"};
        QTest::newRow("quoted fields with commas and doubled quotes")
            << QStringList{"B1,\"Ann, the \"\"Bold\"\"\",Smith", "B2, \"Bob\" ,Jones"};
        QTest::newRow("a quote inside a bare field") << QStringList{"B1,An\"n,Smi\"\"th"};
        QTest::newRow("a quoted field over two lines, then plain lines")
            << QStringList{"B1,\"Ann", "Smith\",x", "B2,Bob,Jones,"};
        QTest::newRow("a quote never closed takes the lines after it") << QStringList{"B1,\"Ann,Smith", "B2,Bob"};
        QTest::newRow("plain fields around quoted ones on one line")
            << QStringList{"B1,\"Ann, A\", Smith ,x,,\"\",y,\"z\"", "B2,Bob,\"Jones\",,"};
        QTest::newRow("plain and quoted fields after a quoted field over three lines")
            << QStringList{"B1,\"Ann", "the", "Bold\", Smith ,\"x\",y", "B2,Bob"};
    }

    void untouchedLinesAreTheNormalisedLines()
    {
        QFETCH(QStringList, data);
        const QStringList raw = QStringList{header} + data;
        QStringList expected = raw;
        NormaliseCsvLines(expected);
        TdmGate gate(prompter, shell);
        BookingRules rules = standardRules();
        rules.BookingGridFields[0] = "Mundane Name=First Name";
        const QStringList lines = import(gate, raw, rules);
        QCOMPARE(lines, expected);
        QStringList names;
        for (qsizetype n = 1; n < expected.size(); ++n) {
            const QString name = SplitCommaText(expected[n]).value(1);
            if (!TrimSpaces(name).isEmpty())
                names << name + u'|' + QString::number(n);
        }
        QStringList rows = tableRows(gate, "Mundane Name;RecordCounter");
        std::sort(rows.begin(), rows.end());
        std::sort(names.begin(), names.end());
        QCOMPARE(rows, names);
    }

    void aShortLineLeavesMissingFieldsEmpty()
    {
        TdmGate gate(prompter, shell);
        const QStringList lines = import(gate, {header, "B7,Dee,Lee"}, standardRules());
        QCOMPARE(tableRows(gate, "Mundane Name;Booking Type;Email;Booking ID"), QStringList{"Dee Lee|||B7"});
        // Padded to the header's ten columns before the combined value.
        const QStringList row = SplitCommaText(lines[1]);
        QCOMPARE(row.size(), 11);
        QCOMPARE(row[10], QStringLiteral("Dee Lee"));
    }

    void rowSelections_data()
    {
        QTest::addColumn<QStringList>("selections");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("no entries keep every row") << QStringList{} << QStringList{"Ann Smith", "Bob Osmium", "Cy Ng"};
        QTest::newRow("an exact status in any case or a containment test")
            << QStringList{"Keep=Status,CONFIRMED", "Keep2=Status,$paid"} << QStringList{"Ann Smith", "Bob Osmium"};
        QTest::newRow("a negated containment keeps rows without the text")
            << QStringList{"Skip=Notes,!$test"} << QStringList{"Ann Smith", "Cy Ng"};
        QTest::newRow("a lone ! keeps rows with a value")
            << QStringList{"Has=Member No,!"} << QStringList{"Ann Smith", "Bob Osmium"};
        QTest::newRow("a format does not change what is tested")
            << QStringList{"Keep=Status,pending,Status: %s"} << QStringList{"Cy Ng"};
    }

    void rowSelections()
    {
        QFETCH(QStringList, selections);
        QFETCH(QStringList, kept);
        TdmGate gate(prompter, shell);
        BookingRules rules = standardRules();
        rules.RowSelections = selections;
        const QStringList lines = import(gate, bookingsCsv(), rules);
        QCOMPARE(tableRows(gate, "Mundane Name"), kept);
        QCOMPARE(lines.size(), kept.size() + 1);
        // Line numbers are those after pruning.
        QCOMPARE(tableRows(gate, "RecordCounter").size(), kept.size());
        for (gate.cdsBookings.First(); !gate.cdsBookings.Eof(); gate.cdsBookings.Next()) {
            const int n = gate.cdsBookings.FieldByName("RecordCounter").AsInteger();
            QVERIFY(SplitCommaText(lines[n]).contains(gate.cdsBookings.FieldByName("Booking ID").AsString()));
        }
    }

    void aRowTooShortForASelectionIsTestedEmpty()
    {
        TdmGate gate(prompter, shell);
        BookingRules rules = standardRules();
        rules.RowSelections = {"First=Status,Confirmed,[%s]", "Second=Notes,!"};
        import(gate, {header, "B1,Ann,Smith", "B2,Bob,Jones,,,,,,Confirmed,"}, rules);
        // The short row's Notes are empty, whatever the previous entry's format made of the value.
        QCOMPARE(tableRows(gate, "Booking ID"), QStringList{"B2"});
    }

    void prunedCopyIsWrittenAndOpened()
    {
        TdmGate gate(prompter, shell);
        QTemporaryDir review;
        gate.ReviewFolder = review.path();
        BookingRules rules = standardRules();
        rules.RowSelections = {"Keep=Status,Confirmed"};
        const QStringList lines = import(gate, bookingsCsv(), rules, true, true);
        QCOMPARE(ReadTextFileLines(review.filePath("PrunedBookings.csv")), lines);
        QCOMPARE(shell.opened.last().first, QStringLiteral("PrunedBookings.csv"));
        QVERIFY(!QFile::exists(review.filePath("TransformedBookings.csv")));
    }

    void theScrambledCopyIsNeitherTransformedNorPruned()
    {
        TdmGate gate(prompter, shell);
        BookingRules rules = standardRules();
        rules.Transforms = {"MatchReplace1=$Smith,Smyth"};
        rules.RowSelections = {"Keep=Status,nothing matches"};
        const QStringList copy = {JoinCommaText(header.split(u',')),
                                  "B12,Ann,Smith,\"Lady Ann\",4123,Day,Adult,ann@example.org,Confirmed,"};
        const QStringList lines = import(gate, copy, rules, false);
        QCOMPARE(tableRows(gate, "Mundane Name;Booking ID"), QStringList{"Ann Smith|B12"});
        QCOMPARE(lines[0], copy[0]);
        QVERIFY(lines[1].startsWith(copy[1]));
    }

    void importErrors_data()
    {
        QTest::addColumn<QStringList>("grid");
        QTest::addColumn<QString>("message");
        const QString tail = QStringLiteral("If you can't resolve this yourself (see Help!), please send Tollward.ini "
                                            "AND your bookings records CSV file along with a screenshot of this "
                                            "error message to help@example.org");
        QStringList missing = standardRules().BookingGridFields;
        missing.removeAt(4);
        QTest::newRow("a booking field without a definition")
            << missing
            << ("Error, there is no definition for \"Age Category\"\r\nin the [BookingGridFields] section of "
                "Tollward.ini - please check that file.\r\n"
                + tail);
        QStringList wrongColumn = standardRules().BookingGridFields;
        wrongColumn[1] = "MRV Name=Scoiety Name";
        QTest::newRow("a column the file lacks")
            << wrongColumn
            << ("Unable to find a column named \"Scoiety Name\" in the booking records CSV.\r\nThis could be a problem "
                "with that file, e.g. is the correct CSV filename specified on the Setup tab?\r\nBut is most likely "
                "an incorrect setting in Tollward.ini\r\n"
                + tail);
        QStringList wrongSecond = standardRules().BookingGridFields;
        wrongSecond[0] = "Mundane Name=First Name[+] Surname";
        QTest::newRow("the second name of a [+] reference is trimmed and must exist")
            << wrongSecond
            << ("Unable to find a column named \"Surname\" in the booking records CSV.\r\nThis could be a problem "
                "with that file, e.g. is the correct CSV filename specified on the Setup tab?\r\nBut is most likely "
                "an incorrect setting in Tollward.ini\r\n"
                + tail);
    }

    void importErrors()
    {
        QFETCH(QStringList, grid);
        QFETCH(QString, message);
        TdmGate gate(prompter, shell);
        import(gate, bookingsCsv(), standardRules());
        BookingRules rules = standardRules();
        rules.BookingGridFields = grid;
        QStringList lines = {header, "B9,Zed,Zulu,,,,,,,"};
        try {
            gate.ImportBookings(lines, rules, false, true);
            QFAIL("the import did not fail");
        } catch (const TollwardError &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(tableRows(gate, "Mundane Name"), (QStringList{"Ann Smith", "Bob Osmium", "Cy Ng"}));
    }

    void combinedColumnsAreSharedBetweenSections()
    {
        TdmGate gate(prompter, shell);
        BookingRules rules = standardRules();
        rules.CasualFieldNames = {"Mundane Name=first name [+] last name"};
        rules.ReminderFields = {"Who=First Name[+]Last Name,$Ann"};
        import(gate, bookingsCsv(), rules);
        QCOMPARE(gate.BookingHeader().size(), 11);
        QCOMPARE(gate.CasualEntries()[0].Column, 10);
        QCOMPARE(gate.ReminderEntries()[0].Column, 10);
    }

    void signInLinks_data()
    {
        QTest::addColumn<QString>("gateBooking");
        QTest::addColumn<QString>("gateName");
        QTest::addColumn<QString>("annGateId");
        QTest::newRow("the booking and name of a gate record link it") << "B12"
                                                                       << "Ann Smith"
                                                                       << "A001";
        QTest::newRow("a record for booking B1 does not match booking B12") << "B1"
                                                                            << "Ann Smith"
                                                                            << "";
        QTest::newRow("the name must match with case") << "B12"
                                                       << "ann smith"
                                                       << "";
        QTest::newRow("a name inside a longer name does not match") << "B12"
                                                                    << "Ann Smithers"
                                                                    << "";
    }

    void signInLinks()
    {
        QFETCH(QString, gateBooking);
        QFETCH(QString, gateName);
        QFETCH(QString, annGateId);
        TdmGate gate(prompter, shell);
        const QString file = dir.filePath("links.dat");
        QFile::remove(file);
        gate.LoadGateRecords(file);
        gate.AppendGateRecord(gateLine(gateBooking, gateName));
        import(gate, bookingsCsv(), standardRules());
        QCOMPARE(tableRows(gate, "Booking ID;Gate ID")[0], "B12|" + annGateId);
        QCOMPARE(gate.FindSignInForBooking("Ann Smith", "B12"), annGateId);
    }

    // The export guards such values; the lines that link a booking to its record must not.
    void aBookingWhoseValuesLookLikeFormulasStaysSignedInAfterARestart_data()
    {
        QTest::addColumn<QString>("bookingId");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("a minus before letters") << "-B9"
                                                << "-Ann"
                                                << "Smith";
        QTest::newRow("an equals sign") << "=B9"
                                        << "=Ann"
                                        << "=Smith";
        QTest::newRow("a plus sign") << "+B9"
                                     << "+Ann"
                                     << "Smith";
        QTest::newRow("an at sign") << "@B9"
                                    << "@Ann"
                                    << "Smith";
        QTest::newRow("a minus before digits") << "-15"
                                               << "Ann"
                                               << "-1+2";
    }

    void aBookingWhoseValuesLookLikeFormulasStaysSignedInAfterARestart()
    {
        QFETCH(QString, bookingId);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const QString file = dir.filePath("formulas.dat");
        QFile::remove(file);
        const QStringList csv = {header, bookingId + u',' + first + u',' + last + ",,,,,,,"};
        QString gateId;
        {
            TdmGate gate(prompter, shell);
            gate.LoadGateRecords(file);
            import(gate, csv, standardRules());
            gateId = gate.AppendGateRecord(gateLine(bookingId, first + u' ' + last));
        }
        TdmGate restarted(prompter, shell);
        restarted.LoadGateRecords(file);
        import(restarted, csv, standardRules());
        QCOMPARE(tableRows(restarted, "Booking ID;Mundane Name;Gate ID"),
                 QStringList{bookingId + u'|' + first + u' ' + last + u'|' + gateId});
    }

    void anUnclosedQuoteIsReportedAtImport_data()
    {
        QTest::addColumn<QStringList>("raw");
        QTest::addColumn<QString>("opened"); // "line,count" or empty: no warning
        QTest::addColumn<int>("bookings");
        QTest::newRow("a quote opened in a middle row takes every row after it") << QStringList{
            header,           "B1,Ann,Smith,,,,,,,", "B2,\"Bob,Jones,,,,,,,", "B3,Cy,Ng,,,,,,,", "B4,Di,Ray,,,,,,,",
            "B5,Ed,Ox,,,,,,,"} << "3,4" << 2;
        QTest::newRow("a quote opened in the last row takes that row alone")
            << QStringList{header, "B1,Ann,Smith,,,,,,,", "B2,Bob,Jones,,,,,,,\"notes"} << "3,1" << 2;
        QTest::newRow("a quoted field closed on a later line is no error")
            << QStringList{header, "B1,Ann,Smith,,,,,,,\"line one", "line two\"", "B2,Bob,Jones,,,,,,,"} << "" << 2;
    }

    void anUnclosedQuoteIsReportedAtImport()
    {
        QFETCH(QStringList, raw);
        QFETCH(QString, opened);
        QFETCH(int, bookings);
        TdmGate gate(prompter, shell);
        import(gate, raw, standardRules());
        // The reading rule stays: the rows swallowed by the quote are not bookings of their own.
        QCOMPARE(gate.cdsBookings.RecordCount(), bookings);
        const QStringList warnings = prompter.texts(FakePrompter::Warning);
        if (opened.isEmpty()) {
            QCOMPARE(warnings, QStringList());
            return;
        }
        const QStringList numbers = opened.split(u',');
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].startsWith(QStringLiteral("Line %1 of the booking file opens a double quote that is "
                                                       "never closed, so the %2 lines from there to the end of the "
                                                       "file were read as one row.")
                                            .arg(numbers[0], numbers[1])),
                 qPrintable(warnings[0]));
    }

    void theSignInIndexAgreesWithTheScan_data()
    {
        QTest::addColumn<QString>("bookingId");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain values") << "B12"
                                      << "Ann Smith";
        QTest::newRow("a name with quotes loses them") << "B5"
                                                       << "Bob \"Bear\" Jones";
        QTest::newRow("a booking ID with a comma") << "B5,x"
                                                   << "Ann Smith";
        QTest::newRow("an empty booking ID matches an empty field") << ""
                                                                    << "Ann Smith";
        QTest::newRow("a quoted value in a gate record") << "Q1"
                                                         << "Quinn";
        QTest::newRow("a name of spaces is never signed in") << "B12"
                                                             << "  ";
        QTest::newRow("the first field does not count as the booking") << "A001"
                                                                       << "Ann Smith";
        QTest::newRow("a name in several records, the booking in a later one") << "B77"
                                                                               << "Ann Smith";
    }

    void theSignInIndexAgreesWithTheScan()
    {
        QFETCH(QString, bookingId);
        QFETCH(QString, name);
        TdmGate gate(prompter, shell);
        const QString file = dir.filePath("index.dat");
        QFile::remove(file);
        gate.LoadGateRecords(file);
        gate.AppendGateRecord(gateLine("B12", "Ann Smith"));
        gate.AppendGateRecord(gateLine("B5", "Bob Bear Jones"));
        gate.AppendGateRecord(gateLine("B5,x", "Ann Smith"));
        gate.AppendGateRecord("\"05/03/2025\",\"Q1\",\"Quinn\",\"say \"\"hi\"\"\",\"\"");
        gate.AppendGateRecord(gateLine("B77", "Ann Smith"));
        const QString expected = gate.FindSignInForBooking(name, bookingId);
        const QString csvName = QString(name).replace("\"", "\"\"");
        const QString csvId = QString(bookingId).replace("\"", "\"\"");
        BookingRules rules = standardRules();
        rules.BookingGridFields[0] = "Mundane Name=First Name";
        import(gate, {header, "\"" + csvId + "\",\"" + csvName + "\",,,,,,,,"}, rules);
        if (TrimSpaces(name).isEmpty()) {
            QCOMPARE(gate.cdsBookings.RecordCount(), 0);
            QCOMPARE(expected, QString());
            return;
        }
        QCOMPARE(tableRows(gate, "Gate ID"), QStringList{expected});
    }

    void toggleSortIndex()
    {
        TdmGate gate(prompter, shell);
        import(gate, bookingsCsv(), standardRules());
        // Right after an import the ascending name index is current: the first click sorts descending.
        QCOMPARE(TdmGate::ToggleSortIndex(gate.cdsBookings, "Mundane Name"), 2);
        gate.cdsBookings.First();
        QCOMPARE(tableRows(gate, "Mundane Name"), (QStringList{"Cy Ng", "Bob Osmium", "Ann Smith"}));
        QCOMPARE(TdmGate::ToggleSortIndex(gate.cdsBookings, "Mundane Name"), 1);
        QCOMPARE(TdmGate::ToggleSortIndex(gate.cdsBookings, "Member Number"), 1);
        QCOMPARE(TdmGate::ToggleSortIndex(gate.cdsBookings, "Member Number"), 2);
        QCOMPARE(tableRows(gate, "Member Number").mid(0, 2), (QStringList{"4123", "77"}));
        QCOMPARE(TdmGate::ToggleSortIndex(gate.cdsBookings, "RecordCounter"), 0);
        QCOMPARE(gate.cdsBookings.IndexName(), QStringLiteral("iMember NumberDescending"));
    }

    void loadBookingFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("names");
        const QByteArray head = header.toLatin1() + "\r\n";
        QTest::newRow("a UTF-8 file with a byte-order mark")
            << ("\xEF\xBB\xBF" + head + "B1,Zo\xC3\xAB,Smith,,,,,,,\r\n") << QStringList{"Zo\u00EB Smith"};
        QTest::newRow("a Windows-1252 file") << (head + "B1,Zo\xEB,Smith,,,,,,,\r\n") << QStringList{"Zo\u00EB Smith"};
        QTest::newRow("a quoted field over two lines joins with a space")
            << (head + "B1,Ann,Smith,,,,,,,\"line one\r\nline two\"\r\nB2,Bob,Jones,,,,,,,\n")
            << QStringList{"Ann Smith", "Bob Jones"};
        QTest::newRow("a quoted field with a comma")
            << (head + "B1,\"Ann, Jr\",Smith,,,,,,,\n") << QStringList{"Ann, Jr Smith"};
    }

    void loadBookingFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, names);
        const QString file = dir.filePath("bookings.csv");
        writeBytes(file, content);
        TdmGate gate(prompter, shell);
        QStringList lines;
        QVERIFY(::LoadBookingFile(gate, file, standardRules(), false, lines, prompter, clock));
        QCOMPARE(tableRows(gate, "Mundane Name"), names);
        QCOMPARE(lines.size(), names.size() + 1);
        QCOMPARE(prompter.count(), 0);
    }

    void loadBookingFileFallsBackToTheScrambledCopy()
    {
        const QString csv = dir.filePath("event.csv");
        QFile::remove(csv);
        const QStringList copy = {JoinCommaText(header.split(u',')), "B4,Di,Ray,,,,,,,"};
        SaveLinesFile(copy, dir.filePath("event.DAT"));
        TdmGate gate(prompter, shell);
        QStringList lines;
        QVERIFY(::LoadBookingFile(gate, csv, standardRules(), false, lines, prompter, clock));
        QCOMPARE(tableRows(gate, "Mundane Name;RecordCounter"), QStringList{"Di Ray|1"});
        QCOMPARE(lines[0], copy[0]);
        QCOMPARE(prompter.count(), 0);
    }

    void loadBookingFileWithoutAFile()
    {
        TdmGate gate(prompter, shell);
        QStringList lines = {"kept"};
        const QString missing = dir.filePath("nowhere.csv");
        // Nothing is imported, so the busy pointer is never put up.
        int importStarts = 0;
        const auto countStart = [&] { ++importStarts; };
        QVERIFY(!::LoadBookingFile(gate, missing, standardRules(), false, lines, prompter, clock, countStart));
        QCOMPARE(prompter.texts(FakePrompter::Warning),
                 QStringList{"Booking file " + missing + " not found!\r\nPlease check it before continuing!"});
        QCOMPARE(lines, QStringList{"kept"});
        QVERIFY(!gate.cdsBookings.Active());

        prompter.clear();
        const QString empty = dir.filePath("empty.csv");
        writeBytes(empty, QByteArray());
        QVERIFY(!::LoadBookingFile(gate, empty, standardRules(), false, lines, prompter, clock, countStart));
        QCOMPARE(prompter.count(), 0);
        QCOMPARE(lines, QStringList{"kept"});
        QCOMPARE(importStarts, 0);

        // An empty booking file name resolves to the data folder itself: not found, no error.
        prompter.clear();
        const QString folder = dir.path() + u'/';
        QVERIFY(!::LoadBookingFile(gate, folder, standardRules(), false, lines, prompter, clock));
        QCOMPARE(prompter.texts(FakePrompter::Warning),
                 QStringList{"Booking file " + folder + " not found!\r\nPlease check it before continuing!"});
        QCOMPARE(lines, QStringList{"kept"});
    }

    void aFileFromTheFutureIsWarnedAbout()
    {
        const QString file = dir.filePath("future.csv");
        writeBytes(file, header.toLatin1() + "\nB1,Ann,Smith,,,,,,,\n");
        FixedClock past(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
        TdmGate gate(prompter, shell);
        QStringList lines;
        // The warning is answered before the import starts (and the busy pointer goes up).
        QList<int> messagesAtImport;
        QVERIFY(::LoadBookingFile(gate, file, standardRules(), false, lines, prompter, past,
                                  [&] { messagesAtImport << prompter.count(); }));
        QCOMPARE(messagesAtImport, QList<int>{1});
        QCOMPARE(prompter.texts(FakePrompter::Warning),
                 QStringList{"This computer's date & time (or that of the booking file) appears to be "
                             "incorrect.\r\nPlease check it before continuing!"});
        QCOMPARE(gate.cdsBookings.RecordCount(), 1);
    }

    void getBookingField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the booking grid section wins over the casual one") << "email"
                                                                           << "notes"
                                                                           << "grid";
        QTest::newRow("a casual field is found when the grid lacks it") << "PHONE"
                                                                        << ""
                                                                        << "casual";
        QTest::newRow("enclosing quotes are stripped") << "Notes"
                                                       << "\"Smith\""
                                                       << "Smith";
        QTest::newRow("a lone quote becomes an apostrophe") << "Notes"
                                                            << "5\" tall"
                                                            << "5' tall";
        QTest::newRow("an inner quote pairs with the final one") << "Notes"
                                                                 << "He said \"hi\""
                                                                 << "He said hi";
    }

    void getBookingField()
    {
        QFETCH(QString, name);
        QFETCH(QString, cell);
        QFETCH(QString, expected);
        TdmGate gate(prompter, shell);
        BookingRules rules = standardRules();
        rules.CasualFieldNames = {"Email=Notes", "Phone=Status"};
        rules.ActionFields = {"Notes=Notes"};
        import(gate, bookingsCsv(), rules);
        QStringList row(10);
        row[7] = "grid";
        row[8] = "casual";
        row[9] = cell;
        QCOMPARE(gate.GetBookingField(name, row), expected);
    }

    void getBookingFieldErrorsAndShortRows()
    {
        TdmGate gate(prompter, shell);
        gate.SettingsFileName = "/events/Tollward.INI";
        import(gate, bookingsCsv(), standardRules());
        try {
            gate.GetBookingField("Shoe Size", {});
            QFAIL("no error");
        } catch (const TollwardError &e) {
            QCOMPARE(e.message(), QStringLiteral("GetBookingField: field \"Shoe Size\" not found in booking "
                                                 "records\r\n- are the field definition sections in "
                                                 "/events/Tollward.INI correct?"));
        }
        QCOMPARE(gate.GetBookingField("Booking ID", {"B1", "Ann"}), QStringLiteral("B1"));
        QCOMPARE(gate.GetBookingField("Email", {"B1", "Ann"}), QString());
    }

    void setFieldsOfTheBookingLines()
    {
        TdmGate gate(prompter, shell);
        gate.SettingsFileName = "/events/Tollward.INI";
        BookingRules rules = standardRules();
        rules.CasualFieldNames = {"Notes=Notes"};
        QStringList lines = import(gate, bookingsCsv(), rules);
        QStringList current;
        gate.SetCasualField("notes", "Walk \"up\", day", 2, lines, current);
        QCOMPARE(SplitCommaText(lines[2]).value(9), QStringLiteral("Walk \"up\", day"));
        QCOMPARE(current, SplitCommaText(lines[2]));
        QCOMPARE(gate.GetBookingField("Notes", current), QStringLiteral("Walk 'up', day"));

        auto message = [&](const std::function<void()> &fn) {
            try {
                fn();
            } catch (const TollwardError &e) {
                return e.message();
            }
            return QString();
        };
        QCOMPARE(message([&] { gate.SetCasualField("Age", "x", 1, lines, current); }),
                 QStringLiteral("SetCasualField: field \"Age\" not found in booking records\r\n- are the "
                                "CasualFieldName settings in /events/Tollward.INI correct?"));
        QCOMPARE(message([&] { TdmGate::SetBookingField(0, 4, "x", lines, current); }),
                 QStringLiteral("SetBookingField: 4 is more than the number of booking records!"));
        const QString before = lines[1];
        QVERIFY(!message([&] { TdmGate::SetBookingField(40, 1, "x", lines, current); }).isEmpty());
        QCOMPARE(lines[1], before);
    }

    void presetWalkUpRow()
    {
        TdmGate gate(prompter, shell);
        BookingRules rules = standardRules();
        rules.ReminderFields = {"Indemnity=Status,!Yes,Please sign", "Note=Notes,$VIP"};
        rules.ActionFields = {"Owed=Member No,!$paid", "Minor=Age,!"};
        QStringList lines = import(gate, bookingsCsv(), rules);
        lines.append(QString(90, u','));
        const int row = int(lines.size() - 1);
        QStringList current;
        gate.PresetWalkUpRow(row, lines, current);
        const QStringList items = SplitCommaText(lines[row]);
        QCOMPARE(items.size(), 91);
        QCOMPARE(items[8], QStringLiteral("Yes"));
        QCOMPARE(items[4], QStringLiteral("$paid"));
        QCOMPARE(items[9], QString());
        QCOMPARE(items[6], QString());
        QString value = items[4];
        QVERIFY(!TdmGate::MatchesCriterion(value, "Member No,!$paid"));
    }

    void matchesCriterion_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("holds");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("no criterion holds") << "x"
                                            << "Col" << true << "x";
        QTest::newRow("an equal text ignoring case") << "YES"
                                                     << "Col, yes " << true << "YES";
        QTest::newRow("a containment test") << "Paid in full"
                                            << "Col,$PAID" << true << "Paid in full";
        QTest::newRow("a negated containment") << "Paid"
                                               << "Col,!$paid" << false << "Paid";
        QTest::newRow("a lone $ holds for the empty value") << ""
                                                            << "Col,$" << true << "";
        QTest::newRow("a lone ! holds for a value") << "v"
                                                    << "Col,!" << true << "v";
        QTest::newRow("a format is applied whether or not the test holds") << "7"
                                                                           << "Col,8,Owes $%s" << false << "Owes $7";
        QTest::newRow("a format width pads the value") << "ab"
                                                       << "Col,,[%-4s]" << true << "[ab  ]";
        QTest::newRow("other conversions are kept as written") << "ab"
                                                               << "Col,,%d %n %s%%" << true << "%d %n ab%";
    }

    void matchesCriterion()
    {
        QFETCH(QString, value);
        QFETCH(QString, entry);
        QFETCH(bool, holds);
        QFETCH(QString, formatted);
        QCOMPARE(TdmGate::MatchesCriterion(value, entry), holds);
        QCOMPARE(value, formatted);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("smi finds Smith and Osmium alike") << "smi" << false << QStringList{"Ann Smith", "Bob Osmium"};
        QTest::newRow("123 finds member number 4123") << "123" << false << QStringList{"Ann Smith"};
        QTest::newRow("a booking number part") << "b3" << false << QStringList{"Cy Ng"};
        QTest::newRow("an e-mail part") << "BOB@" << false << QStringList{"Bob Osmium"};
        QTest::newRow("the hide flag alone shows the bookings without a Gate ID")
            << "" << true << QStringList{"Bob Osmium", "Cy Ng"};
        QTest::newRow("text and hide flag together") << "smi" << true << QStringList{"Bob Osmium"};
        QTest::newRow("no text and no flag show every booking")
            << "" << false << QStringList{"Ann Smith", "Bob Osmium", "Cy Ng"};
        QTest::newRow("a text found nowhere hides everything") << "zzz" << false << QStringList{};
    }

    void filter()
    {
        QFETCH(QString, text);
        QFETCH(bool, hide);
        QFETCH(QStringList, shown);
        TdmGate gate(prompter, shell);
        const QString file = dir.filePath("filter.dat");
        QFile::remove(file);
        gate.LoadGateRecords(file);
        gate.AppendGateRecord(gateLine("B12", "Ann Smith"));
        import(gate, bookingsCsv(), standardRules());
        gate.SetTableFilter("zzz", false, gate.cdsBookings);
        gate.SetTableFilter(text, hide, gate.cdsBookings);
        QCOMPARE(tableRows(gate, "Mundane Name"), shown);
        QCOMPARE(gate.cdsBookings.RecordCount(), shown.size());
        if (!text.isEmpty() || hide)
            QCOMPARE(gate.FilterText(), text);
    }

    void filterByWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("two words of one field in either order") << "smith ann" << false << QStringList{"Ann Smith"};
        QTest::newRow("words from different fields") << "lady 4123" << false << QStringList{"Ann Smith"};
        QTest::newRow("a society name word and a booking number part")
            << "bold b1" << false << QStringList{"Bob Osmium"};
        QTest::newRow("a word that matches nothing hides everything") << "ann zzz" << false << QStringList{};
        QTest::newRow("repeated blanks between words count as one")
            << "ann    smith" << false << QStringList{"Ann Smith"};
        QTest::newRow("leading and trailing blanks are dropped") << "  osmium  " << false << QStringList{"Bob Osmium"};
        QTest::newRow("a tab is a blank too") << "ann\tsmith" << false << QStringList{"Ann Smith"};
        QTest::newRow("a text of blanks alone shows every booking")
            << "   " << false << QStringList{"Ann Smith", "Bob Osmium", "Cy Ng"};
        QTest::newRow("each word found in several bookings")
            << "smi example.org" << false << QStringList{"Ann Smith", "Bob Osmium"};
        QTest::newRow("words and the hide flag together") << "smi example" << true << QStringList{"Bob Osmium"};
        QTest::newRow("a text of blanks with the hide flag") << " " << true << QStringList{"Bob Osmium", "Cy Ng"};
    }

    void filterByWords()
    {
        QFETCH(QString, text);
        QFETCH(bool, hide);
        QFETCH(QStringList, shown);
        TdmGate gate(prompter, shell);
        const QString file = dir.filePath("filterwords.dat");
        QFile::remove(file);
        gate.LoadGateRecords(file);
        gate.AppendGateRecord(gateLine("B12", "Ann Smith"));
        import(gate, bookingsCsv(), standardRules());
        gate.SetTableFilter(text, hide, gate.cdsBookings);
        QCOMPARE(tableRows(gate, "Mundane Name"), shown);
        QCOMPARE(gate.cdsBookings.RecordCount(), shown.size());
        QCOMPARE(gate.FilterText(), text);
    }

    void recordsEditorFilterKeepsTheWholeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("the name as written finds its record") << "ann smith" << QStringList{"Ann Smith"};
        QTest::newRow("its words in another order find none") << "smith ann" << QStringList{};
        QTest::newRow("a blank in front is part of the text") << " ann" << QStringList{};
    }

    // The gate records are filtered by the records editor, whose text is looked for whole.
    void recordsEditorFilterKeepsTheWholeText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        TdmGate gate(prompter, shell);
        const QString file = dir.filePath("editorfilter.dat");
        QFile::remove(file);
        gate.LoadGateRecords(file);
        gate.AppendGateRecord(gateLine("B12", "Ann Smith"));
        gate.AppendGateRecord(gateLine("B5", "Bob Jones"));
        gate.SetTableFilter(text, false, gate.cdsGate);
        QStringList names;
        for (gate.cdsGate.First(); !gate.cdsGate.Eof(); gate.cdsGate.Next())
            names << gate.cdsGate.FieldByName("Mundane Name").AsString();
        QCOMPARE(names, shown);
    }
};

QTEST_GUILESS_MAIN(TestBookings)
#include "tst_bookings.moc"
