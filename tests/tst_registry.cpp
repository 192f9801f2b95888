// The registry tables: record formats and conversions, calculated fields and display
// texts, the group officer list, the filter, the first start and the record events.
#include "RegistryRig.h"
#include "platform/TollwardError.h"
#include "platform/VersionInfo.h"
#include "registry/RegistryDownload.h"
#include "registry/dmMRVNZREG.h"
#include "util/mrvaUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using registrylines::au;
using registrylines::auMember;
using registrylines::nz;

namespace {

class FixedVersion : public VersionInfo {
public:
    explicit FixedVersion(bool has) : m_has(has) {}
    bool fileVersion(std::array<unsigned, 4> &parts) const override
    {
        parts = {3, 2, 4, 1};
        return m_has;
    }

private:
    bool m_has;
};

} // namespace

using registryrig::CannedHttp;
using registryrig::Registry;
using registryrig::writeFile;

class TestRegistry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetShortDateFormat(QStringLiteral("dd/mm/yyyy")); }

    void dateConversions_data();
    void dateConversions();
    void valueConversions_data();
    void valueConversions();
    void datesAreReadDayFirstWhateverTheShortDateFormat();

    void australianRecord_data();
    void australianRecord();
    void australianCommentHistoryLine();
    void newZealandRecord_data();
    void newZealandRecord();

    void importGroupsLinesIntoRecords_data();
    void importGroupsLinesIntoRecords();
    void downloadsAreDecodedFieldByField_data();
    void downloadsAreDecodedFieldByField();

    void calculatedFields_data();
    void calculatedFields();
    void displayTexts_data();
    void displayTexts();

    void groupOfficers_data();
    void groupOfficers();

    void filter_data();
    void filter();

    void firstStartCreatesTheEmptyXmlOnce();
    void openedRegistryStandsAtTheLatestTransaction_data();
    void openedRegistryStandsAtTheLatestTransaction();
    void unreadableFileLeavesAnEmptyTable_data();
    void unreadableFileLeavesAnEmptyTable();
    void storedFieldsInTheirOrder();
    void postEvents_data();
    void postEvents();
    void manualInsertGetsItsComment();
    void programVersionText();
};

void TestRegistry::dateConversions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withTime");
    QTest::addColumn<QDateTime>("expected"); // invalid: no date

    const QDateTime none;
    QTest::newRow("a day-first date with a four-digit year")
        << "3/2/2025" << true << QDateTime(QDate(2025, 2, 3), QTime(0, 0));
    QTest::newRow("a two-digit year means this century")
        << "01/03/25" << true << QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    QTest::newRow("hours and minutes follow after a space")
        << "3/2/2025 10:15" << true << QDateTime(QDate(2025, 2, 3), QTime(10, 15));
    QTest::newRow("seconds may follow") << "14/6/2025 9:05:30" << true
                                        << QDateTime(QDate(2025, 6, 14), QTime(9, 5, 30));
    QTest::newRow("a plain date with a time is unreadable") << "3/2/2025 10:15" << false << none;
    QTest::newRow("a plain date without one is read")
        << "3/2/2025" << false << QDateTime(QDate(2025, 2, 3), QTime(0, 0));
    QTest::newRow("the thirty-first of February is no date") << "31/2/2025" << true << none;
    QTest::newRow("a leap day of a leap year") << "29/2/2024" << false << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    QTest::newRow("a leap day of a year without one is no date") << "29/2/2025" << true << none;
    QTest::newRow("a century without a leap day") << "29/2/1900" << true << none;
    QTest::newRow("a fourth century with one") << "29/02/2000" << false << QDateTime(QDate(2000, 2, 29), QTime(0, 0));
    QTest::newRow("the day before the first") << "31/12/1899" << false << QDateTime(QDate(1899, 12, 31), QTime(0, 0));
    QTest::newRow("the last day of a thirty-day month")
        << "30/4/2025" << false << QDateTime(QDate(2025, 4, 30), QTime(0, 0));
    QTest::newRow("the thirty-first of April is no date") << "31/4/2025" << true << none;
    QTest::newRow("a day of nought is no date") << "0/4/2025" << true << none;
    QTest::newRow("the year nought is no date") << "1/1/0000" << true << none;
    QTest::newRow("an early year") << "1/3/0001" << false << QDateTime(QDate(1, 3, 1), QTime(0, 0));
    QTest::newRow("the last day there is") << "31/12/9999" << false << QDateTime(QDate(9999, 12, 31), QTime(0, 0));
    QTest::newRow("a month of thirteen is no date") << "1/13/2025" << true << none;
    QTest::newRow("a three-digit year is no date") << "1/1/202" << true << none;
    QTest::newRow("an empty text is no date") << "" << true << none;
    QTest::newRow("an ISO date is no date") << "2025-02-03" << true << none;
    QTest::newRow("a time of 25 hours is unreadable") << "3/2/2025 25:00" << true << none;
    QTest::newRow("text after the date is unreadable") << "3/2/2025x" << true << none;
}

void TestRegistry::dateConversions()
{
    QFETCH(QString, text);
    QFETCH(bool, withTime);
    QFETCH(QDateTime, expected);
    const QByteArray bytes = text.toUtf8();
    const TDateTime value = withTime ? RegistryDateTime(bytes) : RegistryDate(bytes);
    QCOMPARE(value, expected.isValid() ? DateTimeFromQDateTime(expected) : 0.0);
}

