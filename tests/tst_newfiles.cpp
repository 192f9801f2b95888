// Backups and exports under names of their own: never over another file, the number before
// the extension when the name is taken, the event's part cut when the name is too long, and
// a backup that cannot be made telling why.
#include "TestFiles.h"
#include "platform/TollwardError.h"
#include "table/DateTime.h"
#include "util/NewFiles.h"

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

// 14 June 2025 09:05:07 (made when asked: the date helpers are set up with the program).
TDateTime atTime()
{
    return EncodeDate(2025, 6, 14) + EncodeTime(9, 5, 7, 0);
}

// A file size limit stands in for a full disk while it lives.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old;
        small.rlim_cur = bytes;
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

class TestNewFiles : public QObject {
    Q_OBJECT

private slots:
    void backupNames_data();
    void backupNames();
    void longNamesAreCutInTheMiddle_data();
    void longNamesAreCutInTheMiddle();
    void writesNeverReplace();
    void aTakenNameOfAnyKindIsSkipped();
    void moveNeverReplaces();
    void reservationsNeverReplace();
    void backupsKeepEachCopy();
    void aLongEventNameStillGetsItsBackup();
    void failedBackups_data();
    void failedBackups();
};

void TestNewFiles::backupNames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("the time to the second, the event, the file's name")
        << "/ev/Tollward.dat"
        << "Midwinter 2025" << 1 << "20250614-090507.Midwinter 2025.Tollward.dat";
    QTest::newRow("a taken name: the number before the extension")
        << "/ev/Tollward.dat"
        << "Midwinter 2025" << 2 << "20250614-090507.Midwinter 2025.Tollward-2.dat";
    QTest::newRow("the edit log keeps its own extension")
        << "/ev/TollwardEdits.csv"
        << "Feast" << 3 << "20250614-090507.Feast.TollwardEdits-3.csv";
    QTest::newRow("a file without an extension gets the number at its end")
        << "/ev/records"
        << "Feast" << 2 << "20250614-090507.Feast.records-2";
    QTest::newRow("without an event name") << "/ev/Tollward.dat"
                                           << "" << 1 << "20250614-090507..Tollward.dat";
}

void TestNewFiles::backupNames()
{
    QFETCH(QString, file);
    QFETCH(QString, event);
    QFETCH(int, number);
    QFETCH(QString, name);
    QCOMPARE(BackupName(file, event, atTime()).WithNumber(number), name);
}

void TestNewFiles::longNamesAreCutInTheMiddle_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("kept"); // characters of the event kept
    // 16 bytes of time and dot, 13 of ".Tollward.dat": 226 are left for the event.
    QTest::newRow("an event name that just fits is whole") << QString(226, u'e') << 1 << 226;
    QTest::newRow("one byte more is cut by one") << QString(227, u'e') << 1 << 226;
    QTest::newRow("the number takes its room from the event") << QString(300, u'e') << 12 << 223;
    QTest::newRow("two-byte letters are never split") << QString(200, QChar(0xe9)) << 1 << 113;
    QTest::newRow("a pair of surrogates is never split")
        << QString::fromUtf8(QByteArray(60, 'x').append(QByteArray("\xF0\x9F\x8E\xAA").repeated(60))) << 1
        << 60 + 2 * 41;
}

void TestNewFiles::longNamesAreCutInTheMiddle()
{
    QFETCH(QString, event);
    QFETCH(int, number);
    QFETCH(int, kept);
    const QString name = BackupName("/ev/Tollward.dat", event, atTime()).WithNumber(number);
    QVERIFY(name.toUtf8().size() <= MaxFileNameBytes);
    const QString suffix = number > 1 ? QStringLiteral("-%1").arg(number) : QString();
    QCOMPARE(name, "20250614-090507." + event.left(kept) + ".Tollward" + suffix + ".dat");
    QVERIFY(!name.back().isHighSurrogate());
    QCOMPARE(QString::fromUtf8(name.toUtf8()), name); // no broken character
}

void TestNewFiles::writesNeverReplace()
{
    QTemporaryDir dir;
    const NewFileName name{"Tollward.", "Feast", ".20250614-090507", ".csv"};
    const QString first = WriteNewFile(dir.path(), name, "one");
    const QString second = WriteNewFile(dir.path(), name, "two");
    const QString third = WriteNewFile(dir.path(), name, "three");
    QCOMPARE(first, dir.filePath("Tollward.Feast.20250614-090507.csv"));
    QCOMPARE(second, dir.filePath("Tollward.Feast.20250614-090507-2.csv"));
    QCOMPARE(third, dir.filePath("Tollward.Feast.20250614-090507-3.csv"));
    QCOMPARE(ReadFileBytes(first), QByteArray("one"));
    QCOMPARE(ReadFileBytes(second), QByteArray("two"));
    QCOMPARE(ReadFileBytes(third), QByteArray("three"));
    // Nothing else is left in the folder, and the copies are the owner's alone.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    QCOMPARE(QFileInfo(first).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
}

void TestNewFiles::aTakenNameOfAnyKindIsSkipped()
{
    QTemporaryDir dir;
    const NewFileName name{"b.", "", "", ".dat"};
    QVERIFY(QDir(dir.path()).mkdir("b..dat")); // a folder under the first name
    writeFile(dir.filePath("b.-2.dat"), "someone else's");
    QCOMPARE(WriteNewFile(dir.path(), name, "mine"), dir.filePath("b.-3.dat"));
    QCOMPARE(ReadFileBytes(dir.filePath("b.-2.dat")), QByteArray("someone else's"));
    QVERIFY(QFileInfo(dir.filePath("b..dat")).isDir());
}

