// The expired-membership report: which bookings it lists and how, and the report file's text.
#include "SignInFixtures.h"
#include "platform/TollwardError.h"
#include "registry/ExpiredReport.h"
#include "util/mrvaUtils.h"

#include <QtTest>

namespace {

// "now" of the rule cases: 14 June 2025, 09:05.
const QDateTime kNow(QDate(2025, 6, 14), QTime(9, 5));

// Bookings as "member number|e-mail" (the number may be empty).
void openBookings(TClientDataSet &bookings, const QStringList &rows, TFieldType numberType = TFieldType::ftInteger)
{
    bookings.Name = QStringLiteral("cdsBookings");
    bookings.AddField(QStringLiteral("Member Number"), numberType, numberType == TFieldType::ftString ? 10 : 0);
    bookings.AddField(QStringLiteral("Email"), TFieldType::ftString, 50);
    bookings.CreateDataSet();
    for (const QString &row : rows) {
        const QStringList parts = row.split(u'|');
        bookings.Append();
        if (!parts[0].isEmpty())
            bookings.FieldByName(QStringLiteral("Member Number")).SetAsString(parts[0]);
        bookings.FieldByName(QStringLiteral("Email")).SetAsString(parts.value(1));
        bookings.Post();
    }
    bookings.First();
}

// Members as "member number|e-mail|expiry yyyy-MM-dd|last name" (expiry may be empty).
void openMembers(TClientDataSet &members, const QStringList &rows)
{
    signinfixtures::openRegistry(members);
    for (const QString &row : rows) {
        const QStringList parts = row.split(u'|');
        members.Append();
        members.FieldByName(QStringLiteral("Member Number")).SetAsString(parts[0]);
        members.FieldByName(QStringLiteral("Email")).SetAsString(parts.value(1));
        const QDate expiry = QDate::fromString(parts.value(2), Qt::ISODate);
        if (expiry.isValid())
            members.FieldByName(QStringLiteral("Expiry Month")).SetAsDateTime(DateTimeFromQDate(expiry));
        members.FieldByName(QStringLiteral("Last Name")).SetAsString(parts.value(3));
        members.Post();
    }
    members.First();
}

} // namespace

class TestExpiredReport : public QObject {
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void filtersHideBookingsAndMembers();
    void registryOrderDecidesBetweenTwoRecordsOfANumber();
    void failedWalkResumesTheGridOnTheFirstBooking();
    void reportFile_data();
    void reportFile();
};

void TestExpiredReport::rules_data()
{
    QTest::addColumn<QStringList>("bookings");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("expected");

    const QStringList members{"101|ann.reg@example.org|2025-06-13", "102|bob.reg@example.org|2026-01-31",
                              "103||2024-12-31", "104|di.reg@example.org|2025-06-14", "105|ed.reg@example.org|"};
    QTest::newRow("no booking with a member number above 0")
        << QStringList{"|ann@example.org", "0|bob@example.org", "-101|cy@example.org"} << members << kNow
        << QStringList{};
    QTest::newRow("an expired member is listed, a current one is not")
        << QStringList{"101|ann@example.org", "102|bob@example.org"} << members << kNow
        << QStringList{"ann@example.org,101"};
    QTest::newRow("two bookings of one e-mail and number give one line")
        << QStringList{"101|ann@example.org", "101|ann@example.org"} << members << kNow
        << QStringList{"ann@example.org,101"};
    QTest::newRow("the same e-mail in other letter case gives one line, as first found")
        << QStringList{"101|Ann@Example.org", "101|ann@example.ORG"} << members << kNow
        << QStringList{"Ann@Example.org,101"};
    QTest::newRow("a number the registry does not know is left out")
        << QStringList{"999|overseas@example.org", "101|ann@example.org"} << members << kNow
        << QStringList{"ann@example.org,101"};
    QTest::newRow("a booking without an e-mail takes the member's")
        << QStringList{"101|", "101|   "} << members << kNow << QStringList{"ann.reg@example.org,101"};
    QTest::newRow("without either e-mail the line begins with the comma")
        << QStringList{"103|"} << members << kNow << QStringList{",103"};
    QTest::newRow("an expiry of today counts once the day has begun")
        << QStringList{"104|di@example.org"} << members << QDateTime(QDate(2025, 6, 14), QTime(0, 0, 1))
        << QStringList{"di@example.org,104"};
    QTest::newRow("an expiry of today does not count at midnight")
        << QStringList{"104|di@example.org"} << members << QDateTime(QDate(2025, 6, 14), QTime(0, 0)) << QStringList{};
    QTest::newRow("no expiry date counts as long expired")
        << QStringList{"105|ed@example.org"} << members << kNow << QStringList{"ed@example.org,105"};
    QTest::newRow("in alphabetical order of e-mail, ignoring letter case")
        << QStringList{"105|cy@example.org", "101|Bob@example.org", "103|ann@example.org", "104|Al@example.org"}
        << members << kNow
        << QStringList{"Al@example.org,104", "ann@example.org,103", "Bob@example.org,101", "cy@example.org,105"};
    QTest::newRow("one e-mail for two expired members gives two lines")
        << QStringList{"105|family@example.org", "101|family@example.org"} << members << kNow
        << QStringList{"family@example.org,101", "family@example.org,105"};
}