void TestRegistry::valueConversions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("money loses its dollar sign") << "money"
                                                 << "$45.50" << 45.5;
    QTest::newRow("money without a dollar sign") << "money"
                                                 << "12" << 12.0;
    // Amounts are read as the program reads money everywhere: a real $1,200.00 is 1200, not 0.
    QTest::newRow("money with a thousands separator") << "money"
                                                      << "$1,200.00" << 1200.0;
    QTest::newRow("money that is text reads 0") << "money"
                                                << "free" << 0.0;
    QTest::newRow("a negative amount stays negative") << "money"
                                                      << "-$5" << -5.0;
    QTest::newRow("a member number with a letter reads 0") << "integer"
                                                           << "12a" << 0.0;
    QTest::newRow("a member number") << "integer"
                                     << "4711" << 4711.0;
    QTest::newRow("a flag of true in capitals") << "flag"
                                                << "TRUE" << 1.0;
    QTest::newRow("a flag of yes is false") << "flag"
                                            << "Yes" << 0.0;
    QTest::newRow("an empty flag is false") << "flag"
                                            << "" << 0.0;
    QTest::newRow("an empty notice is a notice") << "notice"
                                                 << "" << 1.0;
    QTest::newRow("a notice of yes in any case") << "notice"
                                                 << "yEs" << 1.0;
    QTest::newRow("a notice of true") << "notice"
                                      << "true" << 1.0;
    QTest::newRow("a notice of No is none") << "notice"
                                            << "No" << 0.0;
}

void TestRegistry::valueConversions()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(double, expected);
    const QByteArray bytes = text.toUtf8();
    double value = 0;
    if (kind == "money")
        value = RegistryMoney(bytes);
    else if (kind == "integer")
        value = RegistryInteger(bytes);
    else if (kind == "flag")
        value = RegistryFlag(bytes) ? 1 : 0;
    else
        value = RegistryNoticeFlag(bytes) ? 1 : 0;
    QCOMPARE(value, expected);
}

void TestRegistry::datesAreReadDayFirstWhateverTheShortDateFormat()
{
    ShortDateFormatScope monthFirst(QStringLiteral("mm/dd/yyyy"));
    QCOMPARE(RegistryDateTime("3/2/2025"), EncodeDate(2025, 2, 3));
    QCOMPARE(ShortDateFormat(), QStringLiteral("mm/dd/yyyy"));
}

void TestRegistry::australianRecord_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QVariant>("expected"); // null QVariant: the field is null

    const QVariant null;
    auto rec = [](QMap<int, QString> columns) {
        columns.insert(1, QStringLiteral("1001"));
        columns.insert(2, QStringLiteral("Smith"));
        return au(columns);
    };
    QTest::newRow("a new card that is printed ends printed")
        << rec({{24, "NewCard"}, {26, "True"}}) << "Card Printed" << QVariant(true);
    QTest::newRow("a new card not printed yet is false") << rec({{24, "NewCard"}}) << "Card Printed" << QVariant(false);
    QTest::newRow("changed details make the card unprinted")
        << rec({{24, "ChangeDetails"}}) << "Card Printed" << QVariant(false);
    QTest::newRow("another action leaves the card null") << rec({{24, "Renewal"}}) << "Card Printed" << null;
    QTest::newRow("use email False is stored null") << rec({{17, "False"}}) << "Use Email" << null;
    QTest::newRow("use email True is stored true") << rec({{17, "True"}}) << "Use Email" << QVariant(true);
    QTest::newRow("a minor is stored true") << rec({{18, "true"}}) << "Under 18" << QVariant(true);
    QTest::newRow("an adult is stored null") << rec({{18, "False"}}) << "Under 18" << null;
    QTest::newRow("an empty notice column is a notice") << rec({}) << "Vellarn Notice" << QVariant(true);
    QTest::newRow("a notice column of No is none") << rec({{25, "No"}}) << "Vellarn Notice" << QVariant(false);
    QTest::newRow("paper newsletter from its flag") << rec({{15, "True"}}) << "Print Vellarn" << QVariant(true);
    QTest::newRow("paper newsletter from a Print action")
        << rec({{24, "RenewPrint"}}) << "Print Vellarn" << QVariant(true);
    QTest::newRow("paper newsletter from a Contributing action")
        << rec({{24, "Contributing"}}) << "Print Vellarn" << QVariant(true);
    QTest::newRow("the action is compared with its case")
        << rec({{24, "print"}, {31, "Standard"}}) << "Print Vellarn" << QVariant(false);
    QTest::newRow("no paper newsletter with a sub class is false")
        << rec({{31, "Standard"}}) << "Print Vellarn" << QVariant(false);
    QTest::newRow("no paper newsletter without a sub class is null") << rec({}) << "Print Vellarn" << null;
    QTest::newRow("the expiry is stored")
        << rec({{16, "31/12/2026"}}) << "Expiry Month" << QVariant(EncodeDate(2026, 12, 31));
    QTest::newRow("an unreadable expiry stays null") << rec({{16, "soon"}}) << "Expiry Month" << null;
    QTest::newRow("an indemnity date is stored")
        << rec({{29, "1/2/2025"}}) << "Indemnity Date" << QVariant(EncodeDate(2025, 2, 1));
    QTest::newRow("no indemnity date stays null") << rec({}) << "Indemnity Date" << null;
    QTest::newRow("a date paid with a time is no date") << rec({{23, "3/2/2025 10:00"}}) << "Date Paid" << null;
    QTest::newRow("an empty pay-via stays null") << rec({}) << "Pay Via" << null;
    QTest::newRow("the amount loses its dollar sign") << rec({{22, "$45.50"}}) << "Amount Due" << QVariant(45.5);
    QTest::newRow("a member number of 12a is stored as 0")
        << au({{1, "12a"}, {2, "Smith"}}) << "Member Number" << QVariant(0);
    QTest::newRow("a parent number is stored as a number")
        << rec({{33, "1001"}}) << "Minor Parent Number" << QVariant(1001);
    QTest::newRow("a parent number of 0 stays null") << rec({{33, "0"}}) << "Minor Parent Number" << null;
    QTest::newRow("a parent's name is cut to 20 characters")
        << rec({{34, "Alice Smith of the very long name"}}) << "Minor Parent Name" << QVariant("Alice Smith of the v");
    QTest::newRow("fields are trimmed of spaces and controls")
        << rec({{3, " \tAlice "}}) << "First Name" << QVariant("Alice");
    QTest::newRow("names keep their accents") << rec({{3, "Zoë"}}) << "First Name" << QVariant("Zoë");
    QTest::newRow("columns 27 and 28 do not move the state")
        << rec({{27, "x"}, {28, "y"}, {30, "VIC"}}) << "State" << QVariant("VIC");
    QTest::newRow("the comment column becomes the comment") << rec({{35, "kept"}}) << "Comment" << QVariant("kept");
    QTest::newRow("the import clears Fetched") << rec({}) << "Fetched" << null;
}

