// Go Live from the Setup page: the dialog and its OK rule, the three steps each left out in
// turn, a declined clearing, files already gone or not to be deleted, the fetch's outcome
// in the summary, and the Sign-in page following the cleared records.
#include "StewardWindow.h"
#include "Undeletable.h"
#include "WhileShown.h"
#include "dialogs/frmTollwardEdit.h"
#include "gate/GateEdits.h"
#include "util/mrvnzUtils.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kHeading = QStringLiteral("The following Go Live processes have been completed:\r\n\r\n");
const QString kClearDone = QStringLiteral("Clear Tollward sign-in records - DONE\r\n");
const QString kRemoveDone = QStringLiteral("Remove unencrypted bookings CSV file - DONE\r\n");
const QString kFetchDone = QStringLiteral("Fetch latest Registry data - DONE\r\n");
const QString kClearQuestion = QStringLiteral("Are you SURE you want to clear all existing sign-in records? "
                                              "- \r\n(If you do so by mistake, there are backups, "
                                              "but...)");
const QString kCloseThem = QStringLiteral(
    "If you have any CSV files open in Excel or a text editor, please close them "
    "now!\r\nPlease also consider "
    "manually deleting any Tollward-<date>.csv export files which are no longer needed.");

} // namespace

class TestGoLiveWindow : public QObject {
    Q_OBJECT

private slots:
    void okFollowsTheBoxes_data();
    void okFollowsTheBoxes();
    void steps_data();
    void steps();
    void declinedClearingAddsNoLine();
    void cancelChangesNothing();
    void withoutBookingsNoDialog_data();
    void withoutBookingsNoDialog();
    void missingCsvWritesTheCopyWithoutTheMessage();
    void aCopyThatCannotBeDeletedIsNamed();
    void australianDownloadWithoutRecordsIsNotDone();
    void newZealandFailureEndsGoLive();
    void cancelledFetchIsNotDone();
    void clearedBookingsShowAgainWithHideOn();
    void withoutABackupNothingIsCleared();
    void goLivesBackupOutlastsTheNextInTheSameSecond();
};

void TestGoLiveWindow::okFollowsTheBoxes_data()
{
    QTest::addColumn<QString>("checkedAgain");
    QTest::newRow("clearing") << "cbClearTollwardRecords";
    QTest::newRow("removing the CSV") << "cbRemoveUnencryptedBookings";
    QTest::newRow("fetching") << "cbFetchData";
}

void TestGoLiveWindow::okFollowsTheBoxes()
{
    QFETCH(QString, checkedAgain);
    TfmTollwardGoLive dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Go Live!"));
    QCOMPARE(dialog.cbClearTollwardRecords->text(), QStringLiteral("Clear Tollward sign-in records"));
    QCOMPARE(dialog.cbRemoveUnencryptedBookings->text(),
             QStringLiteral("Remove the unencrypted (CSV) copy of the bookings records"));
    QCOMPARE(dialog.cbFetchData->text(),
             QStringLiteral("Fetch the latest Registry data (requires working internet connection)"));
    QCOMPARE(dialog.lblInstructions->text(),
             QStringLiteral("\nPrepares Tollward for live operation.\n\nUncheck any Go-Live steps that you\nDON'T "
                            "want performed at this time,\nthen click OK."));
    const QList<QCheckBox *> boxes{dialog.cbClearTollwardRecords, dialog.cbRemoveUnencryptedBookings,
                                   dialog.cbFetchData};
    for (QCheckBox *box : boxes) {
        QVERIFY(box->isChecked());
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name), box->text());
    }
    // A screen reader gives the panel's words with the dialog.
    QVERIFY(QAccessible::queryAccessibleInterface(&dialog)
                ->text(QAccessible::Description)
                .startsWith(QLatin1String("Prepares Tollward for live operation.")));
    QVERIFY(dialog.btnOK->isEnabled());
    // Tab walks the boxes in reading order, then the buttons.
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), dialog.cbClearTollwardRecords);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.cbRemoveUnencryptedBookings);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.cbFetchData);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.btnOK);

    for (int i = 0; i < boxes.size(); ++i) {
        QTest::keyClick(boxes[i], Qt::Key_Space);
        QCOMPARE(dialog.btnOK->isEnabled(), i < boxes.size() - 1);
    }
    QTest::keyClick(dialog.findChild<QCheckBox *>(checkedAgain), Qt::Key_Space);
    QVERIFY(dialog.btnOK->isEnabled());
}

