// Go Live's steps without the window: clearing the sign-ins, replacing the booking CSV by
// its scrambled copy, and the summary lines that say what was and was not done.
#include "SignInFixtures.h"
#include "TestFiles.h"
#include "Undeletable.h"
#include "gate/GateEdits.h"
#include "gate/GoLive.h"
#include "table/DateTime.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QtTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace {

void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file size limit stands in for a full disk while it lives.
class FullDisk {
public:
    FullDisk()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old;
        small.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
};

} // namespace

class TestGoLive : public QObject {
    Q_OBJECT

private:
    // The event's folder and the program's, with a gate module whose bookings Ann (B12)
    // and Di (B14) are signed in.
    struct Event {
        QTemporaryDir dir;
        FakePrompter prompter;
        FakeShell shell;
        TdmGate gate{prompter, shell};
        QStringList lines = signinfixtures::bookingCsv();

        Event()
        {
            QDir(dir.path()).mkpath(QStringLiteral("event"));
            QDir(dir.path()).mkpath(QStringLiteral("program"));
            gate.LoadGateRecords(gateFile());
            gate.AppendGateRecord(QStringLiteral("\"05/03/2025 09:15\",\"B12\",\"Ann Smith\""));
            gate.AppendGateRecord(QStringLiteral("\"05/03/2025 09:20\",\"B14\",\"Di Ode\""));
            gate.ImportBookings(lines, signinfixtures::bookingRules(), false, true);
        }
        QString gateFile() const { return dir.filePath(QStringLiteral("event/Tollward.dat")); }
        QString csv() const { return dir.filePath(QStringLiteral("event/bookings.csv")); }
        QString copy() const { return dir.filePath(QStringLiteral("event/bookings.DAT")); }
        QString programFolder() const { return dir.filePath(QStringLiteral("program")); }
        QString review(const char *name) const { return programFolder() + u'/' + QLatin1String(name); }
        QStringList gateIds()
        {
            QStringList ids;
            gate.cdsBookings.ForEachRecord(
                [&] { ids << gate.cdsBookings.FieldByName(QStringLiteral("Gate ID")).AsString(); });
            return ids;
        }
        QStringList visibleIds()
        {
            QStringList ids;
            for (gate.cdsBookings.First(); !gate.cdsBookings.Eof(); gate.cdsBookings.Next())
                ids << gate.cdsBookings.FieldByName(QStringLiteral("Booking ID")).AsString();
            return ids;
        }
    };

private slots:
    void clearingEmptiesTheRecordsAndTheBookingLinks_data();
    void clearingEmptiesTheRecordsAndTheBookingLinks();
    void clearingThatCannotWriteTheFileKeepsEverything();
    void clearingLeavesAFileThatCouldNotBeRead();
    void clearingWithBackup_data();
    void clearingWithBackup();
    void clearingWithoutAGoodBackupKeepsEverything_data();
    void clearingWithoutAGoodBackupKeepsEverything();
    void bookingLinesToKeep_data();
    void bookingLinesToKeep();
    void removal_data();
    void removal();
    void withoutTheScrambledCopyNothingIsDeleted();
    void aFileThatCannotBeDeletedIsNamed();
    void aBookingsFileNamedLikeItsCopyIsKept();
    void summaryLines_data();
    void summaryLines();
};

void TestGoLive::clearingEmptiesTheRecordsAndTheBookingLinks_data()
{
    QTest::addColumn<QString>("filterText");
    QTest::addColumn<bool>("hide");
    QTest::addColumn<QStringList>("visible");
    QTest::newRow("no filter") << "" << false << QStringList{"B12", "B13", "B14"};
    QTest::newRow("with hide on, those signed in before show again") << "" << true << QStringList{"B12", "B13", "B14"};
    QTest::newRow("the filter box's text narrows the bookings again") << "smith" << true << QStringList{"B12"};
}