void TestRegistry::australianRecord()
{
    QFETCH(QString, line);
    QFETCH(QString, fieldName);
    QFETCH(QVariant, expected);
    Registry r;
    QCOMPARE(r.import({line}), 1);
    QVERIFY2(r.prompter.messages.isEmpty(), qPrintable(r.prompter.messages.value(0).text));
    r.module.cdsMembers.First();
    const TField &field = r.module.cdsMembers.FieldByName(fieldName);
    if (expected.isNull()) {
        QVERIFY2(field.IsNull(), qPrintable(field.AsString()));
    } else {
        QVERIFY(!field.IsNull());
        QCOMPARE(field.Value(), expected);
    }
}

void TestRegistry::australianCommentHistoryLine()
{
    Registry r;
    QCOMPARE(
        r.import({au({{1, "7"}, {20, "3/2/2025"}, {22, "$45.50"}, {24, "Renewal"}}),
                  au({{1, "8"}, {20, "3/2/2025"}, {22, "0"}, {24, "Renewal"}}),
                  au({{1, "9"}, {22, "-$12.75"}, {24, "Refund"}}), au({{1, "10"}, {22, "$1e300"}, {24, "Renewal"}}),
                  au({{1, "11"}, {22, "-$99999999999999999999"}, {24, "Refund"}})}),
        5);
    QVERIFY(r.locate(7));
    QCOMPARE(r.text("Comment"), QStringLiteral("03/02/2025: \r\n Renewal $45\r\n"));
    QCOMPARE(r.field("Transaction Date").AsDateTime(), EncodeDate(2025, 2, 3));
    QVERIFY(r.locate(8));
    QCOMPARE(r.text("Comment"), QStringLiteral("03/02/2025: \r\n Renewal\r\n"));
    QVERIFY(r.locate(9)); // no transaction date: 30/12/1899, and the dollars cut towards zero
    QCOMPARE(r.text("Comment"), QStringLiteral("30/12/1899: \r\n Refund $-12\r\n"));
    // Amounts that are no amount, or too large for one, are 0 and leave the line without dollars.
    QVERIFY(r.locate(10));
    QCOMPARE(r.text("Comment"), QStringLiteral("30/12/1899: \r\n Renewal\r\n"));
    QCOMPARE(r.field("Amount Due").AsFloat(), 0.0);
    QVERIFY(r.locate(11));
    QCOMPARE(r.text("Comment"), QStringLiteral("30/12/1899: \r\n Refund\r\n"));
    QCOMPARE(r.field("Amount Due").AsFloat(), 0.0);
}