void TestGoLiveWindow::steps_data()
{
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("gateRecords");
    QTest::addColumn<bool>("csvRemoved");
    QTest::addColumn<int>("downloads");
    QTest::newRow("all three steps") << QStringList{} << kClearDone + kRemoveDone + kFetchDone << 0 << true << 2;
    QTest::newRow("without clearing") << QStringList{"cbClearTollwardRecords"} << kRemoveDone + kFetchDone << 1 << true
                                      << 2;
    QTest::newRow("without removing the CSV")
        << QStringList{"cbRemoveUnencryptedBookings"} << kClearDone + kFetchDone << 0 << false << 2;
    QTest::newRow("without fetching") << QStringList{"cbFetchData"} << kClearDone + kRemoveDone << 0 << true << 0;
}

void TestGoLiveWindow::steps()
{
    QFETCH(QStringList, left);
    QFETCH(QString, summary);
    QFETCH(int, gateRecords);
    QFETCH(bool, csvRemoved);
    QFETCH(int, downloads);
    StewardWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = w.window();
    w.f.write(QStringLiteral("PrunedBookings.csv"), "pruned");
    w.f.prompter.clear();
    w.f.clock.time = w.f.clock.time.addSecs(3600); // Go Live's backup is one of its own
    const QString backup = w.dataFolder() + QStringLiteral("Backups/")
                           + w.f.clock.time.toString(QStringLiteral("yyyyMMdd-HHmmss"))
                           + QStringLiteral(".Midwinter Feast.Tollward.dat");
    w.f.prompter.answers = {true};

    GoLiveDialogDriver driver(left);
    w.press(control<QPushButton>(win, "btnGoLive"));
    QVERIFY(driver.seen);

    const bool cleared = !left.contains(QStringLiteral("cbClearTollwardRecords"));
    QStringList expected;
    if (cleared)
        expected << kClearQuestion;
    if (csvRemoved)
        expected << kCloseThem;
    expected << kHeading + summary;
    QStringList messages;
    for (const FakePrompter::Message &m : w.f.prompter.messages)
        messages << m.text;
    QCOMPARE(messages, expected);

    QCOMPARE(w.gate.cdsGate.RecordCount(), gateRecords);
    QCOMPARE(w.gateIds(), cleared ? (QStringList{"", "", ""}) : (QStringList{"A001", "", ""}));
    QCOMPARE(QFileInfo::exists(backup), cleared);
    QCOMPARE(control<QLabel>(win, "lblSignInCount")->text(),
             QStringLiteral("Signed in: %1 of 3 bookings (0 today), 0 walk-ups").arg(cleared ? 0 : 1));
    QCOMPARE(QFileInfo::exists(w.csv()), !csvRemoved);
    QCOMPARE(QFileInfo::exists(w.f.programFolder() + QStringLiteral("PrunedBookings.csv")), !csvRemoved);
    QCOMPARE(QFileInfo::exists(w.scrambledCopy()), csvRemoved);
    if (csvRemoved)
        QCOMPARE(LoadLinesFile(w.scrambledCopy()), win.BookingLinesRead());
    QCOMPARE(w.http.requests.size(), downloads);
    if (downloads)
        QCOMPARE(control<QLabel>(win, "Status")->text(), QStringLiteral("Fetched 5 records (done!)"));
    QVERIFY(!control<QCheckBox>(win, "cbSaveTransformedSpreadsheet")->isChecked());

    // The next start-up reads the scrambled copy in the CSV's place.
    w.f.close();
    TdmGate reread(w.f.prompter, w.f.shell);
    reread.LoadGateRecords(w.gateFile());
    QCOMPARE(reread.cdsGate.RecordCount(), gateRecords);
}

