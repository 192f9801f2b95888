// The fetch as the window shows it: a progress bar per country beside the Cancel, the
// Setup page's status saying what was not updated, the Sign-in page's registry line, and
// the steward's choice to take a smaller list on the Setup page.
#include "RegistryWindow.h"
#include "StewardWindow.h"
#include "app/frmTollwardMain.h"
#include "registry/dmMRVAReg.h"
#include "widgets/Palette.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

using registrylines::au;
using registrylines::auMember;

namespace {

QString auMembers(int first, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << auMember(first + i, QStringLiteral("Member%1").arg(i), QStringLiteral("Au"));
    return lines.join(QStringLiteral("\r\n"));
}

QLabel *status(RegistryWindow &w)
{
    return w.f.window->findChild<QLabel *>(QStringLiteral("Status"));
}

bool inWarningColour(QLabel *label)
{
    return label->styleSheet().contains(Palette::ToDo.name());
}

} // namespace

class TestRegistryFetchWindow : public QObject {
    Q_OBJECT

private slots:
    void progressPerCountry_data();
    void progressPerCountry();
    void statusSaysWhatWasNotUpdated();
    void registryLineTellsMembersAndAge();
    void registryLineWarnsWithoutNewZealandMembers();
    void smallerListIsTakenOnlyWhenTheStewardSaysSo_data();
    void smallerListIsTakenOnlyWhenTheStewardSaysSo();
    void goLiveFetchIsNotDoneWhenItsDownloadIsRefused();
};

void TestRegistryFetchWindow::progressPerCountry_data()
{
    QTest::addColumn<bool>("announced");
    QTest::addColumn<QString>("australianAtStart");
    QTest::newRow("a length announced fills the bar") << true << "AU: 0 bytes of 300 bytes, 0 records";
    QTest::newRow("without a length the bar moves and counts") << false << "AU: 0 bytes, 0 records";
}

void TestRegistryFetchWindow::progressPerCountry()
{
    QFETCH(bool, announced);
    QFETCH(QString, australianAtStart);
    RegistryWindow w;
    QVERIFY(w.start({}));
    TfmTollwardMain &window = *w.f.window;
    w.http.announceLength = announced;
    w.http.auBody = auMembers(100, 2); // two records of 150 bytes with the break between
    w.http.auBody += QString(300 - w.http.auBody.toUtf8().size(), QLatin1Char(' '));
    int calls = 0;
    QString australian, australianDuringNz, newZealand;
    int auValue = -1, auMaximum = -1, nzMaximum = -1;
    w.http.duringGet = [&]() {
        ++calls;
        QVERIFY(control<QStatusBar>(window, "sbFetch")->isVisible());
        QVERIFY(control<QProgressBar>(window, "pbFetchAU")->isVisible()
                && control<QProgressBar>(window, "pbFetchNZ")->isVisible());
        QVERIFY(control<QPushButton>(window, "btnFetchCancel")->isVisible());
        if (calls == 1) {
            australian = control<QLabel>(window, "stFetchAU")->text();
            auMaximum = control<QProgressBar>(window, "pbFetchAU")->maximum();
            newZealand = control<QLabel>(window, "stFetchNZ")->text();
        } else {
            // The Australian part is done: its records stored, its bar full.
            australianDuringNz = control<QLabel>(window, "stFetchAU")->text();
            auValue = control<QProgressBar>(window, "pbFetchAU")->value();
            auMaximum = control<QProgressBar>(window, "pbFetchAU")->maximum();
            nzMaximum = control<QProgressBar>(window, "pbFetchNZ")->maximum();
        }
    };
    control<QPushButton>(window, "btnFetch")->click();
    QCOMPARE(calls, 2);
    QCOMPARE(australian, australianAtStart);
    QCOMPARE(newZealand, QStringLiteral("NZ: waiting"));
    QCOMPARE(australianDuringNz, QStringLiteral("AU: storing 2 of 2 lines"));
    QCOMPARE(auValue, auMaximum);
    QCOMPARE(nzMaximum, announced ? 1000 : 0); // 0: the moving bar
    QVERIFY(!control<QStatusBar>(window, "sbFetch")->isVisible());
    w.close();
}