void TestRegistry::newZealandRecord_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QVariant>("expected");

    const QVariant null;
    auto rec = [](QMap<int, QString> columns, const QString &comment = QString()) {
        columns.insert(1, QStringLiteral("5001"));
        columns.insert(2, QStringLiteral("Tane"));
        return nz(columns, comment);
    };
    QTest::newRow("use email False is stored false") << rec({{17, "False"}}) << "Use Email" << QVariant(false);
    QTest::newRow("an adult is stored false") << rec({}) << "Under 18" << QVariant(false);
    QTest::newRow("paper newsletter from an action beginning with Vellarn")
        << rec({{24, "VellarnPaper"}}) << "Print Vellarn" << QVariant(true);
    QTest::newRow("Vellarn later in the action leaves it null")
        << rec({{24, "Renewal Vellarn"}}) << "Print Vellarn" << null;
    QTest::newRow("changed details leave the card alone") << rec({{24, "ChangeDetails"}}) << "Card Printed" << null;
    QTest::newRow("a new card is unprinted") << rec({{24, "NewCard"}}) << "Card Printed" << QVariant(false);
    QTest::newRow("the officer flag is stored") << rec({{27, "True"}}) << "Seneschal" << QVariant(true);
    QTest::newRow("an empty pay-via is stored as empty") << rec({}) << "Pay Via" << null;
    QTest::newRow("the rest of the record is the comment, commas included")
        << rec({}, "one, two") << "Comment" << QVariant("one, two");
    QTest::newRow("the import sets Fetched false") << rec({}) << "Fetched" << QVariant(false);
    QTest::newRow("only spaces are trimmed") << rec({{3, "\tHemi "}}) << "First Name" << QVariant("\tHemi");
}

void TestRegistry::newZealandRecord()
{
    QFETCH(QString, line);
    QFETCH(QString, fieldName);
    QFETCH(QVariant, expected);
    FakePrompter prompter;
    FixedClock clock;
    NoHttp http;
    TdmMRVNZ module(prompter, clock, http);
    QTemporaryDir dir;
    module.PrepareNzBuffer(dir.filePath("buffer.dat"), QString(), QString());
    QVERIFY(!QFile::exists(dir.filePath("buffer.xml")));
    module.ImportRunning = true;
    QCOMPARE(ImportRegistryLines(module.cdsMembers, {line.toUtf8()}, module, prompter), 1);
    QVERIFY(prompter.messages.isEmpty());
    module.cdsMembers.First();
    const TField &field = module.cdsMembers.FieldByName(fieldName);
    if (expected.isNull()) {
        QVERIFY2(field.IsNull(), qPrintable(field.AsString()));
    } else {
        QCOMPARE(field.Value(), expected);
    }
}

void TestRegistry::importGroupsLinesIntoRecords_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("firstComment");

    const QString header = QStringLiteral("\"Member Number\",\"Last Name\"");
    QTest::newRow("a header line is passed over without a message")
        << QStringList{header, auMember(1, "A", "B"), auMember(2, "C", "D")} << 2 << QStringList() << QString();
    QTest::newRow("empty and other lines are not records")
        << QStringList{"", "x", auMember(1, "A", "B"), "<html>"} << 1 << QStringList() << QString();
    const QString broken = au({{1, "1"}, {35, ""}});
    const QString first = broken.left(broken.size() - 1); // ends in a comma and a double quote
    QTest::newRow("a comment over two lines is joined by CR LF")
        << QStringList{first, "line two\""} << 1 << QStringList() << QStringLiteral("line two");
    const QString twoLines = au({{1, "1"}, {35, "one\ntwo"}});
    QTest::newRow("a line break inside the comment keeps both lines")
        << twoLines.split('\n') << 1 << QStringList() << QStringLiteral("one\r\ntwo");
    const QString noNumber = QStringLiteral(",2,\"Smith\"");
    QTest::newRow("a record without a member number is reported and skipped")
        << QStringList{noNumber, auMember(3, "A", "B")} << 1
        << QStringList{QStringLiteral("Error: No member number in ") + noNumber} << QString();
    QTest::newRow("an incomplete record at the end is dropped silently")
        << QStringList{auMember(1, "A", "B"), first} << 1 << QStringList() << QString();
}

void TestRegistry::importGroupsLinesIntoRecords()
{
    QFETCH(QStringList, lines);
    QFETCH(int, count);
    QFETCH(QStringList, errors);
    QFETCH(QString, firstComment);
    Registry r;
    QCOMPARE(r.import(lines), count);
    QCOMPARE(r.prompter.texts(FakePrompter::Error), errors);
    QCOMPARE(r.module.cdsMembers.RecordCount(), count);
    if (!firstComment.isEmpty()) {
        r.module.cdsMembers.First();
        QCOMPARE(r.text("Comment"), firstComment);
    }
}

namespace {

// A record as the servers send it, every column quoted, from the bytes of its columns:
// 35 Australian columns, or 27 New Zealand columns and the comment.
QByteArray recordBytes(bool australian, const QMap<int, QByteArray> &columns, const QByteArray &comment = {})
{
    QByteArrayList values;
    for (int i = 1; i <= (australian ? 35 : 27); ++i)
        values << '"' + columns.value(i) + '"';
    if (!australian)
        values << '"' + comment + '"';
    return values.join(',');
}

} // namespace

