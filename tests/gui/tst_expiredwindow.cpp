// The expired-membership report from the Setup page: the question and the fetch, the file
// beside the event's other files opened by its full path, the "nobody" box, the filter box
// narrowing what is examined, and the grid given back when the file cannot be written.
#include "StewardWindow.h"
#include "util/mrvaUtils.h"

#include <QDir>
#include <QFileInfo>

using signinfixtures::Member;

namespace {

const QString kFetchQuestion = QStringLiteral("It's desirable to do a Fetch to update the Registry records "
                                              "before using this feature.\r\n\r\nDo a Fetch now?");

} // namespace

class TestExpiredWindow : public QObject {
    Q_OBJECT

private:
    // Ann (101) has lapsed, Cy (103) is current; Bob's number is not in the registry.
    static void addMembers(StewardWindow &w)
    {
        const QDate today = w.f.clock.time.date();
        signinfixtures::addMember(
            w.registry.cdsMembers,
            Member{101, QStringLiteral("Smith"), QStringLiteral("Ann"), {}, false, today.addDays(-1), {}});
        signinfixtures::addMember(
            w.registry.cdsMembers,
            Member{103, QStringLiteral("Jones"), QStringLiteral("Cy"), {}, false, today.addYears(1), {}});
        w.registry.cdsMembers.First();
    }
    static QString reportFile(StewardWindow &w) { return w.dataFolder() + QStringLiteral("ExpiredMembers.txt"); }

private slots:
    void reportIsWrittenBesideTheEventAndOpened();
    void withoutExpiredMembersNoFile_data();
    void withoutExpiredMembersNoFile();
    void fetchFirstWhenAsked();
    void failedFetchEndsTheReport();
    void filterBoxNarrowsTheBookingsExamined();
    void fileThatCannotBeWrittenGivesTheGridBack();
};

void TestExpiredWindow::reportIsWrittenBesideTheEventAndOpened()
{
    StewardWindow w;
    QVERIFY(w.start());
    addMembers(w);
    w.f.prompter.clear();
    w.f.prompter.answers = {false};
    w.press(control<QPushButton>(w.window(), "btnExpired"));

    QCOMPARE(w.told(FakePrompter::Question), QStringList{kFetchQuestion});
    QCOMPARE(w.f.prompter.count(), 1);
    QCOMPARE(w.http.requests.size(), 0);
    const QString text = QString::fromUtf8(ReadFileBytes(reportFile(w)));
    QVERIFY2(text.contains(QLatin1String("overseas, i.e. not found in the MRVNZ & MRVA Registries.)\r\n\r\n\r\n"
                                         "ann@example.org,101\r\n\r\n== Suggested email text:\r\n")),
             qPrintable(text));
    QVERIFY(text.contains(QLatin1String("  When you booked for Midwinter Feast, you provided a membership number")));
    QVERIFY(
        text.contains(QLatin1String("status at https://au.example/renew\r\nor https://nz.example/renew (whichever")));
    QVERIFY(!QFileInfo::exists(w.f.programFolder() + QStringLiteral("ExpiredMembers.txt")));
    QCOMPARE(w.f.shell.opened.size(), 1);
    QCOMPARE(w.f.shell.opened[0].second + w.f.shell.opened[0].first, reportFile(w));
    // The registry grid shows the last member found, lapsed or not: Cy's booking comes last.
    QCOMPARE(signinfixtures::currentMember(w.registry.cdsMembers), 103);
    QCOMPARE(w.gate.cdsBookings.RecNo(), 1);
    QVERIFY(!w.gate.cdsBookings.ControlsDisabled());
}

void TestExpiredWindow::withoutExpiredMembersNoFile_data()
{
    QTest::addColumn<bool>("members");
    QTest::newRow("an empty registry") << false;
    QTest::newRow("only current members and unknown numbers") << true;
}