void TestRegistryFetchWindow::statusSaysWhatWasNotUpdated()
{
    RegistryWindow w;
    QVERIFY(w.start({"FETCH"}));
    QCOMPARE(status(w)->text(), QStringLiteral("Fetched 5 records (done!)"));
    QVERIFY(!inWarningColour(status(w)));

    // An Australian answer without records: the New Zealand members still come.
    w.http.auBody = QStringLiteral("<html><body>Maintenance</body></html>");
    w.f.prompter.clear();
    control<QPushButton>(*w.f.window, "btnFetch")->click();
    QCOMPARE(w.f.prompter.texts(FakePrompter::Error).size(), 1);
    QCOMPARE(status(w)->text(), QStringLiteral("Fetched 2 records - NOT complete: Australian members not updated "
                                               "(The answer held no member records)"));
    QVERIFY(inWarningColour(status(w)));
    QVERIFY(!status(w)->accessibleDescription().isEmpty());
    w.close();
}

void TestRegistryFetchWindow::registryLineTellsMembersAndAge()
{
    QTemporaryDir keep;
    const QString kept = keep.filePath(QStringLiteral("MembersTollward.dat"));
    QDateTime fetchedAt;
    {
        RegistryWindow w;
        QVERIFY(w.start({}));
        QLabel *line = control<QLabel>(*w.f.window, "lblRegistryInfo");
        QCOMPARE(line->text(), QStringLiteral("Registry: 0 AU, 0 NZ, never fetched - WARNING: no Australian members, "
                                              "no New Zealand members, not fetched"));
        QVERIFY(inWarningColour(line));
        fetchedAt = w.f.clock.time;
        control<QPushButton>(*w.f.window, "btnFetch")->click();
        QCOMPARE(line->text(), QStringLiteral("Registry: 3 AU, 2 NZ, fetched just now"));
        QVERIFY(!inWarningColour(line));
        // A fetch cancelled three hours later keeps the registry and the date of the last one.
        w.f.clock.time = fetchedAt.addSecs(3 * 3600);
        bool cancelled = false;
        w.http.duringGet = [&] {
            if (!std::exchange(cancelled, true))
                QTest::mouseClick(control<QPushButton>(*w.f.window, "btnFetchCancel"), Qt::LeftButton);
        };
        control<QPushButton>(*w.f.window, "btnFetch")->click();
        QVERIFY(cancelled);
        QCOMPARE(line->text(), QStringLiteral("Registry: 3 AU, 2 NZ, fetched 3 hours ago"));
        const QString file = w.registryFile();
        w.close();
        // The file is dated by its fetch, not by the close.
        QCOMPARE(QFileInfo(file).lastModified().toSecsSinceEpoch(), fetchedAt.toSecsSinceEpoch());
        QVERIFY(QFile::copy(file, kept));
    }
    RegistryWindow again;
    QVERIFY(QFile::copy(kept, again.registryFile()));
    {
        QFile copy(again.registryFile());
        QVERIFY(copy.open(QIODevice::Append));
        QVERIFY(copy.setFileTime(fetchedAt, QFileDevice::FileModificationTime));
    }
    again.f.clock.time = fetchedAt.addDays(8);
    QVERIFY(again.start({}));
    QCOMPARE(control<QLabel>(*again.f.window, "lblRegistryInfo")->text(),
             QStringLiteral("Registry: 3 AU, 2 NZ, fetched 8 days ago - WARNING: older than a week"));
    QVERIFY(inWarningColour(control<QLabel>(*again.f.window, "lblRegistryInfo")));
    again.close();
}

void TestRegistryFetchWindow::registryLineWarnsWithoutNewZealandMembers()
{
    RegistryWindow w;
    w.http.failNz = true;
    QVERIFY(w.start({"FETCH"})); // the New Zealand error ends the fetch
    QCOMPARE(control<QLabel>(*w.f.window, "lblRegistryInfo")->text(),
             QStringLiteral("Registry: 3 AU, 0 NZ, never fetched - WARNING: no New Zealand members, not fetched"));
    QVERIFY(inWarningColour(control<QLabel>(*w.f.window, "lblRegistryInfo")));
    QVERIFY(inWarningColour(status(w)));
    w.close();
}