void TestGoLive::clearingEmptiesTheRecordsAndTheBookingLinks()
{
    QFETCH(QString, filterText);
    QFETCH(bool, hide);
    QFETCH(QStringList, visible);
    Event e;
    QCOMPARE(e.gateIds(), (QStringList{"A001", "", "A002"}));
    // The grid showed only Cy while the filter hid the others.
    e.gate.SetTableFilter(QString(), true, e.gate.cdsBookings);
    QCOMPARE(e.visibleIds(), QStringList{"B13"});

    const GoLiveResult result = ClearSignInRecords(e.gate, filterText, hide);
    QVERIFY(result.Done);
    QCOMPARE(e.gate.cdsGate.RecordCount(), 0);
    QCOMPARE(e.gateIds(), (QStringList{"", "", ""}));
    QCOMPARE(e.visibleIds(), visible);
    QVERIFY(!e.gate.cdsBookings.ControlsDisabled());
    TdmGate reread(e.prompter, e.shell);
    reread.LoadGateRecords(e.gateFile());
    QVERIFY(reread.cdsGate.Active());
    QCOMPARE(reread.cdsGate.RecordCount(), 0);
}

void TestGoLive::clearingThatCannotWriteTheFileKeepsEverything()
{
    Event e;
    const QByteArray before = ReadFileBytes(e.gateFile());
    GoLiveResult result;
    {
        FullDisk full;
        result = ClearSignInRecords(e.gate, QString(), false);
    }
    QVERIFY(!result.Done);
    QCOMPARE(result.Reason, QStringLiteral("Tollward.dat could not be written, so no sign-in record was cleared - "
                                           "make sure its folder can be written to, then run Go Live again"));
    QVERIFY2(result.Detail.startsWith(QLatin1String("Cannot write file")), qPrintable(result.Detail));
    QCOMPARE(ReadFileBytes(e.gateFile()), before);
    QCOMPARE(e.gate.cdsGate.RecordCount(), 2);
    QCOMPARE(e.gateIds(), (QStringList{"A001", "", "A002"}));
    // The records can still be added to.
    QCOMPARE(e.gate.AppendGateRecord(QStringLiteral("\"05/03/2025 10:00\",\"B13\",\"Cy Ng\"")), QStringLiteral("A003"));
}

void TestGoLive::clearingLeavesAFileThatCouldNotBeRead()
{
    Event e;
    writeFile(e.gateFile(), "not a table");
    e.gate.LoadGateRecords(e.gateFile());
    QVERIFY(!e.gate.GateRecordsUsable());
    const GoLiveResult result = ClearSignInRecords(e.gate, QString(), false);
    QVERIFY(!result.Done);
    QVERIFY2(result.Reason.startsWith(QLatin1String("Tollward.dat could not be read when Tollward started")),
             qPrintable(result.Reason));
    QCOMPARE(ReadFileBytes(e.gateFile()), QByteArray("not a table"));
    QCOMPARE(e.gateIds(), (QStringList{"A001", "", "A002"}));
}

namespace {

GoLiveClearing clearingAt()
{
    return {QStringLiteral("Feast"), EncodeDate(2025, 6, 14) + EncodeTime(9, 5, 7, 0), QStringLiteral("JB")};
}

QStringList backupsIn(const QString &folder)
{
    return QDir(folder + QStringLiteral("/Backups")).entryList(QDir::Files, QDir::Name);
}

} // namespace

void TestGoLive::clearingWithBackup_data()
{
    QTest::addColumn<bool>("withLog");
    QTest::addColumn<bool>("backupTaken");
    QTest::newRow("the rehearsal's log goes beside the backup") << true << false;
    QTest::newRow("without a log the new one still begins with the clearing") << false << false;
    QTest::newRow("a backup of the same second stays, Go Live's takes the next name") << true << true;
}