void TestExpiredWindow::withoutExpiredMembersNoFile()
{
    QFETCH(bool, members);
    StewardWindow w;
    QVERIFY(w.start());
    if (members) {
        addMembers(w);
        QVERIFY(signinfixtures::locateMember(w.registry.cdsMembers, 101));
        w.registry.cdsMembers.Edit();
        w.registry.cdsMembers.FieldByName(QStringLiteral("Expiry Month"))
            .SetAsDateTime(DateTimeFromQDate(w.f.clock.time.date().addYears(1)));
        w.registry.cdsMembers.Post();
    }
    w.f.prompter.clear();
    w.press(control<QPushButton>(w.window(), "btnExpired"));
    QCOMPARE(w.told(FakePrompter::Information), QStringList{"No attendees with expired memberships!"});
    QVERIFY(!QFileInfo::exists(reportFile(w)));
    QCOMPARE(w.f.shell.opened.size(), 0);
}

void TestExpiredWindow::fetchFirstWhenAsked()
{
    StewardWindow w;
    QVERIFY(w.start());
    w.f.prompter.clear();
    w.f.prompter.answers = {true};
    w.press(control<QPushButton>(w.window(), "btnExpired"));
    // The download's members carry no expiry date: all of them count as lapsed.
    QCOMPARE(w.http.requests.size(), 2);
    QCOMPARE(w.told(FakePrompter::Information), QStringList{});
    const QString text = QString::fromUtf8(ReadFileBytes(reportFile(w)));
    QVERIFY2(text.contains(QLatin1String("\r\n\r\n\r\nann@example.org,101\r\ncy@example.org,103\r\n\r\n== Suggested")),
             qPrintable(text));
}

void TestExpiredWindow::failedFetchEndsTheReport()
{
    StewardWindow w;
    QVERIFY(w.start());
    addMembers(w);
    w.http.failNz = true;
    w.f.prompter.clear();
    w.f.prompter.answers = {true};
    w.press(control<QPushButton>(w.window(), "btnExpired"));
    QCOMPARE(w.told(FakePrompter::Error).size(), 1);
    QCOMPARE(w.told(FakePrompter::Information), QStringList{});
    QVERIFY(!QFileInfo::exists(reportFile(w)));
    QCOMPARE(w.f.shell.opened.size(), 0);
}

void TestExpiredWindow::filterBoxNarrowsTheBookingsExamined()
{
    StewardWindow w;
    QVERIFY(w.start());
    addMembers(w);
    signinfixtures::addMember(
        w.registry.cdsMembers,
        Member{77, QStringLiteral("Osmium"), QStringLiteral("Bob"), {}, false, w.f.clock.time.date().addDays(-10), {}});
    // Bob's booking and member are visible; Ann's are hidden.
    QTest::keyClicks(control<QLineEdit>(w.window(), "Filter"), QStringLiteral("osmium"));
    w.f.prompter.clear();
    w.press(control<QPushButton>(w.window(), "btnExpired"));
    const QString text = QString::fromUtf8(ReadFileBytes(reportFile(w)));
    QVERIFY2(text.contains(QLatin1String("\r\n\r\n\r\nbob@example.org,77\r\n\r\n== Suggested")), qPrintable(text));
}

void TestExpiredWindow::fileThatCannotBeWrittenGivesTheGridBack()
{
    StewardWindow w;
    QVERIFY(w.start());
    addMembers(w);
    QVERIFY(QDir().mkpath(reportFile(w))); // a folder where the report belongs
    w.f.prompter.clear();
    w.press(control<QPushButton>(w.window(), "btnExpired"));
    const QStringList errors = w.told(FakePrompter::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QLatin1String("Cannot write file")), qPrintable(errors[0]));
    QVERIFY(!w.gate.cdsBookings.ControlsDisabled());
    QCOMPARE(w.gate.cdsBookings.RecNo(), 1);
    QCOMPARE(w.f.shell.opened.size(), 0);
}

QTEST_MAIN(TestExpiredWindow)
#include "tst_expiredwindow.moc"