void TestRegistryFetchWindow::smallerListIsTakenOnlyWhenTheStewardSaysSo_data()
{
    QTest::addColumn<bool>("onSetup");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("australian"); // members afterwards

    QTest::newRow("on the Setup page the steward takes it") << true << true << 40;
    QTest::newRow("on the Setup page the steward keeps the members") << true << false << 120;
    QTest::newRow("away from the Setup page it is refused without a question") << false << true << 120;
}

void TestRegistryFetchWindow::smallerListIsTakenOnlyWhenTheStewardSaysSo()
{
    QFETCH(bool, onSetup);
    QFETCH(bool, answer);
    QFETCH(int, australian);
    RegistryWindow w;
    w.http.auBody = auMembers(1000, 120);
    QVERIFY(w.start({"FETCH"}));
    QCOMPARE(w.registry.Counts().australian, 120);
    w.http.auBody = auMembers(2000, 40);
    w.f.prompter.clear();
    w.f.prompter.answers = {answer};
    TfmTollwardMain &window = *w.f.window;
    if (onSetup) {
        // The Setup page as the steward opens it.
        QTest::keyClick(&window, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
        control<QTabWidget>(window, "PageControl")->setCurrentWidget(control<QWidget>(window, "Setup"));
        QCOMPARE(control<QTabWidget>(window, "PageControl")->currentWidget(), control<QWidget>(window, "Setup"));
    }
    control<QPushButton>(window, "btnFetch")->click();
    QCOMPARE(w.registry.Counts().australian, australian);
    QCOMPARE(w.f.prompter.count(), 1);
    const FakePrompter::Message said = w.f.prompter.messages[0];
    QCOMPARE(said.kind, onSetup ? FakePrompter::Question : FakePrompter::Warning);
    QVERIFY2(said.text.startsWith(QStringLiteral("The Australian registry's answer holds 40 members, fewer than "
                                                 "half of the 120 Australian members the registry holds now.")),
             qPrintable(said.text));
    QCOMPARE(inWarningColour(status(w)), australian == 120);
    w.close();
}

void TestRegistryFetchWindow::goLiveFetchIsNotDoneWhenItsDownloadIsRefused()
{
    StewardWindow w;
    QVERIFY(w.start());
    w.press(control<QPushButton>(w.window(), "btnFetch"));
    QCOMPARE(w.registry.Counts().australian, 3);
    // A proxy's page around one stray record: most of its lines are not member records.
    w.http.auBody = QStringLiteral("<html>\r\n<body>\r\n<p>Proxy error</p>\r\n</body>\r\n</html>\r\n")
                    + au({{1, "909"}, {2, "Stray"}});
    w.f.prompter.clear();
    GoLiveDialogDriver driver(
        {QStringLiteral("cbClearTollwardRecords"), QStringLiteral("cbRemoveUnencryptedBookings")});
    w.press(control<QPushButton>(w.window(), "btnGoLive"));
    QVERIFY(driver.seen);
    QCOMPARE(w.registry.Counts().australian, 3);
    const QStringList warnings = w.told(FakePrompter::Warning);
    QCOMPARE(warnings.size(), 2);
    QCOMPARE(warnings[0], QStringLiteral("The Australian registry's answer does not look like a member list: 5 of "
                                         "its 6 lines are not member records.\r\nNothing was replaced: the "
                                         "registry keeps its 3 Australian members."));
    QVERIFY2(warnings[1].contains(QStringLiteral(
                 "Fetch latest Registry data - NOT DONE: the registry was not fully updated - check the registry "
                 "website, then click Fetch on the Setup page")),
             qPrintable(warnings[1]));
    QVERIFY2(warnings[1].contains(QStringLiteral("Australian members not updated (the answer was refused: 5 "
                                                 "of its 6 lines are not member records)")),
             qPrintable(warnings[1]));
    QCOMPARE(w.told(FakePrompter::Information), QStringList{});
}

QTEST_MAIN(TestRegistryFetchWindow)
#include "tst_registryfetchwindow.moc"