void TestGoLive::clearingWithBackup()
{
    QFETCH(bool, withLog);
    QFETCH(bool, backupTaken);
    Event e;
    const QString event = e.dir.filePath(QStringLiteral("event"));
    const QString log = GateEditLogFileName(e.gateFile());
    const QByteArray records = ReadFileBytes(e.gateFile());
    const GoLiveClearing clearing = clearingAt();
    if (withLog)
        AppendGateEditLog(log, {{GateEdit::Kind::Changed, "A001", "Legal Name", "Ann", "Ann Smith"}}, clearing.Now - 1,
                          QStringLiteral("JB"));
    const QByteArray logBefore = ReadFileBytes(log);
    if (backupTaken) {
        QVERIFY(QDir(event).mkdir(QStringLiteral("Backups")));
        writeFile(event + QStringLiteral("/Backups/20250614-090507.Feast.Tollward.dat"), "an earlier backup");
    }

    const GoLiveResult result = ClearSignInRecordsWithBackup(e.gate, QString(), false, clearing);
    QVERIFY2(result.Done, qPrintable(result.Reason));
    QVERIFY(result.Note.isEmpty());
    QCOMPARE(e.gate.cdsGate.RecordCount(), 0);
    QCOMPARE(e.gateIds(), (QStringList{"", "", ""}));

    const QString backup = backupTaken ? QStringLiteral("20250614-090507.Feast.Tollward-2.dat")
                                       : QStringLiteral("20250614-090507.Feast.Tollward.dat");
    QCOMPARE(ReadFileBytes(event + QStringLiteral("/Backups/") + backup), records);
    if (backupTaken)
        QCOMPARE(ReadFileBytes(event + QStringLiteral("/Backups/20250614-090507.Feast.Tollward.dat")),
                 QByteArray("an earlier backup"));
    const QStringList kept = backupsIn(event);
    if (withLog)
        QCOMPARE(ReadFileBytes(event + QStringLiteral("/Backups/20250614-090507.Feast.TollwardEdits.csv")), logBefore);
    QCOMPARE(kept.size(), 1 + int(withLog) + int(backupTaken));

    // The new log: its header, then the clearing in the log's own columns.
    const QList<QStringList> lines = ReadGateEditLog(log);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], GateEditLogFields());
    QCOMPARE(lines[1], (QStringList{"14/06/2025 09:05:07", "JB", "", "Go Live", "2", backup}));
}

void TestGoLive::clearingWithoutAGoodBackupKeepsEverything_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("detail");
    QTest::newRow("a file where the Backups folder should be")
        << "folder"
        << "no backup of Tollward.dat could be made, so no sign-in record was cleared - make sure the "
           "Backups "
           "folder beside it can be written to, then run Go Live again"
        << true;
    QTest::newRow("a disk too full for the backup")
        << "full"
        << "no backup of Tollward.dat could be made, so no sign-in record was cleared - make sure the "
           "Backups "
           "folder beside it can be written to, then run Go Live again"
        << true;
    QTest::newRow("a record the file does not hold, so neither does the backup")
        << "unsaved"
        << "the backup 20250614-090507.Feast.Tollward.dat holds 2 records, not the 3 records of "
           "Tollward.dat, "
           "so no sign-in record was cleared - check the disk, then run Go Live again"
        << false;
}

void TestGoLive::clearingWithoutAGoodBackupKeepsEverything()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QFETCH(bool, detail);
    Event e;
    const QString event = e.dir.filePath(QStringLiteral("event"));
    const QString log = GateEditLogFileName(e.gateFile());
    AppendGateEditLog(log, {{GateEdit::Kind::Changed, "A001", "Legal Name", "Ann", "Ann Smith"}}, clearingAt().Now - 1,
                      QStringLiteral("JB"));
    const QByteArray logBefore = ReadFileBytes(log);
    if (fault == QLatin1String("folder"))
        writeFile(event + QStringLiteral("/Backups"), "not a folder");
    if (fault == QLatin1String("unsaved")) {
        // In the table only, as a write that failed half-way would leave it.
        e.gate.cdsGate.Append();
        e.gate.cdsGate.FieldByName(QStringLiteral("Mundane Name")).SetAsString(QStringLiteral("Cy Ng"));
        e.gate.cdsGate.Post();
    }
    const QByteArray records = ReadFileBytes(e.gateFile());
    const int count = e.gate.cdsGate.RecordCount();
    GoLiveResult result;
    {
        std::optional<FullDisk> full;
        if (fault == QLatin1String("full"))
            full.emplace();
        result = ClearSignInRecordsWithBackup(e.gate, QString(), false, clearingAt());
    }
    QVERIFY(!result.Done);
    QCOMPARE(result.Reason, reason);
    QCOMPARE(!result.Detail.isEmpty(), detail);
    QCOMPARE(e.gate.cdsGate.RecordCount(), count);
    QCOMPARE(e.gateIds(), (QStringList{"A001", "", "A002"}));
    QCOMPARE(ReadFileBytes(e.gateFile()), records);
    QCOMPARE(ReadFileBytes(log), logBefore);
}

