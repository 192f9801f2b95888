// The gate records store: the gate record line, sign-in identifiers, the file,
// the export and the day totals.
#include "FakePrompter.h"
#include "FakeShell.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "gate/GoLive.h"
#include "gate/dmTollward.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

QString gateLine(const QString &date, const QString &bookingId, const QString &name, const QString &paid = {},
                 const QString &how = {}, const QString &plate = {})
{
    QStringList values = {date,
                          bookingId,
                          name,
                          QStringLiteral("Lady ") + name,
                          QString(),
                          QStringLiteral("12345"),
                          QStringLiteral("Current"),
                          QString(),
                          QStringLiteral("Adult weekend"),
                          QStringLiteral("Adult"),
                          paid,
                          how,
                          QStringLiteral("Card"),
                          plate,
                          QStringLiteral("JB"),
                          QString()};
    for (QString &v : values)
        v = u'"' + v + u'"';
    return values.join(u',');
}

} // namespace

class TestGate : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    FakePrompter prompter;
    FakeShell shell;

    QString gateFile() const { return dir.filePath(QStringLiteral("Tollward.dat")); }
    void appendRecords(TdmGate &gate, int count)
    {
        for (int i = 0; i < count; ++i)
            gate.AppendGateRecord(gateLine(QStringLiteral("05/03/2025 09:15"), QStringLiteral("B%1").arg(i),
                                           QStringLiteral("Person %1").arg(i)));
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        // A fresh event: no gate records, no Gate ID given before, nothing an earlier case left.
        const QDir folder(dir.path());
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
            QFile::remove(folder.filePath(name));
        prompter.clear();
    }

    void gateRecordLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");

        const QString sample = QStringLiteral(
            "\"05/03/2025 09:15\",\"B12\",\"Ann Smith\",\"Lady Ann\",\"\",\"12345\",\"Current\",\"\",\"Adult weekend\","
            "\"Adult\",\"25.00\",\"Cash \",\"Card or other ID\",\"ABC123\",\"JB\",\"Camp 4, north\"");
        QTest::newRow("a trailing space around a field is dropped") << sample << "HowPaid"
                                                                    << "Cash";
        QTest::newRow("a comma inside a quoted field stays in the notes") << sample << "GateNotes"
                                                                          << "Camp 4, north";
        QTest::newRow("the first record in an empty table gets A001") << sample << "Gate ID"
                                                                      << "A001";
        QTest::newRow("the date lands in the second field") << sample << "Date"
                                                            << "05/03/2025 09:15";
        QTest::newRow("a doubled quote inside a field is one quote")
            << QStringLiteral("\"05/03/2025 09:15\",\"B1\",\"Bob \"\"Bear\"\" Jones\"") << "Mundane Name"
            << "Bob \"Bear\" Jones";
        QTest::newRow("fields missing at the end leave the rest empty")
            << QStringLiteral("\"05/03/2025 09:15\",\"B1\",\"Ann\"") << "GateNotes"
            << "";
        QTest::newRow("fields after the sixteenth are ignored")
            << (sample + QStringLiteral(",\"extra\",\"more\"")) << "GateNotes"
            << "Camp 4, north";
        QTest::newRow("an affiliate status is kept to its first 20 characters")
            << QStringLiteral("\"05/03/2025 09:15\",\"B1\",\"Ann\",\"\",\"\",\"\",\"OVKs etc (Farrowmere)\"")
            << "MemberStatus"
            << "OVKs etc (Farrowmere";
        QTest::newRow("a car registration keeps eight characters")
            << QStringLiteral("\"d\",\"B1\",\"Ann\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"ABCDEFGHIJ\"")
            << "Numberplate"
            << "ABCDEFGH";
    }

    void gateRecordLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        gate.AppendGateRecord(line);
        QCOMPARE(gate.cdsGate.FieldByName(field).AsString(), expected);
        // Saved at once: a fresh load sees the record.
        TdmGate reread(prompter, shell);
        reread.LoadGateRecords(gateFile());
        QCOMPARE(reread.cdsGate.RecordCount(), 1);
        reread.cdsGate.First();
        QCOMPARE(reread.cdsGate.FieldByName(field).AsString(), expected);
        QCOMPARE(prompter.count(), 0);
    }

    void signInIdentifiers_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("an empty table starts at 001") << 0 << "A"
                                                      << "A001";
        QTest::newRow("the count plus one, three digits") << 41 << "C"
                                                          << "C042";
        QTest::newRow("999 records give a four-digit identifier") << 999 << "B"
                                                                  << "B1000";
        QTest::newRow("a further record still fits five characters") << 1000 << "B"
                                                                     << "B1001";
    }

    void signInIdentifiers()
    {
        QFETCH(int, records);
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        TdmGate gate(prompter, shell);
        gate.UniquePrefix = prefix;
        gate.LoadGateRecords(gateFile());
        appendRecords(gate, records);
        QCOMPARE(gate.NextGateID(), expected);
        QCOMPARE(gate.AppendGateRecord(gateLine(QStringLiteral("06/03/2025 10:00"), "W1", "Walk Up")), expected);
    }

    void identifiersStayUniqueAfterADeletion_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("deleting the middle record skips the last identifier") << "A002"
                                                                              << "A004";
        QTest::newRow("deleting the last record never gives its identifier again") << "A003"
                                                                                   << "A004";
        QTest::newRow("deleting the first record moves past both others") << "A001"
                                                                          << "A004";
    }

    void identifiersStayUniqueAfterADeletion()
    {
        QFETCH(QString, deleted);
        QFETCH(QString, expected);
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        appendRecords(gate, 3);
        QVERIFY(gate.FindGateRecord(deleted));
        gate.cdsGate.Delete();
        gate.SaveGateRecords(gateFile());
        QCOMPARE(gate.AppendGateRecord(gateLine("07/03/2025 08:00", "B9", "Late Comer")), expected);
        QStringList ids;
        for (gate.cdsGate.First(); !gate.cdsGate.Eof(); gate.cdsGate.Next())
            ids << gate.cdsGate.FieldByName("Gate ID").AsString();
        QCOMPARE(ids.size(), 3);
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 3);
    }

    void aGateIdIsNeverGivenTwice_data()
    {
        QTest::addColumn<QString>("between"); // what happens between the sign-ins
        QTest::addColumn<QString>("expected");
        QTest::newRow("the last record deleted, then a restart") << "delete last and restart"
                                                                 << "A004";
        QTest::newRow("the gate records file set aside, then a restart") << "set the file aside"
                                                                         << "A004";
        QTest::newRow("a mark file that cannot be read leaves the records' own numbers") << "spoil the mark"
                                                                                         << "A004";
        QTest::newRow("Go Live's clearing starts again from 001") << "go live"
                                                                  << "A001";
    }

    void aGateIdIsNeverGivenTwice()
    {
        QFETCH(QString, between);
        QFETCH(QString, expected);
        {
            TdmGate gate(prompter, shell);
            gate.LoadGateRecords(gateFile());
            appendRecords(gate, 3);
            if (between == QLatin1String("delete last and restart")) {
                QVERIFY(gate.FindGateRecord(QStringLiteral("A003")));
                gate.cdsGate.Delete();
                gate.SaveGateRecords(gateFile());
            } else if (between == QLatin1String("go live")) {
                QVERIFY(ClearSignInRecords(gate, QString(), false).Done);
            }
        }
        if (between == QLatin1String("set the file aside"))
            QVERIFY(QFile::rename(gateFile(), gateFile() + QStringLiteral(".aside")));
        if (between == QLatin1String("spoil the mark")) {
            QFile mark(TdmGate::GateIDMarkFileName(gateFile()));
            QVERIFY(mark.open(QIODevice::WriteOnly));
            mark.write("A=lots\r\n=7\r\n");
        }
        TdmGate restarted(prompter, shell);
        restarted.LoadGateRecords(gateFile());
        QCOMPARE(restarted.NextGateID(), expected);
        QCOMPARE(restarted.AppendGateRecord(gateLine("07/03/2025 08:00", "B9", "Late Comer")), expected);
        QCOMPARE(prompter.count(), 0);
    }

    void aGateIdThatWouldBeCutIsRefused_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("9,999 records: A10000 would be cut to A1000") << 9999 << QByteArray();
        QTest::newRow("one record, after 9,999 were given") << 1 << QByteArray("A=9999\r\n");
    }

    void aGateIdThatWouldBeCutIsRefused()
    {
        QFETCH(int, records);
        QFETCH(QByteArray, mark);
        {
            TdmGate filler(prompter, shell);
            filler.LoadGateRecords(gateFile());
            ControlsDisabler still(filler.cdsGate);
            for (int i = 1; i <= records; ++i) {
                filler.cdsGate.Append();
                filler.cdsGate.FieldByName(QStringLiteral("Gate ID"))
                    .SetAsString(QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0')));
                filler.cdsGate.FieldByName(QStringLiteral("Mundane Name")).SetAsString(QStringLiteral("P%1").arg(i));
                filler.cdsGate.Post();
            }
            filler.SaveGateRecords(gateFile());
        }
        if (!mark.isEmpty()) {
            QFile file(TdmGate::GateIDMarkFileName(gateFile()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(mark);
        }
        const QByteArray before = ReadFileBytes(gateFile());
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                gate.AppendGateRecord(gateLine("05/03/2025 09:15", "B1", "One Too Many"));
                QFAIL("a sign-in was stored under a cut Gate ID");
            } catch (const TollwardError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("Choose another Unique Sign-in ID prefix")),
                         qPrintable(e.message()));
            }
        }
        // As the records editor inserts: the before-post rule refuses too.
        gate.cdsGate.Append();
        gate.cdsGate.FieldByName(QStringLiteral("Mundane Name")).SetAsString(QStringLiteral("Inserted"));
        QVERIFY_THROWS_EXCEPTION(TollwardError, gate.cdsGate.Post());
        gate.cdsGate.Cancel();
        QCOMPARE(gate.cdsGate.RecordCount(), records);
        QCOMPARE(ReadFileBytes(gateFile()), before);
        // Another prefix goes on.
        gate.UniquePrefix = QStringLiteral("B");
        QVERIFY(gate.AppendGateRecord(gateLine("05/03/2025 09:16", "B2", "Next")).startsWith(u'B'));
    }

    // Another program (a second window, a command) that wrote the file behind this one's back.
    void aWriteNeverOverwritesAnotherProgramsChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("names"); // in the file afterwards, by Gate ID order
        QTest::addColumn<QString>("storedAs");
        QTest::addColumn<QString>("told"); // a part of the message
        QTest::newRow("it appended a record with the Gate ID this one was about to give")
            << "append" << QStringList{"A001 Person 0", "A002 Bob", "A003 Cy"} << "A003"
            << "A002 (Cy) is now A003";
        QTest::newRow("it changed a record: the file's version is kept")
            << "edit" << QStringList{"A001 Bea", "A002 Cy"} << "A002"
            << "the file's version was kept";
        QTest::newRow("it rewrote the file in place with the same size and time")
            << "in place" << QStringList{"A001 Person 9", "A002 Cy"} << "A002"
            << "was changed by another program";
        QTest::newRow("it removed the file: this one's records are written again")
            << "remove" << QStringList{"A001 Person 0", "A002 Cy"} << "A002"
            << "was removed by another program";
    }

    void aWriteNeverOverwritesAnotherProgramsChange()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, names);
        QFETCH(QString, storedAs);
        QFETCH(QString, told);
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        appendRecords(gate, 1);
        {
            TdmGate other(prompter, shell);
            other.LoadGateRecords(gateFile());
            if (change == QLatin1String("append"))
                QCOMPARE(other.AppendGateRecord(gateLine("05/03/2025 09:20", "B2", "Bob")), QStringLiteral("A002"));
            if (change == QLatin1String("edit")) {
                QVERIFY(other.FindGateRecord(QStringLiteral("A001")));
                other.cdsGate.Edit();
                other.cdsGate.FieldByName(QStringLiteral("Mundane Name")).SetAsString(QStringLiteral("Bea"));
                other.cdsGate.Post();
                other.SaveGateRecords(gateFile());
            }
            if (change == QLatin1String("in place")) {
                // One letter of a name changed inside the file itself, its time put back to
                // the nanosecond: only the content tells.
                struct stat before {};
                QCOMPARE(::stat(QFile::encodeName(gateFile()).constData(), &before), 0);
                QByteArray plain = ScrambleBytes(ReadFileBytes(gateFile()));
                const QByteArray utf16(reinterpret_cast<const char *>(u"Person 0"), 16);
                const bool wide = plain.contains(utf16);
                const qsizetype at = wide ? plain.indexOf(utf16) : plain.indexOf("Person 0");
                QVERIFY(at >= 0);
                plain[at + (wide ? 14 : 7)] = '9';
                QFile file(gateFile());
                QVERIFY(file.open(QIODevice::ReadWrite));
                QCOMPARE(file.write(ScrambleBytes(plain)), plain.size());
                file.close();
                const struct timespec times[2] = {before.st_atim, before.st_mtim};
                QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(gateFile()).constData(), times, 0), 0);
                struct stat after {};
                QCOMPARE(::stat(QFile::encodeName(gateFile()).constData(), &after), 0);
                QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
                QCOMPARE(after.st_ino, before.st_ino);
                QCOMPARE(after.st_size, before.st_size);
            }
            if (change == QLatin1String("remove"))
                QVERIFY(QFile::remove(gateFile()));
        }
        prompter.clear();
        QCOMPARE(gate.AppendGateRecord(gateLine("05/03/2025 09:30", "B3", "Cy")), storedAs);
        QCOMPARE(gate.cdsGate.FieldByName(QStringLiteral("Gate ID")).AsString(), storedAs);
        QCOMPARE(prompter.count(), 1);
        QVERIFY2(prompter.texts(FakePrompter::Warning).value(0).contains(told),
                 qPrintable(prompter.texts(FakePrompter::Warning).value(0)));

        TdmGate reread(prompter, shell);
        reread.LoadGateRecords(gateFile());
        reread.cdsGate.SetIndexName(QStringLiteral("iGate ID"));
        QStringList got;
        for (reread.cdsGate.First(); !reread.cdsGate.Eof(); reread.cdsGate.Next())
            got << reread.cdsGate.FieldByName(QStringLiteral("Gate ID")).AsString() + u' '
                       + reread.cdsGate.FieldByName(QStringLiteral("Mundane Name")).AsString();
        QCOMPARE(got, names);
        // This module now holds what the file holds; the next save needs no reading again.
        prompter.clear();
        gate.UpdateGateRecord(QStringLiteral("CAR1"), QStringLiteral("note"));
        QCOMPARE(prompter.count(), 0);
        QVERIFY(!gate.LastSaveReadFileAgain());
    }

    void aRecordPostedWithoutAnIdentifierGetsAnUnusedOne_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("with every record visible") << "";
        QTest::newRow("with the editor's filter hiding records") << "Person 0";
    }

    void aRecordPostedWithoutAnIdentifierGetsAnUnusedOne()
    {
        QFETCH(QString, filter);
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        appendRecords(gate, 3);
        QVERIFY(gate.FindGateRecord(QStringLiteral("A002")));
        gate.cdsGate.Delete();
        gate.SetTableFilter(filter, false, gate.cdsGate);
        // As the records editor inserts: the before-post rule fills the identifier.
        gate.cdsGate.Append();
        gate.cdsGate.FieldByName(QStringLiteral("Mundane Name")).SetAsString(QStringLiteral("Person 0 again"));
        gate.cdsGate.Post();
        const QString id = gate.cdsGate.FieldByName(QStringLiteral("Gate ID")).AsString();
        QVERIFY2(id != QLatin1String("A001") && id != QLatin1String("A003"), qPrintable(id));
        QVERIFY(id.startsWith(u'A'));
    }

    void findAndUpdateAGateRecord()
    {
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        appendRecords(gate, 3);
        QVERIFY(!gate.FindGateRecord(QStringLiteral("a002"))); // case counts
        QVERIFY(gate.cdsGate.Eof());
        QVERIFY(gate.FindGateRecord(QStringLiteral("A002")));
        gate.UpdateGateRecord(QStringLiteral("XYZ987"), QStringLiteral("Left early"));

        TdmGate reread(prompter, shell);
        reread.LoadGateRecords(gateFile());
        QVERIFY(reread.FindGateRecord(QStringLiteral("A002")));
        QCOMPARE(reread.cdsGate.FieldByName("Numberplate").AsString(), QStringLiteral("XYZ987"));
        QCOMPARE(reread.cdsGate.FieldByName("GateNotes").AsString(), QStringLiteral("Left early"));
        QCOMPARE(reread.cdsGate.FieldByName("Mundane Name").AsString(), QStringLiteral("Person 1"));
    }

    void anUnreadableGateFileIsReportedOnceAndNeverOverwritten()
    {
        const QByteArray garbage("this is not a table file at all");
        {
            QFile f(gateFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        QCOMPARE(prompter.count(), 1);
        QVERIFY(prompter.messages.front().text.startsWith(QStringLiteral("Unable to load the contents of: \r\n")));
        QVERIFY(!gate.cdsGate.Active());
        QVERIFY(!gate.GateRecordsUsable());

        QVERIFY_THROWS_EXCEPTION(TollwardError, gate.AppendGateRecord(gateLine("05/03/2025 09:15", "B1", "Ann")));
        QVERIFY_THROWS_EXCEPTION(TollwardError, gate.SaveGateRecords(gateFile()));
        QCOMPARE(ReadFileBytes(gateFile()), garbage);
        QCOMPARE(prompter.count(), 1);
    }

    void aRecordThatCouldNotBeWrittenIsNotKept()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("event/Tollward.dat"));
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("event"))));
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(file);
        gate.AppendGateRecord(
            gateLine(QStringLiteral("05/03/2025 09:15"), QStringLiteral("B1"), QStringLiteral("Ann")));
        QVERIFY(QDir(folder.filePath(QStringLiteral("event"))).removeRecursively()); // the disk went away

        QVERIFY_THROWS_EXCEPTION(TollwardError, gate.AppendGateRecord(gateLine("05/03/2025 09:20", "B2", "Bob")));
        QCOMPARE(gate.cdsGate.RecordCount(), 1);
        QCOMPARE(gate.NextGateID(), QStringLiteral("A002"));

        // Once the disk is back, the next record takes that identifier and only the two
        // records reported as stored are in the file.
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("event"))));
        QCOMPARE(gate.AppendGateRecord(gateLine("05/03/2025 09:25", "B3", "Cat")), QStringLiteral("A002"));
        TdmGate reread(prompter, shell);
        reread.LoadGateRecords(file);
        QCOMPARE(reread.cdsGate.RecordCount(), 2);
        QVERIFY(!reread.FindGateRecord(QStringLiteral("A003")));
        QVERIFY(reread.FindGateRecord(QStringLiteral("A002")));
        QCOMPARE(reread.cdsGate.FieldByName("Mundane Name").AsString(), QStringLiteral("Cat"));
    }

    void aFullDiskIsReportedWithItsReasonAndKeepsEveryEarlierRecord()
    {
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        appendRecords(gate, 3);
        const QByteArray before = ReadFileBytes(gateFile());
        {
            // Room for less than the file already holds: the next save cannot be written.
            FileSizeLimit full(rlim_t(before.size() / 2));
            QVERIFY(full.active());
            try {
                gate.AppendGateRecord(gateLine("05/03/2025 10:00", "B9", "Dee"));
                QFAIL("the save was reported as done");
            } catch (const TollwardWriteError &e) {
                QCOMPARE(e.reason(), QStringLiteral("File too large"));
                QVERIFY2(e.message().contains(gateFile()), qPrintable(e.message()));
            }
        }
        QCOMPARE(ReadFileBytes(gateFile()), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("Tollward.dat"),
                              QStringLiteral("Tollward.ids")})); // no temporary file left behind
        TdmGate reread(prompter, shell);
        reread.LoadGateRecords(gateFile());
        QCOMPARE(reread.cdsGate.RecordCount(), 3);
        QCOMPARE(gate.cdsGate.RecordCount(), 3);
        // With room again the next sign-in is stored. The failed one's identifier was noted as given
        // before its write failed, so it is passed over: skipped, never given twice.
        QCOMPARE(gate.AppendGateRecord(gateLine("05/03/2025 10:05", "B9", "Dee")), QStringLiteral("A005"));
    }

    void aDiskThatFailsDuringASaveIsReportedWithTheSystemsReason_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a disk that fills up") << "full"
                                              << "No space left on device";
        QTest::newRow("a folder that turns read-only") << "read-only"
                                                       << "Read-only file system";
    }

    void aDiskThatFailsDuringASaveIsReportedWithTheSystemsReason()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        QTemporaryDir mountPoint;
        const QByteArray point = QFile::encodeName(mountPoint.path());
        if (::mount("tmpfs", point.constData(), "tmpfs", 0, "size=256k") != 0)
            QSKIP("no small file system can be mounted here");
        struct Unmount {
            QByteArray point;
            ~Unmount() { ::umount2(point.constData(), MNT_DETACH); }
        } unmount{point};
        const QString file = mountPoint.filePath(QStringLiteral("Tollward.dat"));
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(file);
        for (int i = 0; i < 3; ++i)
            gate.AppendGateRecord(
                gateLine("05/03/2025 09:15", QStringLiteral("B%1").arg(i), QStringLiteral("P%1").arg(i)));
        const QByteArray before = ReadFileBytes(file);
        if (how == u"full") {
            QFile filler(mountPoint.filePath(QStringLiteral("filler")));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size()) {
            }
        } else {
            QCOMPARE(::mount("tmpfs", point.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=256k"), 0);
        }
        try {
            gate.AppendGateRecord(gateLine("05/03/2025 10:00", "B9", "Dee"));
            QFAIL("the save was reported as done");
        } catch (const TollwardWriteError &e) {
            QCOMPARE(e.reason(), reason);
        }
        QCOMPARE(gate.cdsGate.RecordCount(), 3);
        QCOMPARE(ReadFileBytes(file), before);
        TdmGate reread(prompter, shell);
        reread.LoadGateRecords(file);
        QCOMPARE(reread.cdsGate.RecordCount(), 3);
    }

    void exportValuesStayInTheirColumnsAndNeverRunAsFormulas_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("exported"); // as the spreadsheet reads the value back
        QTest::newRow("a double quote is doubled") << "GateNotes"
                                                   << "tent \"4\""
                                                   << "tent \"4\"";
        QTest::newRow("an equals sign gets an apostrophe") << "Mundane Name"
                                                           << "=HYPERLINK(1)"
                                                           << "'=HYPERLINK(1)";
        QTest::newRow("a plus sign gets an apostrophe") << "MRV Name"
                                                        << "+61 400"
                                                        << "'+61 400";
        QTest::newRow("an at sign gets an apostrophe") << "Email"
                                                       << "@SUM(A1)"
                                                       << "'@SUM(A1)";
        QTest::newRow("a minus before a letter gets an apostrophe") << "GateNotes"
                                                                    << "-cmd"
                                                                    << "'-cmd";
        QTest::newRow("a sum after a minus gets an apostrophe") << "GateNotes"
                                                                << "-2+3"
                                                                << "'-2+3";
        QTest::newRow("a refund stays a number") << "PaidRefunded"
                                                 << "-15.00"
                                                 << "-15.00";
        QTest::newRow("a large refund stays a number") << "PaidRefunded"
                                                       << "-1,234.50"
                                                       << "-1,234.50";
        QTest::newRow("a sign inside a value changes nothing") << "Mundane Name"
                                                               << "Ann=Bob"
                                                               << "Ann=Bob";
    }

    void exportValuesStayInTheirColumnsAndNeverRunAsFormulas()
    {
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QString, exported);
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        appendRecords(gate, 1);
        gate.cdsGate.First();
        gate.cdsGate.Edit();
        gate.cdsGate.FieldByName(field).SetAsString(stored);
        gate.cdsGate.Post();
        const QString out = dir.filePath(QStringLiteral("guarded.csv"));
        gate.ExportGateRecords(out);
        const QStringList lines = ReadTextFileLines(out);
        QCOMPARE(lines.size(), 3);
        const QStringList labels = SplitCommaText(lines[1]);
        const QStringList values = SplitCommaText(lines[2]);
        QCOMPARE(values.size(), labels.size());
        const int column = gate.cdsGate.FieldByName(field).Index();
        QCOMPARE(values[column], exported);
        QCOMPARE(values.last(), field == u"GateNotes" ? exported : QString()); // the last column is still the notes
        QCOMPARE(values[0], QStringLiteral("A001"));
    }

    void exportListsRecordsInIdentifierOrder()
    {
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        appendRecords(gate, 2);
        gate.cdsGate.SetIndexName(QStringLiteral("iMundane NameDescending"));
        const QString out = dir.filePath(QStringLiteral("export.csv"));
        gate.ExportGateRecords(out);
        const QStringList lines = ReadTextFileLines(out);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("A copy of this data should go to the steward and Reeve (all groups) and "
                                          "ALSO your Constable (Australian groups)."));
        QCOMPARE(lines[1], QStringLiteral("\"Gate ID\",\"Date\",\"Booking#\",\"Legal Name\",\"MRV Name\",\"Email\","
                                          "\"Member #\",\"Member Status\",\"EVM Fee\",\"Booking Type\",\"Age "
                                          "Category\",\"Paid/Refunded\",\"How Paid\",\"How IDed\",\"Car Reg\",\"Gate "
                                          "Person\",\"Gate Notes\""));
        QVERIFY(lines[2].startsWith(QStringLiteral("\"A001\",\"05/03/2025 09:15\",\"B0\",\"Person 0\"")));
        QVERIFY(lines[3].startsWith(QStringLiteral("\"A002\",")));
        QCOMPARE(gate.cdsGate.IndexName(), QStringLiteral("iMundane NameDescending"));
    }

    void exportLeavesOutFilteredRecords_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("a name part keeps that person") << "son 1" << QStringList{"A002"};
        QTest::newRow("a car registration finds its record") << "xyz9" << QStringList{"A003"};
        QTest::newRow("a booking number finds its record") << "B0" << QStringList{"A001"};
        QTest::newRow("an empty filter exports all") << "" << QStringList{"A001", "A002", "A003"};
    }

    void exportLeavesOutFilteredRecords()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, ids);
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        appendRecords(gate, 2);
        gate.AppendGateRecord(gateLine("05/03/2025 10:00", "B7", "Carla", "", "", "XYZ987"));
        gate.SetTableFilter(filter, false, gate.cdsGate);
        const QString out = dir.filePath(QStringLiteral("filtered.csv"));
        gate.ExportGateRecords(out);
        QStringList got;
        const QStringList lines = ReadTextFileLines(out);
        for (qsizetype i = 2; i < lines.size(); ++i)
            got << SplitCommaText(lines[i]).value(0);
        QCOMPARE(got, ids);
    }

    void dayTotals_data()
    {
        QTest::addColumn<QStringList>("records"); // date|paid|how
        QTest::addColumn<QDate>("day");
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("eftpos");
        const QStringList mixed = {"05/03/2025 09:15|25.00|Cash", "05/03/2025 10:00|10.00|EFTPOS 1234",
                                   "05/03/2025 11:00|-5.00|cash", "05/03/2025 12:00|30.00|Internet",
                                   "06/03/2025 09:00|100.00|Cash"};
        QTest::newRow("refunds reduce the totals and other methods count in neither")
            << mixed << QDate(2025, 3, 5) << 20.0 << 10.0;
        QTest::newRow("only the records of the day count") << mixed << QDate(2025, 3, 6) << 100.0 << 0.0;
        QTest::newRow("the date is read day first: 03/05 is the third of May")
            << QStringList{"03/05/2025 09:00|7.50|Cash"} << QDate(2025, 5, 3) << 7.5 << 0.0;
        QTest::newRow("thousands separators are read as the program writes them")
            << QStringList{"05/03/2025 09:15|1,235.00|Cash", "05/03/2025 09:20|2,000.50|eft"} << QDate(2025, 3, 5)
            << 1235.0 << 2000.5;
        QTest::newRow("an amount that is not a number counts 0")
            << QStringList{"05/03/2025 09:15|n/a|Cash", "05/03/2025 09:16||EFTPOS"} << QDate(2025, 3, 5) << 0.0 << 0.0;
        QTest::newRow("exponents, inf and separators out of place are not amounts")
            << QStringList{"05/03/2025 09:15|1e3|Cash", "05/03/2025 09:16|inf|EFTPOS", "05/03/2025 09:17|1,2,3|Cash",
                           "05/03/2025 09:18|5.00|Cash"}
            << QDate(2025, 3, 5) << 5.0 << 0.0;
    }

    void dayTotals()
    {
        QFETCH(QStringList, records);
        QFETCH(QDate, day);
        QFETCH(double, cash);
        QFETCH(double, eftpos);
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        int n = 0;
        for (const QString &r : records) {
            const QStringList p = r.split(u'|');
            gate.AppendGateRecord(gateLine(p[0], QStringLiteral("B%1").arg(++n), "Someone", p[1], p[2]));
        }
        double gotCash = -1, gotEftpos = -1;
        gate.DayTotals(DateTimeFromQDate(day), gotCash, gotEftpos);
        QCOMPARE(gotCash, cash);
        QCOMPARE(gotEftpos, eftpos);
        QCOMPARE(gate.cdsGate.RecNo(), 1);
    }

    void dayTotalsStopAtADateThatIsNotADate()
    {
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        gate.AppendGateRecord(gateLine("05/03/2025 09:15", "B1", "Ann", "5", "Cash"));
        gate.AppendGateRecord(gateLine("yesterday", "B2", "Bob", "5", "Cash"));
        double cash = 0, eftpos = 0;
        QVERIFY_THROWS_EXCEPTION(TollwardError, gate.DayTotals(EncodeDate(2025, 3, 5), cash, eftpos));
    }
};

QTEST_GUILESS_MAIN(TestGate)
#include "tst_gate.moc"