void TestGoLiveWindow::declinedClearingAddsNoLine()
{
    StewardWindow w;
    QVERIFY(w.start());
    w.f.prompter.clear();
    w.f.prompter.answers = {false};
    GoLiveDialogDriver driver({QStringLiteral("cbRemoveUnencryptedBookings"), QStringLiteral("cbFetchData")});
    w.press(control<QPushButton>(w.window(), "btnGoLive"));
    QVERIFY(driver.seen);
    QCOMPARE(w.told(FakePrompter::Question), QStringList{kClearQuestion});
    QCOMPARE(w.told(FakePrompter::Information), QStringList{kHeading});
    QCOMPARE(w.gate.cdsGate.RecordCount(), 1);
    QCOMPARE(w.gateIds(), (QStringList{"A001", "", ""}));
    QVERIFY(QFileInfo::exists(w.csv()));
}

void TestGoLiveWindow::cancelChangesNothing()
{
    StewardWindow w;
    QVERIFY(w.start());
    w.f.prompter.clear();
    GoLiveDialogDriver driver({}, false);
    w.press(control<QPushButton>(w.window(), "btnGoLive"));
    QVERIFY(driver.seen);
    QCOMPARE(w.f.prompter.count(), 0);
    QVERIFY(control<QCheckBox>(w.window(), "cbSaveTransformedSpreadsheet")->isChecked());
    QCOMPARE(w.gate.cdsGate.RecordCount(), 1);
    QVERIFY(QFileInfo::exists(w.csv()));
    QVERIFY(!QFileInfo::exists(w.scrambledCopy()));
    QCOMPARE(w.http.requests.size(), 0);
}

void TestGoLiveWindow::withoutBookingsNoDialog_data()
{
    QTest::addColumn<bool>("bookings");
    QTest::newRow("none imported") << false;
    QTest::newRow("all hidden by the filter box, which the user keeps") << true;
}

void TestGoLiveWindow::withoutBookingsNoDialog()
{
    QFETCH(bool, bookings);
    StewardWindow w(bookings);
    QVERIFY(w.start());
    TfmTollwardMain &win = w.window();
    if (bookings) {
        // A sign-in under way with a note typed: the user keeps it, and so the filter.
        QTest::keyClicks(control<QLineEdit>(win, "Filter"), QStringLiteral("zzz"));
        control<QLineEdit>(win, "ledGateNotes")->setText(QStringLiteral("Tent at the gate"));
        QCOMPARE(control<QTableView>(win, "grBook")->model()->rowCount(), 0);
    }
    w.f.prompter.clear();
    w.f.prompter.answers = {false};
    GoLiveDialogDriver driver({});
    w.press(control<QPushButton>(win, "btnGoLive"));
    QVERIFY(!driver.seen);
    QCOMPARE(w.told(FakePrompter::Information),
             QStringList{"Tollward currently has no booking records loaded - please provide a valid Booking records "
                         "CSV name!"});
    QCOMPARE(w.gate.cdsGate.RecordCount(), 1);
    QVERIFY(control<QCheckBox>(win, "cbSaveTransformedSpreadsheet")->isChecked());
}

void TestGoLiveWindow::missingCsvWritesTheCopyWithoutTheMessage()
{
    StewardWindow w;
    QVERIFY(w.start());
    QVERIFY(QFile::remove(w.csv()));
    w.f.prompter.clear();
    GoLiveDialogDriver driver({QStringLiteral("cbClearTollwardRecords"), QStringLiteral("cbFetchData")});
    w.press(control<QPushButton>(w.window(), "btnGoLive"));
    QVERIFY(driver.seen);
    QCOMPARE(w.told(FakePrompter::Information), QStringList{kHeading + kRemoveDone});
    QCOMPARE(LoadLinesFile(w.scrambledCopy()), w.window().BookingLinesRead());
}

void TestGoLiveWindow::aCopyThatCannotBeDeletedIsNamed()
{
    StewardWindow w;
    QVERIFY(w.start());
    w.f.write(QStringLiteral("PrunedBookings.csv"), "pruned");
    w.f.prompter.clear();
    {
        Undeletable stays(w.f.programFolder() + QStringLiteral("PrunedBookings.csv"));
        if (!stays.ok())
            QSKIP("no way to keep a file from being deleted here");
        GoLiveDialogDriver driver({QStringLiteral("cbClearTollwardRecords"), QStringLiteral("cbFetchData")});
        w.press(control<QPushButton>(w.window(), "btnGoLive"));
        QVERIFY(driver.seen);
    }
    QCOMPARE(w.told(FakePrompter::Information), QStringList{kCloseThem});
    // A step left undone is told as a warning.
    const QStringList told = w.told(FakePrompter::Warning);
    QCOMPARE(told.size(), 1);
    const QString line = told[0].mid(kHeading.size());
    QVERIFY2(told[0].startsWith(kHeading)
                 && line.startsWith(QLatin1String("Remove unencrypted bookings CSV file - NOT DONE: "
                                                  "PrunedBookings.csv could not be deleted - please delete it by hand; "
                                                  "the scrambled copy bookings.DAT holds the bookings\r\n    (")),
             qPrintable(told[0]));
    QVERIFY(!QFileInfo::exists(w.csv()));
    QVERIFY(QFileInfo::exists(w.f.programFolder() + QStringLiteral("PrunedBookings.csv")));
}