void TestRegistry::downloadsAreDecodedFieldByField_data()
{
    QTest::addColumn<bool>("australian");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("expected");

    // UTF-8 names in a download where another field holds a Latin-1 or Windows-1252 byte.
    const QByteArray au = recordBytes(true, {{1, "1"},
                                             {2, "Smith"},
                                             {3, "Zo\xc3\xab"},
                                             {4, "Ren\xc3\xa9"
                                                 "e of Bly"},
                                             {5, "1 Caf\xe9 Lane"},
                                             {14, "Shire of \x93Oak\x94"},
                                             {35, "paid \x80"
                                                  "5"}});
    const QByteArray header = "\"Member Number\",\"Last Name\"\r\n";
    QTest::newRow("a UTF-8 first name stays whole beside a Latin-1 byte") << true << header + au << "First Name"
                                                                          << "Zoë";
    QTest::newRow("a UTF-8 society name stays whole") << true << header + au << "MRV Name"
                                                      << "Renée of Bly";
    QTest::newRow("the field with the Latin-1 byte is read as Windows-1252") << true << header + au << "Address 1"
                                                                             << "1 Café Lane";
    QTest::newRow("a group in Windows-1252") << true << header + au << "Group"
                                             << "Shire of “Oak”";
    QTest::newRow("a comment in Windows-1252") << true << header + au << "Comment"
                                               << "paid €5";
    QTest::newRow("a byte-order mark in front of the first record is no text")
        << true << QByteArray("\xef\xbb\xbf") + au << "Last Name"
        << "Smith";
    const QByteArray nz = recordBytes(false, {{1, "5001"}, {2, "Tane"}, {3, "Zo\xc3\xab"}}, "caf\xe9, late");
    QTest::newRow("a New Zealand name stays whole beside a Latin-1 comment") << false << nz << "First Name"
                                                                             << "Zoë";
    QTest::newRow("the New Zealand comment is decoded on its own") << false << nz << "Comment"
                                                                   << "café, late";
}

void TestRegistry::downloadsAreDecodedFieldByField()
{
    QFETCH(bool, australian);
    QFETCH(QByteArray, body);
    QFETCH(QString, fieldName);
    QFETCH(QString, expected);
    CannedHttp http;
    http.answer.ok = true;
    http.answer.status = 200;
    http.answer.body = body;
    RegistryDownloadRequest request;
    request.connection.host = QStringLiteral("registry.example");
    request.dataSet = QStringLiteral("master");
    Registry r;
    TdmMRVNZ nzModule(r.prompter, r.clock, r.http);
    QTemporaryDir dir;
    nzModule.PrepareNzBuffer(dir.filePath("buffer.dat"), QString(), QString());
    TClientDataSet &table = australian ? r.module.cdsMembers : nzModule.cdsMembers;
    RegistryRecordReader &reader = australian ? static_cast<RegistryRecordReader &>(r.module) : nzModule;
    const QByteArrayList lines = australian ? DownloadRegistryTextAU(http, request, r.prompter)
                                            : DownloadRegistryTextNZ(http, request);
    r.module.ImportRunning = nzModule.ImportRunning = true;
    QCOMPARE(ImportRegistryLines(table, lines, reader, r.prompter), 1);
    QCOMPARE(r.prompter.count(), 0);
    table.First();
    QCOMPARE(table.FieldByName(fieldName).AsString(), expected);
}

void TestRegistry::calculatedFields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the full name joins first and last name") << au({{1, "1"}, {2, "Smith"}, {3, "Alice"}}) << "FullName"
                                                             << "Alice Smith";
    QTest::newRow("a full name without a first name begins with a space") << au({{1, "1"}, {2, "Smith"}}) << "FullName"
                                                                          << " Smith";
    QTest::newRow("FamilyMinor reads Family Minor whatever the newsletter")
        << au({{1, "1"}, {15, "True"}, {31, "familyminor"}}) << "MembershipType"
        << "Family Minor";
    QTest::newRow("contributing includes the paper newsletter")
        << au({{1, "1"}, {31, "contributing"}}) << "MembershipType"
        << "contributing including paper Vellarn";
    QTest::newRow("Standard without paper is electronic") << au({{1, "1"}, {31, "Standard"}}) << "MembershipType"
                                                          << "Standard with electronic Vellarn";
    QTest::newRow("an empty sub class with paper keeps its leading space")
        << au({{1, "1"}, {15, "True"}}) << "MembershipType"
        << " with paper Vellarn";
    QTest::newRow("the expiry reads as a short month, day and year") << au({{1, "1"}, {16, "1/3/2025"}}) << "ExpiryDate"
                                                                     << "Mar 1, 2025";
    QTest::newRow("an empty expiry reads as the first day") << au({{1, "1"}}) << "ExpiryDate"
                                                            << "Dec 30, 1899";
    QTest::newRow("the indemnity runs to the end of the month a year and five days on")
        << au({{1, "1"}, {29, "15/3/2024"}}) << "IndemnityExpiry"
        << "31/03/25";
    QTest::newRow("an empty indemnity date reads as January 1901") << au({{1, "1"}}) << "IndemnityExpiry"
                                                                   << "31/01/01";
}

void TestRegistry::calculatedFields()
{
    QFETCH(QString, line);
    QFETCH(QString, fieldName);
    QFETCH(QString, expected);
    Registry r;
    QCOMPARE(r.import({line}), 1);
    r.module.cdsMembers.First();
    QCOMPARE(r.module.cdsMembers.FieldByName(fieldName).DisplayText(), expected);
}