void TestGoLive::bookingLinesToKeep_data()
{
    QTest::addColumn<int>("walkUpLine");
    QTest::addColumn<QStringList>("kept");
    const QStringList lines{"Booking ID,Name", "B12,Ann", "B13,Cy", "W99,Walk Up"};
    QTest::newRow("no walk-up: every line") << -1 << lines;
    QTest::newRow("a walk-up being signed in is left out") << 3 << lines.mid(0, 3);
    QTest::newRow("the column names are never taken for a walk-up") << 0 << lines;
    QTest::newRow("a line number past the list leaves it whole") << 4 << lines;
}

void TestGoLive::bookingLinesToKeep()
{
    QFETCH(int, walkUpLine);
    QFETCH(QStringList, kept);
    const QStringList lines{"Booking ID,Name", "B12,Ann", "B13,Cy", "W99,Walk Up"};
    QCOMPARE(BookingLinesToKeep(lines, walkUpLine), kept);
}

void TestGoLive::removal_data()
{
    QTest::addColumn<bool>("csv");
    QTest::addColumn<bool>("pruned");
    QTest::addColumn<bool>("transformed");
    QTest::newRow("the CSV and both review copies") << true << true << true;
    QTest::newRow("the CSV alone") << true << false << false;
    QTest::newRow("a review copy alone") << false << false << true;
    QTest::newRow("neither the CSV nor a review copy, as after an earlier Go Live") << false << false << false;
}

void TestGoLive::removal()
{
    QFETCH(bool, csv);
    QFETCH(bool, pruned);
    QFETCH(bool, transformed);
    Event e;
    if (csv)
        writeFile(e.csv(), JoinLines(signinfixtures::bookingCsv()).toUtf8());
    if (pruned)
        writeFile(e.review("PrunedBookings.csv"), "pruned");
    if (transformed)
        writeFile(e.review("TransformedBookings.csv"), "transformed");
    // Any other file of those folders stays.
    writeFile(e.review("groups.csv"), "groups");

    int asked = 0;
    const GoLiveResult result = RemoveBookingsCsv(e.lines, e.csv(), e.programFolder(), [&] { ++asked; });
    QVERIFY(result.Done);
    QCOMPARE(asked, csv || pruned || transformed ? 1 : 0);
    QCOMPARE(LoadLinesFile(e.copy()), e.lines);
    QVERIFY(!QFileInfo::exists(e.csv()));
    QVERIFY(!QFileInfo::exists(e.review("PrunedBookings.csv")));
    QVERIFY(!QFileInfo::exists(e.review("TransformedBookings.csv")));
    QVERIFY(QFileInfo::exists(e.review("groups.csv")));
    QVERIFY(QFileInfo::exists(e.gateFile()));
}

void TestGoLive::withoutTheScrambledCopyNothingIsDeleted()
{
    Event e;
    writeFile(e.csv(), "Booking ID\r\nB12\r\n");
    writeFile(e.review("PrunedBookings.csv"), "pruned");
    QVERIFY(QDir().mkpath(e.copy())); // a folder where the copy belongs
    int asked = 0;
    const GoLiveResult result = RemoveBookingsCsv(e.lines, e.csv(), e.programFolder(), [&] { ++asked; });
    QVERIFY(!result.Done);
    QCOMPARE(result.Reason, QStringLiteral("the scrambled copy bookings.DAT could not be written, so bookings.csv was "
                                           "kept - make sure its folder can be written to, then run Go Live again"));
    QVERIFY(!result.Detail.isEmpty());
    QCOMPARE(asked, 0);
    QCOMPARE(ReadFileBytes(e.csv()), QByteArray("Booking ID\r\nB12\r\n"));
    QVERIFY(QFileInfo::exists(e.review("PrunedBookings.csv")));
}