void TestGoLiveWindow::australianDownloadWithoutRecordsIsNotDone()
{
    StewardWindow w;
    QVERIFY(w.start());
    w.http.auBody.clear();
    w.f.prompter.clear();
    GoLiveDialogDriver driver(
        {QStringLiteral("cbClearTollwardRecords"), QStringLiteral("cbRemoveUnencryptedBookings")});
    w.press(control<QPushButton>(w.window(), "btnGoLive"));
    QVERIFY(driver.seen);
    const QStringList errors = w.told(FakePrompter::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].startsWith(QLatin1String("No valid data returned from AU Registry website.")));
    QCOMPARE(w.told(FakePrompter::Information), QStringList{});
    QCOMPARE(w.told(FakePrompter::Warning),
             QStringList{kHeading
                         + "Fetch latest Registry data - NOT DONE: the Australian registry sent no records, so its "
                           "members are as they were - check the internet connection, then click Fetch on the "
                           "Setup page\r\n"});
}

void TestGoLiveWindow::newZealandFailureEndsGoLive()
{
    StewardWindow w;
    QVERIFY(w.start());
    w.http.failNz = true;
    w.f.prompter.clear();
    w.f.prompter.answers = {true};
    GoLiveDialogDriver driver({});
    w.press(control<QPushButton>(w.window(), "btnGoLive"));
    QVERIFY(driver.seen);
    QCOMPARE(w.told(FakePrompter::Information), QStringList{kCloseThem}); // no summary
    const QStringList errors = w.told(FakePrompter::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(QLatin1String("when trying to open URL")), qPrintable(errors[0]));
    // The steps before the fetch stay done.
    QCOMPARE(w.gate.cdsGate.RecordCount(), 0);
    QVERIFY(!QFileInfo::exists(w.csv()));
}

void TestGoLiveWindow::cancelledFetchIsNotDone()
{
    StewardWindow w;
    QVERIFY(w.start());
    w.http.duringGet = [&w] { control<QPushButton>(w.window(), "btnFetchCancel")->click(); };
    w.f.prompter.clear();
    w.f.prompter.answers = {true};
    GoLiveDialogDriver driver({QStringLiteral("cbRemoveUnencryptedBookings")});
    w.press(control<QPushButton>(w.window(), "btnGoLive"));
    QVERIFY(driver.seen);
    // The fetch says it was cancelled; the summary still tells what was done.
    QCOMPARE(w.told(FakePrompter::Information),
             QStringList{"The registry fetch was cancelled: the registry is as it was before."});
    QCOMPARE(w.told(FakePrompter::Warning),
             QStringList{kHeading + kClearDone
                         + "Fetch latest Registry data - NOT DONE: the fetch was cancelled - click Fetch on the Setup "
                           "page when the connection is ready\r\n"});
}

void TestGoLiveWindow::clearedBookingsShowAgainWithHideOn()
{
    StewardWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = w.window();
    control<QCheckBox>(win, "cbHideSignIns")->setChecked(true);
    QCOMPARE(control<QTableView>(win, "grBook")->model()->rowCount(), 2);
    const QString before = win.windowTitle();
    QVERIFY2(before.endsWith(QLatin1String("(2 bookings)")), qPrintable(before));
    w.f.prompter.clear();
    w.f.prompter.answers = {true};
    GoLiveDialogDriver driver({QStringLiteral("cbRemoveUnencryptedBookings"), QStringLiteral("cbFetchData")});
    w.press(control<QPushButton>(win, "btnGoLive"));
    QVERIFY(driver.seen);
    QCOMPARE(w.told(FakePrompter::Information), QStringList{kHeading + kClearDone});
    QCOMPARE(control<QTableView>(win, "grBook")->model()->rowCount(), 3);
    QVERIFY(win.windowTitle().endsWith(QLatin1String("(3 bookings)")));
    QCOMPARE(control<QTableView>(win, "grBook")->model()->index(0, 0).data(Qt::BackgroundRole), QVariant());
    QCOMPARE(control<QLabel>(win, "lblSignInCount")->text(),
             QStringLiteral("Signed in: 0 of 3 bookings (0 today), 0 walk-ups"));
}