void TestRegistry::displayTexts_data()
{
    QTest::addColumn<QString>("notice");
    QTest::addColumn<double>("indemnity"); // 0: none
    QTest::addColumn<QString>("noticeDisplay");
    QTest::addColumn<QString>("noticeEdit");
    QTest::addColumn<QString>("indemnityDisplay");

    QTest::newRow("a member with a notice shows no notice text") << "Yes" << 0.0 << ""
                                                                 << "True"
                                                                 << "31/01/01";
    QTest::newRow("a member without a notice shows False") << "No" << EncodeDate(2024, 3, 15) << "False"
                                                           << "False"
                                                           << "31/03/25";
    QTest::newRow("a New Zealand member shows NZ for the indemnity") << "No" << -1.0 << "False"
                                                                     << "False"
                                                                     << "      NZ";
}

void TestRegistry::displayTexts()
{
    QFETCH(QString, notice);
    QFETCH(double, indemnity);
    QFETCH(QString, noticeDisplay);
    QFETCH(QString, noticeEdit);
    QFETCH(QString, indemnityDisplay);
    Registry r;
    QCOMPARE(r.import({au({{1, "1"}, {25, notice}})}), 1);
    TClientDataSet &t = r.module.cdsMembers;
    t.First();
    if (indemnity != 0) {
        t.Edit();
        r.field("Indemnity Date").SetAsDateTime(indemnity);
        t.Post();
    }
    QCOMPARE(r.field("Vellarn Notice").DisplayText(), noticeDisplay);
    QString editText;
    r.field("Vellarn Notice").OnGetText(r.field("Vellarn Notice"), editText, false);
    QCOMPARE(editText, noticeEdit);
    QCOMPARE(r.field("IndemnityExpiry").DisplayText(), indemnityDisplay);
    QVERIFY(!r.field("IndemnityExpiry").Visible);
}

void TestRegistry::groupOfficers_data()
{
    QTest::addColumn<QByteArray>("groups");
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("officer");

    const QByteArray two = "Quellmark,Samplebury,1234,Shire\r\nQuellmark,Quellmark,5678,Kingdom\r\n";
    QTest::newRow("a local group's officer is flagged") << two << "1234" << true;
    QTest::newRow("the kingdom's officer is not") << two << "5678" << false;
    QTest::newRow("a number inside another is not found") << two << "123" << false;
    QTest::newRow("an empty number is never an officer") << two << "" << false;
    QTest::newRow("the first listing decides: kingdom first")
        << QByteArray("P,quellmark west,42,x\nP,Riverton,42,y\n") << "42" << false;
    QTest::newRow("the first listing decides: local group first")
        << QByteArray("P,Riverton,42,y\nP,Quellmark,42,x\n") << "42" << true;
    QTest::newRow("a line without a comma is ignored") << QByteArray("no commas here\nP,Riverton,7\n") << "7" << true;
    QTest::newRow("two columns name no officer") << QByteArray("P,7\n") << "7" << false;
    QTest::newRow("an officer number of 0 is no officer") << QByteArray("P,Riverton,0,x\n") << "0" << false;
    QTest::newRow("an officer number that is not a number is none") << QByteArray("P,Riverton,7a,x\n") << "7a" << false;
    QTest::newRow("no group file means no officers") << QByteArray() << "1234" << false;
}

void TestRegistry::groupOfficers()
{
    QFETCH(QByteArray, groups);
    QFETCH(QString, member);
    QFETCH(bool, officer);
    Registry r(groups);
    QCOMPARE(r.module.IsGroupOfficer(member), officer);
    // The calculated field follows the same answer.
    bool ok = false;
    const int number = member.toInt(&ok);
    if (ok && number > 0) {
        r.import({auMember(number, "Officer", "Maybe")});
        r.module.cdsMembers.First();
        QCOMPARE(r.field("Seneschal").IsNull(), !officer);
    }
}

void TestRegistry::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("accepted");

    QTest::newRow("an empty filter accepts everybody") << "" << QList<int>{1, 2, 4, 303};
    QTest::newRow("smi finds Smith and SMITHERS") << "smi" << QList<int>{1, 2};
    QTest::newRow("the member number is searched as digits") << "303" << QList<int>{303};
    QTest::newRow("the expiry month in the short date format") << "12/2026" << QList<int>{4};
    QTest::newRow("the e-mail is searched") << "@riverton" << QList<int>{303};
    QTest::newRow("the transaction reference is searched") << "tx-77" << QList<int>{2};
    QTest::newRow("the mobile is not searched") << "0499" << QList<int>{};
    QTest::newRow("the group and the postcode are not searched") << "Westmarch" << QList<int>{};
}

void TestRegistry::filter()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, accepted);
    Registry r;
    r.import({au({{1, "1"}, {2, "Smith"}}), au({{1, "2"}, {2, "SMITHERS"}, {21, "TX-77"}}),
              au({{1, "303"}, {2, "Jones"}, {13, "carol@riverton.example"}}),
              au({{1, "4"}, {2, "Brown"}, {12, "0499 111"}, {9, "6000"}, {14, "Westmarch"}, {16, "31/12/2026"}})});
    r.module.SetRegistryFilter(text);
    QList<int> seen;
    TClientDataSet &t = r.module.cdsMembers;
    for (t.First(); !t.Eof(); t.Next())
        seen << r.field("Member Number").AsInteger();
    std::sort(seen.begin(), seen.end());
    QCOMPARE(seen, accepted);
    QCOMPARE(t.RecordCount(), int(accepted.size()));
}

