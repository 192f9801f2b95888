// Combining the gate records of several gate computers: date order, Gate ID clashes,
// the report of bookings signed in at more than one computer, unreadable files.
#include "FakePrompter.h"
#include "FakeShell.h"
#include "gate/GateMerge.h"
#include "gate/dmTollward.h"
#include "platform/TollwardError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records written "date|booking|name".
QString line(const QString &record)
{
    const QStringList p = record.split(u'|');
    QStringList values = { p[0], p[1], p[2], "", "", "", "", "", "", "", "", "", "", "", "JB", "" };
    for (QString &v : values)
        v = u'"' + v + u'"';
    return values.join(u',');
}

} // namespace

class TestGateMerge : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    FakePrompter prompter;
    FakeShell shell;

    // A gate computer's file: prefix and its sign-ins.
    QString computer(const QString &name, const QString &prefix, const QStringList &records)
    {
        const QString file = dir.filePath(name);
        QFile::remove(file);
        TdmGate gate(prompter, shell);
        gate.UniquePrefix = prefix;
        gate.LoadGateRecords(file);
        for (const QString &r : records)
            gate.AppendGateRecord(line(r));
        gate.SaveGateRecords(file); // a computer without sign-ins has its file too
        return file;
    }

    static QStringList idsOf(const GateMergeResult &merged)
    {
        QStringList ids;
        for (const QStringList &r : merged.Records)
            ids << r[0];
        return ids;
    }

private slots:
    void merge_data()
    {
        QTest::addColumn<QStringList>("a");
        QTest::addColumn<QStringList>("b");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("report");
        QTest::newRow("in date order, not in the order of the date text")
            << QStringList { "05/03/2025 09:15|B1|Ann", "01/04/2025 08:00|B2|Bob" }
            << QStringList { "05/03/2025 09:10|B3|Cy", "06/03/2025 12:00|B4|Di" }
            << QStringList { "B001", "A001", "B002", "A002" } << QStringList {};
        QTest::newRow("the same moment keeps the order of the files")
            << QStringList { "05/03/2025 09:15|B1|Ann" } << QStringList { "05/03/2025 09:15|B3|Cy" }
            << QStringList { "A001", "B001" } << QStringList {};
        QTest::newRow("a booking signed in at both computers is reported")
            << QStringList { "05/03/2025 09:15|B12|Ann Smith", "05/03/2025 09:20|B1|Bob" }
            << QStringList { "05/03/2025 09:40|B12|Ann Smith" } << QStringList { "A001", "A002", "B001" }
            << QStringList {
                   "Booking B12: A001 Ann Smith 05/03/2025 09:15, B001 Ann Smith 05/03/2025 09:40"
               };
        QTest::newRow("walk-ups and records without a booking aside")
            << QStringList { "05/03/2025 09:15|Casual123|Ann", "05/03/2025 09:16||Bob" }
            << QStringList { "05/03/2025 09:17|Casual123|Cy", "05/03/2025 09:18||Di" }
            << QStringList { "A001", "A002", "B001", "B002" } << QStringList {};
        QTest::newRow("twice at one computer is not at more than one")
            << QStringList { "05/03/2025 09:15|B12|Ann", "05/03/2025 09:16|B12|Ann" } << QStringList {}
            << QStringList { "A001", "A002" } << QStringList {};
        QTest::newRow("a date that cannot be read goes last")
            << QStringList { "someday|B1|Ann", "05/03/2025 09:15|B2|Bob" }
            << QStringList { "04/03/2025 09:00|B3|Cy" } << QStringList { "B001", "A002", "A001" }
            << QStringList {};
    }

    void merge()
    {
        QFETCH(QStringList, a);
        QFETCH(QStringList, b);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, report);
        const QString fileA = computer("a.dat", "A", a);
        const QString fileB = computer("b.dat", "B", b);
        const GateMergeResult merged = MergeGateRecordFiles({ fileA, fileB });
        QCOMPARE(idsOf(merged), ids);
        QCOMPARE(merged.Report, report);
        QCOMPARE(merged.FileCount, 2);
        QCOMPARE(merged.Records.front().size(), 17);
    }

    void aFileNamedTwiceCountsOnce()
    {
        const QString fileA = computer("a.dat", "A", { "05/03/2025 09:15|B1|Ann" });
        const GateMergeResult merged = MergeGateRecordFiles({ fileA, dir.path() + "/./a.dat" });
        QCOMPARE(idsOf(merged), QStringList { "A001" });
        QCOMPARE(merged.FileCount, 1);
    }

    void clashingGateIdsAreNamedAndNothingIsCombined()
    {
        const QString fileA
            = computer("a.dat", "A", { "05/03/2025 09:15|B1|Ann", "05/03/2025 09:16|B2|Bob" });
        const QString fileB = computer("b.dat", "A", { "05/03/2025 09:17|B3|Cy", "05/03/2025 09:18|B4|Di" });
        const QString fileC = computer("c.dat", "C", { "05/03/2025 09:19|B5|Ed" });
        try {
            MergeGateRecordFiles({ fileA, fileC, fileB });
            QFAIL("two computers with one prefix were combined");
        } catch (const TollwardError &e) {
            QVERIFY2(
                e.message().contains("A001 is in " + fileA + " and in " + fileB), qPrintable(e.message()));
            QVERIFY2(
                e.message().contains("A002 is in " + fileA + " and in " + fileB), qPrintable(e.message()));
            QVERIFY(!e.message().contains("C001"));
            QVERIFY(e.message().endsWith("Nothing was combined."));
        }
    }

    void filesThatCannotBeReadAreNamed()
    {
        const QString fileA = computer("a.dat", "A", { "05/03/2025 09:15|B1|Ann" });
        const QString bad = dir.filePath("bad.dat");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a gate records file");
        f.close();
        QVERIFY_THROWS_EXCEPTION(TollwardError, MergeGateRecordFiles({ fileA, bad }));
        QVERIFY_THROWS_EXCEPTION(TollwardError, MergeGateRecordFiles({ fileA, dir.filePath("missing.dat") }));
        try {
            MergeGateRecordFiles({ bad });
        } catch (const TollwardError &e) {
            QVERIFY(e.message().contains(bad));
        }
    }

    void mergedRecordsLoadIntoAGateModule()
    {
        const QString fileA = computer("a.dat", "A", { "05/03/2025 09:15|B1|Ann" });
        const QString fileB = computer("b.dat", "B", { "05/03/2025 09:10|B3|Cy" });
        TdmGate merged(prompter, shell);
        LoadMergedGateRecords(merged, MergeGateRecordFiles({ fileA, fileB }).Records);
        QCOMPARE(merged.cdsGate.RecordCount(), 2);
        QCOMPARE(merged.cdsGate.FieldByName("Gate ID").AsString(), QStringLiteral("B001"));
        QCOMPARE(merged.cdsGate.FieldByName("GatePerson").AsString(), QStringLiteral("JB"));
        QCOMPARE(merged.GateFileName(), QString());
    }
};

QTEST_GUILESS_MAIN(TestGateMerge)
#include "tst_gatemerge.moc"
