// The window with a shared gates folder, as a gate volunteer and the steward meet it: another
// gate's sign-in shows here as signed in (nothing of it written here), signing that person in
// again asks first and names the other record, a double sign-in stays on the page until it
// is seen, the count line counts every gate, a damaged file changes nothing but a note, and
// without a folder nothing is different.
#include "SignInWindow.h"
#include "WhileShown.h"
#include "app/SharedGatesWatch.h"
#include "dialogs/frmGateArrivals.h"
#include "dialogs/frmTollwardEdit.h"
#include "gate/SharedGates.h"
#include "gate/dmTollward.h"
#include "util/IniFile.h"
#include "widgets/Palette.h"
#include "widgets/TDataSetModel.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// Another gate computer of the event: its own gate records file, published into the folder
// as that gate would publish it.
struct PeerGate {
    FakePrompter prompter;
    FakeShell shell;
    QTemporaryDir dir;
    TdmGate gate{prompter, shell};
    GateIdentity identity;

    PeerGate(const QString &prefix, const QString &computer, const QString &goLive = QString())
        : identity{prefix, computer, goLive}
    {
        gate.LoadGateRecords(file());
    }
    QString file() const { return dir.filePath(QStringLiteral("Tollward.dat")); }
    // values: Gate ID, Date, Booking ID, Mundane Name, and optionally PaidRefunded, HowPaid, GatePerson.
    void add(const QStringList &values)
    {
        static const char *const fields[] = {"Gate ID",      "Date",    "Booking ID", "Mundane Name",
                                             "PaidRefunded", "HowPaid", "GatePerson"};
        gate.cdsGate.Append();
        for (qsizetype k = 0; k < values.size(); ++k)
            gate.cdsGate.FieldByName(QLatin1StringView(fields[k])).SetAsString(values[k]);
        gate.cdsGate.Post();
    }
    void publish(const QString &folder, const QDateTime &now)
    {
        gate.SaveGateRecords(file());
        PublishGateRecords(folder, identity, ReadExistingFileBytes(file()), DateTimeFromQDateTime(now));
    }
    QString recordsFileIn(const QString &folder) const { return folder + u'/' + PublishedRecordsFileName(identity); }
};

QString at(const QDateTime &when)
{
    return when.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

// The bookings grid's row that shows the name, or -1.
int rowOf(QTableView *grid, const QString &name)
{
    QAbstractItemModel *model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->index(r, c).data().toString() == name)
                return r;
    return -1;
}

bool rowLooksSignedIn(QTableView *grid, const QString &name)
{
    const int row = rowOf(grid, name);
    return row >= 0 && grid->model()->index(row, 0).data(Qt::BackgroundRole).value<QBrush>().color() == Palette::Silver;
}

QByteArray settingsWithFolder(const QString &folder)
{
    return signInSettingsFile + "[MiscSettings]\r\nSharedGatesFolder=" + folder.toUtf8() + "\r\n";
}

constexpr int kArrives = 10000; // a reading after a change comes within the poll; this is ample

} // namespace