void TestRegistry::firstStartCreatesTheEmptyXmlOnce()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("MembersTollward.dat");
    FakePrompter prompter;
    FixedClock clock;
    NoHttp http;
    {
        TdmMRVA module(prompter, clock, http);
        module.SetRegistryFile(file);
        module.OpenRegistry(file, "user", "pwd");
        QCOMPARE(prompter.texts(FakePrompter::Information),
                 QStringList{QStringLiteral("The data file ") + file
                             + QStringLiteral(" does not exist.\r\nCreating and using an empty copy.")});
        QCOMPARE(prompter.count(), 1);
        QVERIFY(module.cdsMembers.Active());
        QCOMPARE(module.cdsMembers.RecordCount(), 0);
        QCOMPARE(module.cdsMembers.IndexName(), QStringLiteral("iTransaction DateDescending"));
        QCOMPARE(module.cdsMembers.IndexDefs().Count(), 32);
        QCOMPARE(module.GroupFileName(), dir.filePath("groups.csv"));
        QCOMPARE(module.ExportDateFormat(), QStringLiteral("dd/mm/yy"));
    }
    QVERIFY(QFile::exists(dir.filePath("MembersTollward.xml")));
    QVERIFY(!QFile::exists(file));
    prompter.clear();
    TdmMRVA again(prompter, clock, http);
    again.SetRegistryFile(file);
    again.OpenRegistry(file, QString(), QString());
    QCOMPARE(prompter.count(), 0);
    QVERIFY(again.cdsMembers.Active());
    QCOMPARE(again.cdsMembers.RecordCount(), 0);
}

void TestRegistry::openedRegistryStandsAtTheLatestTransaction_data()
{
    QTest::addColumn<QStringList>("transactions"); // of members 1, 2, 3, ... in the file's order
    QTest::addColumn<int>("current");
    QTest::newRow("the latest transaction's member")
        << QStringList{"3/2/2025 10:15", "9/2/2025 08:00", "4/2/2025 11:00", "1/1/2024"} << 2;
    QTest::newRow("of two at the same latest time, the one the file holds first")
        << QStringList{"3/2/2025", "9/2/2025 08:00", "4/2/2025", "9/2/2025 08:00"} << 2;
    QTest::newRow("a member without a transaction date is never the latest")
        << QStringList{"", "1/1/2001", "", ""} << 2;
    QTest::newRow("no member has a transaction date: the first one") << QStringList{"", "", "", ""} << 1;
}

// The registry opens newest transaction first; ordered by last name, as the grid does at
// start-up, it still stands on the same member.
void TestRegistry::openedRegistryStandsAtTheLatestTransaction()
{
    QFETCH(QStringList, transactions);
    QFETCH(int, current);
    const QStringList names{"Smith", "Brown", "smith", "Adams"};
    Registry r;
    QStringList lines;
    for (int i = 0; i < transactions.size(); ++i)
        lines << au({{1, QString::number(i + 1)}, {2, names[i % names.size()]}, {20, transactions[i]}});
    QCOMPARE(r.import(lines), int(transactions.size()));
    r.module.cdsMembers.MergeChangeLog();
    const QString file = r.dir.filePath("MembersTollward.dat");
    SaveTableFile(r.module.cdsMembers, file);

    TdmMRVA opened(r.prompter, r.clock, r.http);
    opened.SetRegistryFile(file);
    opened.OpenRegistry(file, QString(), QString());
    TClientDataSet &members = opened.cdsMembers;
    TField &number = members.FieldByName(QStringLiteral("Member Number"));
    QCOMPARE(members.IndexName(), QStringLiteral("iTransaction DateDescending"));
    QCOMPARE(number.AsInteger(), current);
    QCOMPARE(members.RecNo(), 1);
    members.SetIndexName(QStringLiteral("iLast Name"));
    QCOMPARE(number.AsInteger(), current);
    // Adams, Brown, smith, Smith: the records' own order, whatever the transactions.
    const QList<int> byName{4, 2, 3, 1};
    QCOMPARE(members.RecNo(), int(byName.indexOf(current)) + 1);
    QList<int> seen;
    for (members.First(); !members.Eof(); members.Next())
        seen << number.AsInteger();
    QCOMPARE(seen, byName);
    QCOMPARE(r.prompter.count(), 0);
}

void TestRegistry::unreadableFileLeavesAnEmptyTable_data()
{
    QTest::addColumn<bool>("australian");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");

    const QByteArray garbage("this is not a table file at all");
    // An older XML form that lacks most of the registry's fields.
    const QByteArray twoFields(
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA>"
        "<FIELDS><FIELD fieldname=\"Member Number\" attrname=\"Member_Number\" fieldtype=\"i4\"/>"
        "</FIELDS><PARAMS LCID=\"1033\"/></METADATA><ROWDATA><ROW Member_Number=\"5\"/>"
        "</ROWDATA></DATAPACKET>\r\n");
    QTest::newRow("a damaged registry file is reported and the registry opens empty")
        << true << "MembersTollward.dat" << garbage;
    QTest::newRow("an XML form without the registry's fields is reported and the registry opens empty")
        << true << "MembersTollward.xml" << twoFields;
    QTest::newRow("a damaged New Zealand buffer file is reported and the buffer opens empty")
        << false << "mrvnzMembers-Tollward.dat" << garbage;
}