void TestGoLive::aFileThatCannotBeDeletedIsNamed()
{
    Event e;
    writeFile(e.csv(), "Booking ID\r\nB12\r\n");
    writeFile(e.review("PrunedBookings.csv"), "pruned");
    writeFile(e.review("TransformedBookings.csv"), "transformed");
    GoLiveResult result;
    {
        Undeletable stays(e.review("TransformedBookings.csv"));
        if (!stays.ok())
            QSKIP("no way to keep a file from being deleted here");
        result = RemoveBookingsCsv(e.lines, e.csv(), e.programFolder(), {});
    }
    QVERIFY(!result.Done);
    QVERIFY(QFileInfo::exists(e.review("TransformedBookings.csv")));
    QVERIFY(!QFileInfo::exists(e.csv()));
    QCOMPARE(LoadLinesFile(e.copy()), e.lines);
    QCOMPARE(result.Reason.left(result.Reason.indexOf(QLatin1String(" - "))),
             QFileInfo::exists(e.review("PrunedBookings.csv"))
                 ? QStringLiteral("PrunedBookings.csv and TransformedBookings.csv could not be deleted")
                 : QStringLiteral("TransformedBookings.csv could not be deleted"));
    QVERIFY2(result.Reason.endsWith(QLatin1String("by hand; the scrambled copy bookings.DAT holds the bookings")),
             qPrintable(result.Reason));
    QVERIFY2(result.Detail.startsWith(e.review("")), qPrintable(result.Detail));
}

void TestGoLive::aBookingsFileNamedLikeItsCopyIsKept()
{
    Event e;
    writeFile(e.copy(), "Booking ID\r\nB12\r\n");
    const GoLiveResult result = RemoveBookingsCsv(e.lines, e.copy(), e.programFolder(), {});
    QVERIFY(!result.Done);
    QVERIFY(result.Reason.startsWith(QStringLiteral("bookings.DAT already has the scrambled copy's name")));
    QCOMPARE(ReadFileBytes(e.copy()), QByteArray("Booking ID\r\nB12\r\n"));
}

void TestGoLive::summaryLines_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("line");
    const int clear = int(GoLiveStep::Clear), remove = int(GoLiveStep::Remove), fetch = int(GoLiveStep::Fetch);
    QTest::newRow("clearing done") << clear << true << ""
                                   << ""
                                   << "Clear Tollward sign-in records - DONE\r\n";
    QTest::newRow("removal done") << remove << true << ""
                                  << ""
                                  << "Remove unencrypted bookings CSV file - DONE\r\n";
    QTest::newRow("fetch done") << fetch << true << ""
                                << ""
                                << "Fetch latest Registry data - DONE\r\n";
    QTest::newRow("not done, with the reason")
        << remove << false << "bookings.csv could not be deleted - please delete it by hand"
        << ""
        << "Remove unencrypted bookings CSV file - NOT DONE: bookings.csv could not be deleted - please "
           "delete it by "
           "hand\r\n";
    QTest::newRow("not done, the system's words on a line of their own")
        << clear << false << "Tollward.dat could not be written"
        << "No space left on device"
        << "Clear Tollward sign-in records - NOT DONE: Tollward.dat could not be written\r\n"
           "    (No space left on device)\r\n";
}

void TestGoLive::summaryLines()
{
    QFETCH(int, step);
    QFETCH(bool, done);
    QFETCH(QString, reason);
    QFETCH(QString, detail);
    QFETCH(QString, line);
    const GoLiveResult result = done ? GoLiveResult{} : GoLiveResult::notDone(reason, detail);
    QCOMPARE(GoLiveSummaryLine(GoLiveStep(step), result), line);
}

QTEST_GUILESS_MAIN(TestGoLive)
#include "tst_golive.moc"