void TestExpiredReport::rules()
{
    QFETCH(QStringList, bookings);
    QFETCH(QStringList, members);
    QFETCH(QDateTime, now);
    QFETCH(QStringList, expected);
    TClientDataSet bookingTable, memberTable;
    openBookings(bookingTable, bookings);
    openMembers(memberTable, members);
    QCOMPARE(ExpiredMemberLines(bookingTable, memberTable, DateTimeFromQDateTime(now)), expected);
    QCOMPARE(bookingTable.RecNo(), bookingTable.IsEmpty() ? 0 : 1);
    QVERIFY(!bookingTable.ControlsDisabled());
}

void TestExpiredReport::filtersHideBookingsAndMembers()
{
    TClientDataSet bookings, members;
    openBookings(bookings, {"101|ann@example.org", "103|cy@example.org", "105|ed@example.org"});
    openMembers(members, {"101|a@example.org|2020-01-01|Smith", "103|c@example.org|2020-01-01|Ng",
                          "105|e@example.org|2020-01-01|Ode"});
    // The filter box hides Ed's booking and Cy's registry record.
    bookings.OnFilterRecord = [](TClientDataSet &t, bool &accept) {
        accept = t.FieldByName(QStringLiteral("Member Number")).AsInteger() != 105;
    };
    bookings.SetFiltered(true);
    members.OnFilterRecord = [](TClientDataSet &t, bool &accept) {
        accept = t.FieldByName(QStringLiteral("Member Number")).AsInteger() != 103;
    };
    members.SetFiltered(true);
    QCOMPARE(ExpiredMemberLines(bookings, members, DateTimeFromQDateTime(kNow)), QStringList{"ann@example.org,101"});
    // The registry is left on the last member found, as the grid then shows it.
    QCOMPARE(signinfixtures::currentMember(members), 101);
}

void TestExpiredReport::registryOrderDecidesBetweenTwoRecordsOfANumber()
{
    TClientDataSet bookings, members;
    openBookings(bookings, {"101|", "102|"});
    openMembers(members, {"101|old@example.org|2020-01-01|Zeta", "101|new@example.org|2020-01-01|Alpha",
                          "102|b@example.org|2020-01-01|Beta"});
    members.SetIndexName(QStringLiteral("iLast Name"));
    QCOMPARE(ExpiredMemberLines(bookings, members, DateTimeFromQDateTime(kNow)),
             (QStringList{"b@example.org,102", "new@example.org,101"}));
    QCOMPARE(signinfixtures::currentMember(members), 102);
    members.SetIndexName(QString());
    QCOMPARE(ExpiredMemberLines(bookings, members, DateTimeFromQDateTime(kNow)),
             (QStringList{"b@example.org,102", "old@example.org,101"}));
}

void TestExpiredReport::failedWalkResumesTheGridOnTheFirstBooking()
{
    // A member number that is no number stops the walk part way.
    TClientDataSet bookings, members;
    openBookings(bookings, {"101|ann@example.org", "1x1|bad@example.org", "101|ann@example.org"}, TFieldType::ftString);
    openMembers(members, {"101|a@example.org|2020-01-01"});
    bookings.Last();
    bool failed = false;
    try {
        ExpiredMemberLines(bookings, members, DateTimeFromQDateTime(kNow));
    } catch (const TollwardError &) {
        failed = true;
    }
    QVERIFY(failed);
    QVERIFY(!bookings.ControlsDisabled());
    QCOMPARE(bookings.RecNo(), 1);
}

void TestExpiredReport::reportFile_data()
{
    QTest::addColumn<QString>("eventName");
    QTest::addColumn<QString>("greeting");
    QTest::newRow("the event's name in the suggested text")
        << "Midwinter Feast 2026"
        << "  When you booked for Midwinter Feast 2026, you provided a membership number";
    QTest::newRow("without a name the placeholder stays for the steward")
        << ""
        << "  When you booked for <eventName>, you provided a membership number";
}

void TestExpiredReport::reportFile()
{
    QFETCH(QString, eventName);
    QFETCH(QString, greeting);
    const QStringList lines = ExpiredReportLines({"ann@example.org,101", ",103"}, eventName, "https://au.example",
                                                 "https://nz.example");
    const QString file = JoinLines(lines);
    // The header ends in an empty line, and one more line break follows it.
    const QString header = ExpiredReportHeader();
    QVERIFY(header.endsWith(QLatin1String("Registries.)\r\n\r\n")));
    QVERIFY(file.startsWith(header
                            + QStringLiteral("\r\nann@example.org,101\r\n,103\r\n\r\n== Suggested email "
                                             "text:\r\nSubject: Your MRV membership - status check\r\n")));
    QVERIFY2(file.contains(QStringLiteral("\r\nGreetings,\r\n") + greeting + QStringLiteral("\r\n")), qPrintable(file));
    QVERIFY(file.contains(QStringLiteral("check your membership status at https://au.example\r\nor "
                                         "https://nz.example (whichever is applicable) and consider renewing it")));
    QVERIFY(file.contains(QStringLiteral("revised membership details :) \r\n\r\nThank you!")));
    QVERIFY(file.endsWith(QStringLiteral("\r\nThank you!\r\nGate Staff\r\n")));
}

QTEST_GUILESS_MAIN(TestExpiredReport)
#include "tst_expiredreport.moc"