void TestRegistry::unreadableFileLeavesAnEmptyTable()
{
    QFETCH(bool, australian);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    writeFile(dir.filePath(fileName), content);
    FakePrompter prompter;
    FixedClock clock;
    NoHttp http;
    TdmMRVA auModule(prompter, clock, http);
    TdmMRVNZ nzModule(prompter, clock, http);
    const QString file = dir.filePath(QFileInfo(fileName).completeBaseName() + QStringLiteral(".dat"));
    TClientDataSet &table = australian ? auModule.cdsMembers : nzModule.cdsMembers;
    if (australian) {
        auModule.SetRegistryFile(file);
        auModule.OpenRegistry(file, QString(), QString());
    } else {
        nzModule.PrepareNzBuffer(file, QString(), QString());
    }
    const QStringList errors = prompter.texts(FakePrompter::Error);
    QCOMPARE(prompter.count(), 1);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("Unable to load the contents of: \r\n") + file),
             qPrintable(errors[0]));
    QVERIFY(errors[0].contains(QStringLiteral("fatal problem with Registry data")));
    QVERIFY(table.Active());
    QCOMPARE(table.RecordCount(), 0);
    QCOMPARE(table.IndexName(), QStringLiteral("iTransaction DateDescending"));
    QCOMPARE(table.FieldDefs().Count(), australian ? 35 : 28);
    // The empty table takes fetched records as a registry read from a good file does.
    prompter.clear();
    RegistryRecordReader &reader = australian ? static_cast<RegistryRecordReader &>(auModule) : nzModule;
    const QString line = australian ? auMember(42, "Smith", "Alice") : nz({{1, "42"}, {2, "Smith"}, {3, "Alice"}});
    QCOMPARE(ImportRegistryLines(table, {line.toUtf8()}, reader, prompter), 1);
    QCOMPARE(prompter.count(), 0);
    table.First();
    QCOMPARE(table.FieldByName(QStringLiteral("Member Number")).AsInteger(), 42);
    if (australian)
        QCOMPARE(table.FieldByName(QStringLiteral("FullName")).AsString(), QStringLiteral("Alice Smith"));
}

void TestRegistry::storedFieldsInTheirOrder()
{
    Registry r;
    QStringList stored, calculated;
    for (TField *field : r.module.cdsMembers.Fields())
        (field->FieldKind() == TFieldKind::fkData ? stored : calculated) << field->FieldName();
    QCOMPARE(stored.size(), 35);
    QCOMPARE(stored.first(), QStringLiteral("Member Number"));
    QCOMPARE(stored.mid(23, 5), (QStringList{"Last Action", "Vellarn Notice", "Card Printed", "Fetched", "Unused"}));
    QCOMPARE(stored.last(), QStringLiteral("Comment"));
    QCOMPARE(calculated, (QStringList{"FullName", "MembershipType", "ExpiryDate", "Seneschal", "IndemnityExpiry"}));
    QCOMPARE(r.field("Minor Parent Name").Size(), 30);
}

void TestRegistry::postEvents_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("posts");

    QTest::newRow("no name and no number cannot be posted") << ""
                                                            << ""
                                                            << "" << false;
    QTest::newRow("a last name alone can") << "Smith"
                                           << ""
                                           << "" << true;
    QTest::newRow("a first name alone can") << ""
                                            << "Alice"
                                            << "" << true;
    QTest::newRow("a member number alone can") << ""
                                               << ""
                                               << "42" << true;
}

void TestRegistry::postEvents()
{
    QFETCH(QString, last);
    QFETCH(QString, first);
    QFETCH(QString, number);
    QFETCH(bool, posts);
    Registry r;
    TClientDataSet &t = r.module.cdsMembers;
    t.Append();
    r.field("Last Name").SetAsString(last);
    r.field("First Name").SetAsString(first);
    if (!number.isEmpty())
        r.field("Member Number").SetAsString(number);
    r.field("Fetched").SetAsBoolean(true);
    bool aborted = false;
    try {
        t.Post();
    } catch (const SilentAbort &) {
        aborted = true;
    }
    QCOMPARE(aborted, !posts);
    QCOMPARE(t.State(), posts ? TDataSetState::dsBrowse : TDataSetState::dsInsert);
    QCOMPARE(r.prompter.count(), 0);
    if (posts)
        QVERIFY(r.field("Fetched").IsNull());
}

void TestRegistry::manualInsertGetsItsComment()
{
    Registry r;
    TClientDataSet &t = r.module.cdsMembers;
    t.Append();
    QCOMPARE(r.field("Transaction Date").AsDateTime(), DateTimeFromQDateTime(r.clock.time));
    QCOMPARE(r.text("Comment"), QStringLiteral("14/06/2025: \r\nInserted manually\r\n"));
    t.Cancel();
    r.module.ImportRunning = true;
    t.Append();
    QVERIFY(r.field("Comment").IsNull());
    t.Cancel();
}

void TestRegistry::programVersionText()
{
    QCOMPARE(TdmMRVA::ProgramVersionText(FixedVersion(true)), QStringLiteral(" v3.2.4.1"));
    QCOMPARE(TdmMRVA::ProgramVersionText(FixedVersion(false)), QString());
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