class TestSharedGatesWindow : public QObject {
    Q_OBJECT

private:
    QTemporaryDir shared;
    QString folder() const { return shared.path(); }

private slots:
    void init()
    {
        QVERIFY(shared.isValid());
        for (const QString &name : QDir(folder()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(QDir(folder()).filePath(name));
    }

    void anotherGatesSignInShowsHereAndNothingIsWritten()
    {
        SignInWindow w(settingsWithFolder(folder()));
        QVERIFY(w.start());
        TfmTollwardMain &win = *w.f.window;
        QVERIFY(!rowLooksSignedIn(control<QTableView>(win, "grBook"), QStringLiteral("Ann Smith")));

        PeerGate b(QStringLiteral("B"), QStringLiteral("laptop2"));
        b.add({QStringLiteral("B014"), at(w.f.clock.time), QStringLiteral("B12"), QStringLiteral("Ann Smith"),
               QString(), QString(), QStringLiteral("Jo")});
        b.publish(folder(), w.f.clock.time);
        QTRY_VERIFY_WITH_TIMEOUT(rowLooksSignedIn(control<QTableView>(win, "grBook"), QStringLiteral("Ann Smith")),
                                 kArrives);
        QVERIFY(!rowLooksSignedIn(control<QTableView>(win, "grBook"), QStringLiteral("Bob Osmium")));
        // An overlay only: this gate's bookings and records know nothing of it.
        QCOMPARE(w.bookingGateId(QStringLiteral("B12")), QString());
        QCOMPARE(w.storedRecords(), QList<QStringList>());

        w.pick(QStringLiteral("smith"));
        auto *panel = w.find<QWidget>("pnlAlreadySignedIn");
        QVERIFY(panel->isVisible());
        const QString text = w.find<QLabel>("lblAlreadySignedIn")->text();
        QVERIFY2(text.startsWith(QStringLiteral("Signed in at gate B as B014 at ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(" by Jo")), qPrintable(text));
        QVERIFY(
            !control<QPushButton>(win, "btnUpdateGateRecord")->isVisible()); // another gate's record is changed there
        QVERIFY(!control<QLineEdit>(win, "ledEditGateNotes")->isVisible());
        QVERIFY(control<QPushButton>(win, "btnSignInHereToo")->isVisible());
        QVERIFY(!control<QAction>(win, "acSave")->isEnabled());
        QCOMPARE(w.complaints(), QStringList());
    }

    void signingInAgainAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps everything as it was") << false;
        QTest::newRow("Yes signs them in with a note naming the other record") << true;
    }
    void signingInAgainAsksFirst()
    {
        QFETCH(bool, yes);
        SignInWindow w(settingsWithFolder(folder()));
        QVERIFY(w.start());
        TfmTollwardMain &win = *w.f.window;
        PeerGate b(QStringLiteral("B"), QStringLiteral("laptop2"));
        b.add({QStringLiteral("B014"), at(w.f.clock.time), QStringLiteral("B12"), QStringLiteral("Ann Smith"),
               QString(), QString(), QStringLiteral("Jo")});
        b.publish(folder(), w.f.clock.time);
        QTRY_VERIFY_WITH_TIMEOUT(rowLooksSignedIn(control<QTableView>(win, "grBook"), QStringLiteral("Ann Smith")),
                                 kArrives);
        w.pick(QStringLiteral("smith"));

        w.f.prompter.answers = {yes};
        w.click("btnSignInHereToo");
        const QStringList asked = w.f.prompter.texts(FakePrompter::Question);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains(QStringLiteral("Signed in at gate B as B014")), qPrintable(asked[0]));
        if (!yes) {
            QVERIFY(w.find<QWidget>("pnlAlreadySignedIn")->isVisible());
            QVERIFY(!control<QAction>(win, "acSave")->isEnabled());
            QCOMPARE(w.storedRecords(), QList<QStringList>());
            return;
        }
        QVERIFY(!w.find<QWidget>("pnlAlreadySignedIn")->isVisible());
        // The sign-in goes as usual: the identification is still to do before Save.
        QVERIFY(!control<QAction>(win, "acSave")->isEnabled());
        w.click("rgIDMethod_0");
        QVERIFY(control<QAction>(win, "acSave")->isEnabled());
        w.click("btnSaveSignin");
        QCOMPARE(w.storedRecords({"Gate ID", "Booking ID", "GateNotes"}),
                 (QList<QStringList>{{"A001", "B12", "also at B014"}}));
        // Nothing of the other gate's record was taken into this one's.
        QCOMPARE(b.gate.cdsGate.RecordCount(), 1);
    }

    void aNoteTypedBeforeSaveFollowsTheOtherRecordsName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a short note follows the name") << "queue split"
                                                       << "also at B014; queue split";
        // The box takes what the record keeps after the name, so nothing typed is cut at Save.
        QTest::newRow("a note as long as the box allows fills the record")
            << QString(160, u'n') << QStringLiteral("also at B014; ") + QString(136, u'n');
    }

    void aNoteTypedBeforeSaveFollowsTheOtherRecordsName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        SignInWindow w(settingsWithFolder(folder()));
        QVERIFY(w.start());
        TfmTollwardMain &win = *w.f.window;
        PeerGate b(QStringLiteral("B"), QStringLiteral("laptop2"));
        b.add({QStringLiteral("B014"), at(w.f.clock.time), QStringLiteral("B12"), QStringLiteral("Ann Smith")});
        b.publish(folder(), w.f.clock.time);
        QTRY_VERIFY_WITH_TIMEOUT(rowLooksSignedIn(control<QTableView>(win, "grBook"), QStringLiteral("Ann Smith")),
                                 kArrives);
        w.pick(QStringLiteral("smith"));
        w.f.prompter.answers = {true};
        w.click("btnSignInHereToo");
        w.click("rgIDMethod_0");
        QTest::keyClicks(control<QLineEdit>(win, "ledGateNotes"), typed);
        // What the box shows is what the record keeps after the other record's name.
        QCOMPARE(QStringLiteral("also at B014; ") + control<QLineEdit>(win, "ledGateNotes")->text(), stored);
        w.click("btnSaveSignin");
        QCOMPARE(w.storedRecords({"Gate ID", "GateNotes"}), (QList<QStringList>{{"A001", stored}}));
        // The next person's box takes the whole width again.
        QCOMPARE(control<QLineEdit>(win, "ledGateNotes")->maxLength(), 150);
    }

    void doubleSignInStaysUntilSeen()
    {
        SignInWindow w(settingsWithFolder(folder()));
        QVERIFY(w.start());
        TfmTollwardMain &win = *w.f.window;
        // Ann signed in here first, and at B before B heard of it.
        w.f.prompter.clear();
        w.pick(QStringLiteral("smith"));
        w.click("rgIDMethod_0");
        w.click("btnSaveSignin");
        QCOMPARE(w.bookingGateId(QStringLiteral("B12")), QStringLiteral("A001"));
        QVERIFY(!control<QWidget>(win, "pnlSharedGates")->isVisible());

        PeerGate b(QStringLiteral("B"), QStringLiteral("laptop2"));
        b.add({QStringLiteral("B007"), at(w.f.clock.time), QStringLiteral("B12"), QStringLiteral("Ann Smith")});
        b.publish(folder(), w.f.clock.time);
        QTRY_VERIFY_WITH_TIMEOUT(control<QWidget>(win, "pnlSharedGates")->isVisible(), kArrives);
        QCOMPARE(control<QLabel>(win, "lblSharedGatesWarning")->text(),
                 QStringLiteral("Booking B12 signed in at A (A001) and at B (B007) — ask the steward"));
        QVERIFY(control<QPushButton>(win, "btnSharedGatesSeen")->isVisible());
        QCOMPARE(w.f.prompter.messages.size(), qsizetype(0)); // a line on the page, never a box

        // Another reading of the same files: it stays.
        b.publish(folder(), w.f.clock.time);
        QTest::qWait(SharedGatesWatch::PollMilliseconds + 500);
        QVERIFY(control<QWidget>(win, "pnlSharedGates")->isVisible());

        w.click("btnSharedGatesSeen");
        QVERIFY(!control<QWidget>(win, "pnlSharedGates")->isVisible());
        b.publish(folder(), w.f.clock.time);
        QTest::qWait(SharedGatesWatch::PollMilliseconds + 500);
        QVERIFY(!control<QWidget>(win, "pnlSharedGates")->isVisible());

        // A new double sign-in brings the line back, with that one alone.
        w.pick(QStringLiteral("osmium"));
        QVERIFY(!control<QFrame>(win, "pnlAlreadySignedIn")->isVisible());
        w.f.prompter.answers = {true};
        w.click("btnEventMember");
        w.click("rgIDMethod_2");
        w.click("rgHowPaid_0");
        QTest::mouseClick(control<TClickLabel>(win, "Action1"), Qt::LeftButton); // the reminder done
        w.click("btnSaveSignin");
        QCOMPARE(w.bookingGateId(QStringLiteral("B1")), QStringLiteral("A002"));
        b.add({QStringLiteral("B008"), at(w.f.clock.time), QStringLiteral("B1"), QStringLiteral("Bob Osmium")});
        b.publish(folder(), w.f.clock.time);
        QTRY_VERIFY_WITH_TIMEOUT(control<QWidget>(win, "pnlSharedGates")->isVisible(), kArrives);
        QCOMPARE(control<QLabel>(win, "lblSharedGatesWarning")->text(),
                 QStringLiteral("Booking B1 signed in at A (A002) and at B (B008) — ask the steward"));
    }

    void manyDoubleSignInsNameThreeAndCountTheRest()
    {
        SignInWindow w(settingsWithFolder(folder()));
        QVERIFY(w.start());
        const QWidget &win = *w.f.window;
        // Two other gates that signed in the same five people while apart.
        PeerGate b(QStringLiteral("B"), QStringLiteral("laptop2"));
        PeerGate c(QStringLiteral("C"), QStringLiteral("laptop3"));
        for (int i = 1; i <= 5; ++i) {
            const QString booking = QStringLiteral("X%1").arg(i), name = QStringLiteral("Person %1").arg(i);
            b.add({QStringLiteral("B00%1").arg(i), at(w.f.clock.time), booking, name});
            c.add({QStringLiteral("C00%1").arg(i), at(w.f.clock.time), booking, name});
        }
        b.publish(folder(), w.f.clock.time);
        c.publish(folder(), w.f.clock.time);
        auto *line = control<QLabel>(win, "lblSharedGatesWarning");
        QTRY_VERIFY_WITH_TIMEOUT(line->text().contains(QStringLiteral("more")), kArrives);
        const QStringList lines = line->text().split(u'\n');
        QCOMPARE(lines.size(), qsizetype(4));
        QCOMPARE(lines[0], QStringLiteral("Booking X1 signed in at B (B001) and at C (C001) — ask the steward"));
        QCOMPARE(lines[3], QStringLiteral("... and 2 more bookings signed in at two gates: the records editor lists "
                                          "them all — ask the steward"));
        // Seen covers every one of them, also those only counted.
        w.click("btnSharedGatesSeen");
        QVERIFY(!control<QWidget>(win, "pnlSharedGates")->isVisible());
    }

    void countLineCountsEveryGate()
    {
        SignInWindow w(settingsWithFolder(folder()));
        QVERIFY(w.start());
        TfmTollwardMain &win = *w.f.window;
        QCOMPARE(control<QLabel>(win, "lblSignInCount")->text(),
                 QStringLiteral("Signed in: 0 of 3 bookings (0 today), 0 walk-ups"));
        PeerGate b(QStringLiteral("B"), QStringLiteral("laptop2"));
        b.add({QStringLiteral("B001"), at(w.f.clock.time), QStringLiteral("B1"), QStringLiteral("Bob Osmium")});
        b.add({QStringLiteral("B002"), at(w.f.clock.time), QStringLiteral("Casual-1"), QStringLiteral("Wal Kup")});
        b.publish(folder(), w.f.clock.time);
        QTRY_VERIFY_WITH_TIMEOUT(
            control<QLabel>(win, "lblSignInCount")
                ->text()
                .startsWith(QStringLiteral("Signed in: 1 of 3 bookings (1 today), 1 walk-ups — gates A, B")),
            kArrives);
    }

    // The reading matches the bookings it was given when it began; what it shows when it
    // arrives is counted from the bookings and records as they are by then.
    void aReadingBegunBeforeAChangeHereCountsWhatIsThereWhenItArrives_data()
    {
        QTest::addColumn<bool>("import");
        QTest::addColumn<QString>("counted");
        QTest::newRow("one of the other gate's people signed in here too while its file is read")
            << false << "Signed in: 1 of 3 bookings (1 today), 2 walk-ups — gates A, B";
        QTest::newRow("the bookings imported again while the other gate's file is read")
            << true << "Signed in: 2 of 4 bookings (2 today), 1 walk-ups — gates A, B";
    }
    void aReadingBegunBeforeAChangeHereCountsWhatIsThereWhenItArrives()
    {
        QFETCH(bool, import);
        QFETCH(QString, counted);
        SignInWindow w(settingsWithFolder(folder()));
        w.f.write(QStringLiteral("more.csv"), signInBookingsFile + "B16,Ed,Fox,,,Day,Adult,ed@example.org\r\n");
        QVERIFY(w.start());
        TfmTollwardMain &win = *w.f.window;
        auto *count = control<QLabel>(win, "lblSignInCount");
        // At B: Ann, and Ed, whom no booking here names yet.
        PeerGate b(QStringLiteral("B"), QStringLiteral("laptop2"));
        b.add({QStringLiteral("B001"), at(w.f.clock.time), QStringLiteral("B12"), QStringLiteral("Ann Smith")});
        b.add({QStringLiteral("B002"), at(w.f.clock.time), QStringLiteral("B16"), QStringLiteral("Ed Fox")});
        b.publish(folder(), w.f.clock.time);
        QTRY_VERIFY_WITH_TIMEOUT(
            count->text().startsWith(QStringLiteral("Signed in: 1 of 3 bookings (1 today), 1 walk-ups — gates A, B")),
            kArrives);
        QTRY_VERIFY_WITH_TIMEOUT(!win.SharedGates()->Busy(), kArrives);

        // B signs a walk-up in; the reading of that begins before the change here.
        b.add({QStringLiteral("B003"), at(w.f.clock.time), QStringLiteral("Casual-1"), QStringLiteral("Wal Kup")});
        b.publish(folder(), w.f.clock.time);
        int applied = 0;
        QString firstShown;
        bool changedBefore = false; // the change here was made before the reading arrived
        bool edShownSignedIn = false;
        connect(win.SharedGates(), &SharedGatesWatch::viewChanged, this, [&] {
            if (applied++ > 0)
                return;
            firstShown = count->text();
            edShownSignedIn = rowLooksSignedIn(control<QTableView>(win, "grBook"), QStringLiteral("Ed Fox"));
            changedBefore = import ? w.gate.cdsBookings.RecordCount() == 4 : w.gate.cdsGate.RecordCount() == 1;
        });
        win.SharedGates()->RequestRead();
        QVERIFY(win.SharedGates()->Busy());
        if (import) {
            w.f.fileDialogs.answers = {w.f.programFolder() + QStringLiteral("more.csv")};
            control<QPushButton>(win, "btnBrowse")->click();
        } else {
            w.pick(QStringLiteral("smith"));
            w.f.prompter.answers = {true};
            w.click("btnSignInHereToo");
            w.click("rgIDMethod_0");
            w.click("btnSaveSignin");
            QCOMPARE(w.bookingGateId(QStringLiteral("B12")), QStringLiteral("A001"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(applied > 0, kArrives);
        QVERIFY(changedBefore);
        QVERIFY2(firstShown.startsWith(counted), qPrintable(firstShown));
        // The booking the import brought shows B's sign-in on the grid as well.
        QCOMPARE(edShownSignedIn, import);
        QTRY_VERIFY_WITH_TIMEOUT(!win.SharedGates()->Busy(), kArrives);
        QVERIFY2(count->text().startsWith(counted), qPrintable(count->text()));
    }

    void hidingSignedInPeopleHidesTheOtherGatesToo()
    {
        SignInWindow w(settingsWithFolder(folder()));
        QVERIFY(w.start());
        TfmTollwardMain &win = *w.f.window;
        control<QCheckBox>(win, "cbHideSignIns")->click();
        QCOMPARE(control<QTableView>(win, "grBook")->model()->rowCount(), 3);
        PeerGate b(QStringLiteral("B"), QStringLiteral("laptop2"));
        b.add({QStringLiteral("B001"), at(w.f.clock.time), QStringLiteral("B12"), QStringLiteral("Ann Smith")});
        b.publish(folder(), w.f.clock.time);
        QTRY_COMPARE_WITH_TIMEOUT(control<QTableView>(win, "grBook")->model()->rowCount(), 2, kArrives);
        QCOMPARE(rowOf(control<QTableView>(win, "grBook"), QStringLiteral("Ann Smith")), -1);
    }

    void damagedFileKeepsTheLastGoodCopyAndSaysSo()
    {
        SignInWindow w(settingsWithFolder(folder()));
        QVERIFY(w.start());
        TfmTollwardMain &win = *w.f.window;
        PeerGate b(QStringLiteral("B"), QStringLiteral("laptop2"));
        b.add({QStringLiteral("B014"), at(w.f.clock.time), QStringLiteral("B12"), QStringLiteral("Ann Smith")});
        b.publish(folder(), w.f.clock.time);
        QTRY_VERIFY_WITH_TIMEOUT(rowLooksSignedIn(control<QTableView>(win, "grBook"), QStringLiteral("Ann Smith")),
                                 kArrives);
        QVERIFY(!control<QLabel>(win, "lblSharedGatesNotes")->isVisibleTo(control<QWidget>(win, "Setup")));

        QFile damaged(b.recordsFileIn(folder()));
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("not a table file at all");
        damaged.close();
        QTRY_VERIFY_WITH_TIMEOUT(
            control<QLabel>(win, "lblSharedGatesNotes")->isVisibleTo(control<QWidget>(win, "Setup")), kArrives);
        QVERIFY2(control<QLabel>(win, "lblSharedGatesNotes")->text().contains(PublishedRecordsFileName(b.identity)),
                 qPrintable(control<QLabel>(win, "lblSharedGatesNotes")->text()));
        QVERIFY(rowLooksSignedIn(control<QTableView>(win, "grBook"), QStringLiteral("Ann Smith")));
        QCOMPARE(w.complaints(), QStringList());
    }

    void onePrefixOnTwoComputersIsWarnedOf()
    {
        SignInWindow w(settingsWithFolder(folder()));
        QVERIFY(w.start());
        TfmTollwardMain &win = *w.f.window;
        PeerGate other(QStringLiteral("A"), QStringLiteral("laptop-other"));
        other.add({QStringLiteral("A001"), at(w.f.clock.time), QStringLiteral("B5"), QStringLiteral("Jane Roe")});
        other.publish(folder(), w.f.clock.time);
        // This gate's own files must be there for two computers to be seen on one prefix.
        w.pick(QStringLiteral("smith"));
        w.click("rgIDMethod_0");
        w.click("btnSaveSignin");
        QTRY_VERIFY_WITH_TIMEOUT(control<QWidget>(win, "pnlSharedGates")->isVisible(), kArrives);
        QVERIFY2(control<QLabel>(win, "lblSharedGatesWarning")->text().contains(QStringLiteral("prefix A")),
                 qPrintable(control<QLabel>(win, "lblSharedGatesWarning")->text()));
        QVERIFY(control<QLabel>(win, "lblSharedGatesNotes")->text().contains(QStringLiteral("prefix A")));
    }

    void withoutAFolderNothingChanges()
    {
        SignInWindow w;
        QVERIFY(w.start());
        TfmTollwardMain &win = *w.f.window;
        QVERIFY(win.SharedGates()->Folder().isEmpty());
        QVERIFY(!control<QWidget>(win, "pnlSharedGates")->isVisible());
        QVERIFY(!control<QLabel>(win, "lblSharedGatesNotes")->isVisibleTo(control<QWidget>(win, "Setup")));
        w.pick(QStringLiteral("smith"));
        w.click("rgIDMethod_0");
        w.click("btnSaveSignin");
        QCOMPARE(control<QLabel>(win, "lblSignInCount")->text(),
                 QStringLiteral("Signed in: 1 of 3 bookings (1 today), 0 walk-ups"));
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        const QString settings = w.f.defaultSettingsFile();
        w.f.close();
        QVERIFY(!ReadFileBytes(settings).contains("SharedGatesFolder"));
    }

    void folderChosenOnTheSetupPageIsKept()
    {
        SignInWindow w;
        QVERIFY(w.start());
        TfmTollwardMain &win = *w.f.window;
        w.f.fileDialogs.answers = {folder()};
        control<QPushButton>(win, "btnSharedGatesBrowse")->click();
        QCOMPARE(control<QLineEdit>(win, "edSharedGatesFolder")->text(), QDir::toNativeSeparators(folder()));
        QCOMPARE(win.SharedGates()->Folder(), folder());
        // Publishing starts with the next write of the gate records.
        w.pick(QStringLiteral("smith"));
        w.click("rgIDMethod_0");
        w.click("btnSaveSignin");
        QVERIFY(QFile::exists(folder() + u'/' + PublishedRecordsFileName(w.gate.SharedGatesIdentity())));
        const QString settings = w.f.defaultSettingsFile();
        w.f.close();
        const IniFile ini = IniFile::load(settings);
        QCOMPARE(ini.readString(QStringLiteral("MiscSettings"), QStringLiteral("SharedGatesFolder")),
                 QDir::toNativeSeparators(folder()));
    }

    void editorTotalsEachGateAndAllGates()
    {
        SignInWindow w(settingsWithFolder(folder()));
        QVERIFY(w.start());
        TfmTollwardMain &win = *w.f.window;
        // A lapsed member pays $10 cash here; B takes $15 by EFTPOS and $20 cash.
        w.pick(QStringLiteral("osmium"));
        w.f.prompter.answers = {true};
        w.click("btnEventMember");
        w.click("rgIDMethod_2");
        w.click("rgHowPaid_0");
        QTest::mouseClick(control<TClickLabel>(win, "Action1"), Qt::LeftButton);
        w.click("btnSaveSignin");
        PeerGate b(QStringLiteral("B"), QStringLiteral("laptop2"));
        const QDateTime now = w.f.clock.time;
        b.add({QStringLiteral("B001"), at(now), QStringLiteral("B5"), QStringLiteral("Jane Roe"), QStringLiteral("15"),
               QStringLiteral("EFTPOS")});
        b.add({QStringLiteral("B002"), at(now.addSecs(-3600)), QStringLiteral("Casual-1"), QStringLiteral("Wal Kup"),
               QStringLiteral("20"), QStringLiteral("Cash")});
        b.publish(folder(), now);
        QTRY_VERIFY_WITH_TIMEOUT(rowLooksSignedIn(control<QTableView>(win, "grBook"), QStringLiteral("Jane Roe")),
                                 kArrives);
        w.f.prompter.clear();

        const bool shown = whileShown<TfmTollwardEdit>(
            [&] { control<QPushButton>(win, "btnEditGateRecords")->click(); },
            [](TfmTollwardEdit &editor) { editor.btnCalcDayTotals->click(); });
        QVERIFY(shown);
        const QStringList told = w.f.prompter.texts(FakePrompter::Information);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(QStringLiteral("Gate A (this gate): Cash: $10, EFTPOS: $0")), qPrintable(told[0]));
        QVERIFY2(told[0].contains(QStringLiteral("Gate B (laptop2): Cash: $20, EFTPOS: $15")), qPrintable(told[0]));
        QVERIFY2(told[0].contains(QStringLiteral("All gates: Cash: $30, EFTPOS: $15")), qPrintable(told[0]));
    }

    void arrivalsPerHourForEachGateAndAll()
    {
        SignInWindow w(settingsWithFolder(folder()));
        QVERIFY(w.start());
        TfmTollwardMain &win = *w.f.window;
        const QDateTime nine(w.f.clock.time.date(), QTime(9, 5));
        w.f.clock.time = nine;
        w.pick(QStringLiteral("smith"));
        w.click("rgIDMethod_0");
        w.click("btnSaveSignin");
        PeerGate b(QStringLiteral("B"), QStringLiteral("laptop2"));
        b.add({QStringLiteral("B001"), at(nine.addSecs(600)), QStringLiteral("B5"), QStringLiteral("Jane Roe")});
        b.add({QStringLiteral("B002"), at(nine.addSecs(3600)), QStringLiteral("Casual-1"), QStringLiteral("Wal Kup")});
        b.publish(folder(), nine);
        QTRY_VERIFY_WITH_TIMEOUT(rowLooksSignedIn(control<QTableView>(win, "grBook"), QStringLiteral("Jane Roe")),
                                 kArrives);

        QList<QStringList> table;
        QStringList columns;
        const bool shown = whileShown<TfmTollwardEdit>(
            [&] { control<QPushButton>(win, "btnEditGateRecords")->click(); },
            [&](TfmTollwardEdit &editor) {
                whileShown<TfmGateArrivals>([&] { editor.btnArrivals->click(); },
                                            [&](TfmGateArrivals &chart) {
                                                for (int c = 0; c < chart.tblArrivals->columnCount(); ++c)
                                                    columns << chart.tblArrivals->horizontalHeaderItem(c)->text();
                                                for (int r = 0; r < chart.tblArrivals->rowCount(); ++r) {
                                                    QStringList row{chart.tblArrivals->verticalHeaderItem(r)->text()};
                                                    for (int c = 0; c < chart.tblArrivals->columnCount(); ++c)
                                                        row << chart.tblArrivals->item(r, c)->text();
                                                    table << row;
                                                }
                                            });
            });
        QVERIFY(shown);
        QCOMPARE(columns, (QStringList{"Gate A", "Gate B (laptop2)", "All gates"}));
        QCOMPARE(table, (QList<QStringList>{{"09:00", "1", "1", "2"}, {"10:00", "0", "1", "1"}}));
    }
};

QTEST_MAIN(TestSharedGatesWindow)
#include "tst_sharedgateswindow.moc"