void TestNewFiles::moveNeverReplaces()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("Backups"));
    const NewFileName name{"", "log", "", ".csv"};
    writeFile(dir.filePath("Backups/log.csv"), "old log");
    writeFile(dir.filePath("TollwardEdits.csv"), "log to move");
    const QString moved = MoveToNewFile(dir.filePath("TollwardEdits.csv"), dir.filePath("Backups"), name);
    QCOMPARE(moved, dir.filePath("Backups/log-2.csv"));
    QCOMPARE(ReadFileBytes(moved), QByteArray("log to move"));
    QCOMPARE(ReadFileBytes(dir.filePath("Backups/log.csv")), QByteArray("old log"));
    QVERIFY(!QFileInfo::exists(dir.filePath("TollwardEdits.csv")));
    // A file that is not there stays an error, with the system's words.
    try {
        MoveToNewFile(dir.filePath("TollwardEdits.csv"), dir.filePath("Backups"), name);
        QFAIL("moved a file that is not there");
    } catch (const TollwardError &e) {
        QVERIFY2(e.message().endsWith(QLatin1String("No such file or directory")), qPrintable(e.message()));
    }
}

void TestNewFiles::reservationsNeverReplace()
{
    QTemporaryDir dir;
    const NewFileName name{"Tollward.", "Feast", ".20250614-090507", ".csv"};
    writeFile(dir.filePath("Tollward.Feast.20250614-090507.csv"), "the first export");
    const QString reserved = ReserveNewFile(dir.path(), name);
    QCOMPARE(reserved, dir.filePath("Tollward.Feast.20250614-090507-2.csv"));
    QCOMPARE(QFileInfo(reserved).size(), 0);
    QCOMPARE(ReadFileBytes(dir.filePath("Tollward.Feast.20250614-090507.csv")), QByteArray("the first export"));
    QCOMPARE(ReserveNewFile(dir.path(), name), dir.filePath("Tollward.Feast.20250614-090507-3.csv"));
}

void TestNewFiles::backupsKeepEachCopy()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Tollward.dat");
    writeFile(file, "ten records");
    const BackupResult first = MakeBackup(file, "Feast", atTime());
    writeFile(file, "no records");
    const BackupResult second = MakeBackup(file, "Feast", atTime());
    QCOMPARE(int(first.outcome), int(BackupResult::Outcome::Made));
    QCOMPARE(int(second.outcome), int(BackupResult::Outcome::Made));
    QCOMPARE(first.FileName, dir.filePath("Backups/20250614-090507.Feast.Tollward.dat"));
    QCOMPARE(second.FileName, dir.filePath("Backups/20250614-090507.Feast.Tollward-2.dat"));
    QCOMPARE(ReadFileBytes(first.FileName), QByteArray("ten records"));
    QCOMPARE(ReadFileBytes(second.FileName), QByteArray("no records"));

    // No file: no backup, and no failure.
    const BackupResult none = MakeBackup(dir.filePath("missing.dat"), "Feast", atTime());
    QCOMPARE(int(none.outcome), int(BackupResult::Outcome::NoFile));
    QVERIFY(none.FileName.isEmpty());
}

void TestNewFiles::aLongEventNameStillGetsItsBackup()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Tollward.dat");
    writeFile(file, "records");
    const QString event = QString(400, QChar(0x00e9));
    const BackupResult backup = MakeBackup(file, event, atTime());
    QCOMPARE(int(backup.outcome), int(BackupResult::Outcome::Made));
    QVERIFY(QFileInfo(backup.FileName).fileName().startsWith("20250614-090507." + event.left(100)));
    QCOMPARE(ReadFileBytes(backup.FileName), QByteArray("records"));
}

void TestNewFiles::failedBackups_data()
{
    QTest::addColumn<bool>("fileForFolder");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("folderFailed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file where the Backups folder should be")
        << true << 0 << true << "\"%1/Backups\" is a file, not a folder.";
    QTest::newRow("a disk too full for the copy") << false << 64 << false << "File too large";
}

void TestNewFiles::failedBackups()
{
    QFETCH(bool, fileForFolder);
    QFETCH(int, limit);
    QFETCH(bool, folderFailed);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString file = dir.filePath("Tollward.dat");
    writeFile(file, QByteArray(200, 'r'));
    if (fileForFolder)
        writeFile(dir.filePath("Backups"), "not a folder");
    else
        QVERIFY(QDir(dir.path()).mkdir("Backups"));
    BackupResult backup;
    {
        std::optional<FullDisk> full;
        if (limit > 0)
            full.emplace(rlim_t(limit));
        backup = MakeBackup(file, "Feast", atTime());
    }
    QVERIFY(backup.Failed());
    QCOMPARE(backup.FolderFailed, folderFailed);
    QCOMPARE(backup.Folder, dir.path() + u'/');
    QVERIFY2(backup.Reason.endsWith(reason.contains(u'%') ? reason.arg(dir.path()) : reason),
             qPrintable(backup.Reason));
    QVERIFY(backup.FileName.isEmpty());
    // Nothing half-written is left behind, and the file is as it was.
    if (!fileForFolder)
        QCOMPARE(QDir(dir.filePath("Backups")).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(ReadFileBytes(file), QByteArray(200, 'r'));
}

QTEST_GUILESS_MAIN(TestNewFiles)
#include "tst_newfiles.moc"