void TestGoLiveWindow::withoutABackupNothingIsCleared()
{
    StewardWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = w.window();
    // A file where the Backups folder should be: start-up has said so already.
    QVERIFY(QDir(w.dataFolder() + QStringLiteral("Backups")).removeRecursively());
    w.f.write(QStringLiteral("event/Backups"), "not a folder");
    const QByteArray records = ReadFileBytes(w.gateFile());
    w.f.prompter.clear();
    w.f.prompter.answers = {true};
    GoLiveDialogDriver driver({QStringLiteral("cbRemoveUnencryptedBookings"), QStringLiteral("cbFetchData")});
    w.press(control<QPushButton>(win, "btnGoLive"));
    QVERIFY(driver.seen);
    QCOMPARE(w.told(FakePrompter::Information), QStringList{});
    QCOMPARE(
        w.told(FakePrompter::Warning),
        QStringList{kHeading
                    + "Clear Tollward sign-in records - NOT DONE: no backup of Tollward.dat could be made, so no "
                      "sign-in record was cleared - make sure the Backups folder beside it can be written to, then "
                      "run Go Live again\r\n    (\""
                    + w.dataFolder() + "Backups\" is a file, not a folder.)\r\n"});
    QCOMPARE(w.gate.cdsGate.RecordCount(), 1);
    QCOMPARE(w.gateIds(), (QStringList{"A001", "", ""}));
    QCOMPARE(ReadFileBytes(w.gateFile()), records);
    QCOMPARE(control<QLabel>(win, "lblSignInCount")->text(),
             QStringLiteral("Signed in: 1 of 3 bookings (0 today), 0 walk-ups"));
}

void TestGoLiveWindow::goLivesBackupOutlastsTheNextInTheSameSecond()
{
    StewardWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = w.window();
    w.f.clock.time = w.f.clock.time.addSecs(60);
    const QString stamp = w.f.clock.time.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString backups = w.dataFolder() + QStringLiteral("Backups/");
    w.f.prompter.clear();
    w.f.prompter.answers = {true};
    GoLiveDialogDriver driver({QStringLiteral("cbRemoveUnencryptedBookings"), QStringLiteral("cbFetchData")});
    w.press(control<QPushButton>(win, "btnGoLive"));
    QVERIFY(driver.seen);
    QCOMPARE(w.told(FakePrompter::Information), QStringList{kHeading + kClearDone});
    // The records editor opened in the same second makes a backup of its own.
    QVERIFY(whileShown<TfmTollwardEdit>([&] { w.press(control<QPushButton>(win, "btnEditGateRecords")); },
                                        [](TfmTollwardEdit &) {}));

    const auto recordsIn = [&](const QString &name) {
        TdmGate backup(w.f.prompter, w.f.shell);
        backup.LoadGateRecords(backups + name);
        return backup.cdsGate.RecordCount();
    };
    QCOMPARE(recordsIn(stamp + QStringLiteral(".Midwinter Feast.Tollward.dat")), 1);
    QVERIFY(QFileInfo::exists(backups + stamp + QStringLiteral(".Midwinter Feast.Tollward-2.dat")));
    QCOMPARE(recordsIn(stamp + QStringLiteral(".Midwinter Feast.Tollward-2.dat")), 0);
    // The new edit log tells which backup holds the cleared records.
    const QList<QStringList> log = ReadGateEditLog(w.dataFolder() + QStringLiteral("TollwardEdits.csv"));
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[1].mid(2), (QStringList{"", "Go Live", "1", stamp + ".Midwinter Feast.Tollward.dat"}));
}

QTEST_MAIN(TestGoLiveWindow)
#include "tst_golivewindow.moc"
