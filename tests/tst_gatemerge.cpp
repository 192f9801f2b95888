// Combining the gate records files of several gate computers: each record once with its
// Gate ID, in Date order, copies kept once, clashes refused, bookings signed in at more
// than one computer reported.
#include "FakePrompter.h"
#include "FakeShell.h"
#include "TestFiles.h"
#include "gate/GateMerge.h"
#include "gate/dmTollward.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A record written as "Gate ID|Date|Booking ID|Mundane Name[|PaidRefunded|HowPaid]".
void addRecord(TdmGate &gate, const QString &record)
{
    static const char *const fields[] = {"Gate ID", "Date", "Booking ID", "Mundane Name", "PaidRefunded", "HowPaid"};
    const QStringList values = record.split(u'|');
    gate.cdsGate.Append();
    for (int k = 0; k < values.size(); ++k)
        gate.cdsGate.FieldByName(QLatin1StringView(fields[k])).SetAsString(values[k]);
    gate.cdsGate.Post();
}

QStringList column(TClientDataSet &table, const QString &field)
{
    QStringList values;
    for (table.First(); !table.Eof(); table.Next())
        values << table.FieldByName(field).AsString();
    return values;
}

} // namespace

class TestGateMerge : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    FakePrompter prompter;
    FakeShell shell;

    // Writes one gate records file per entry; records separated by ";". Returns the names.
    QStringList writeFiles(const QStringList &files)
    {
        QStringList names;
        for (int i = 0; i < files.size(); ++i) {
            const QString name = dir.filePath(QStringLiteral("gate%1.dat").arg(i));
            QFile::remove(name);
            TdmGate gate(prompter, shell);
            gate.LoadGateRecords(name);
            for (const QString &record : files[i].split(u';', Qt::SkipEmptyParts))
                addRecord(gate, record);
            gate.SaveGateRecords(name);
            names << name;
        }
        return names;
    }

private slots:
    void init() { QVERIFY(dir.isValid()); }

    void mergeRule_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("gateIds"); // the merged table's Gate IDs in stored order
        QTest::addColumn<QStringList>("copies");  // per file: "file<from: ids"
        QTest::addColumn<QStringList>("clashes"); // Gate IDs
        QTest::addColumn<QStringList>("shared");  // Booking IDs reported as signed in at two computers

        const QString a = QStringLiteral("A001|05/03/2025 09:15|B1|Ann;A002|05/03/2025 11:00|B2|Bob");
        const QString b = QStringLiteral("B001|05/03/2025 10:00|B3|Cy;B002|06/03/2025 08:00|B4|Di");
        QTest::newRow("two computers' records interleave in date order")
            << QStringList{a, b} << QStringList{"A001", "B001", "A002", "B002"} << QStringList{} << QStringList{}
            << QStringList{};
        QTest::newRow("dates compare as dates, not as day-first text")
            << QStringList{QStringLiteral("A001|01/04/2025 09:00|B1|Ann"),
                           QStringLiteral("B001|05/03/2025 09:00|B2|Bob")}
            << QStringList{"B001", "A001"} << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("records of the same minute keep the order of the files given")
            << QStringList{QStringLiteral("B001|05/03/2025 09:00|B1|Ann"),
                           QStringLiteral("A001|05/03/2025 09:00|B2|Bob")}
            << QStringList{"B001", "A001"} << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("the same file given twice keeps each record once")
            << QStringList{a, a} << QStringList{"A001", "A002"} << QStringList{"1<0: A001 A002"} << QStringList{}
            << QStringList{};
        QTest::newRow("a copied file that went on keeps its new record")
            << QStringList{a, a + QStringLiteral(";A003|05/03/2025 12:00|B5|Ed")} << QStringList{"A001", "A002", "A003"}
            << QStringList{"1<0: A001 A002"} << QStringList{} << QStringList{};
        QTest::newRow("two different records with one Gate ID clash and both stay")
            << QStringList{a, QStringLiteral("A001|05/03/2025 09:20|B9|Zed")} << QStringList{"A001", "A001", "A002"}
            << QStringList{} << QStringList{"A001"} << QStringList{};
        QTest::newRow("a copy that differs in one value is a clash, not a copy")
            << QStringList{a, QStringLiteral("A001|05/03/2025 09:15|B1|Ann|5.00|Cash")}
            << QStringList{"A001", "A001", "A002"} << QStringList{} << QStringList{"A001"} << QStringList{};
        QTest::newRow("one file's own records sharing a Gate ID are no clash")
            << QStringList{QStringLiteral("A001|05/03/2025 09:15|B1|Ann;A001|05/03/2025 09:30|B2|Bob"), b}
            << QStringList{"A001", "A001", "B001", "B002"} << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("a record without a readable date goes last")
            << QStringList{QStringLiteral("A001||B1|Ann;A002|05/03/2025 11:00|B2|Bob"), b}
            << QStringList{"B001", "A002", "B002", "A001"} << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("a booking signed in at two computers is reported")
            << QStringList{a, QStringLiteral("B001|05/03/2025 10:00|B2|Bob")} << QStringList{"A001", "B001", "A002"}
            << QStringList{} << QStringList{} << QStringList{"B2"};
        QTest::newRow("walk-ups of two computers with the same number are not")
            << QStringList{QStringLiteral("A001|05/03/2025 09:15|Casual123|Ann"),
                           QStringLiteral("B001|05/03/2025 10:00|Casual123|Bob")}
            << QStringList{"A001", "B001"} << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("a booking twice at one computer is not")
            << QStringList{QStringLiteral("A001|05/03/2025 09:15|B1|Ann;A002|05/03/2025 09:30|B1|Ann")}
            << QStringList{"A001", "A002"} << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("a merged file merged again still tells its computers apart")
            << QStringList{QStringLiteral("A001|05/03/2025 09:15|B1|Ann;B001|05/03/2025 09:30|B1|Ann"),
                           QStringLiteral("C001|05/03/2025 09:45|B7|Cy")}
            << QStringList{"A001", "B001", "C001"} << QStringList{} << QStringList{} << QStringList{"B1"};
    }

    void mergeRule()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, gateIds);
        QFETCH(QStringList, copies);
        QFETCH(QStringList, clashes);
        QFETCH(QStringList, shared);

        const QStringList names = writeFiles(files);
        TdmGate merged(prompter, shell);
        const GateMergeReport report = MergeGateRecordFiles(names, merged);

        QCOMPARE(column(merged.cdsGate, QStringLiteral("Gate ID")), gateIds);
        QCOMPARE(report.recordCount, int(gateIds.size()));
        QStringList copiesSeen;
        for (size_t f = 0; f < report.files.size(); ++f) {
            QCOMPARE(report.files[f].records, int(files[qsizetype(f)].split(u';', Qt::SkipEmptyParts).size()));
            for (const auto &[from, ids] : report.files[f].copies)
                copiesSeen << QStringLiteral("%1<%2: %3").arg(f).arg(names.indexOf(from)).arg(ids.join(u' '));
        }
        QCOMPARE(copiesSeen, copies);
        QStringList clashesSeen;
        for (const auto &clash : report.clashes) {
            QCOMPARE(clash.second.gateId, clash.first.gateId);
            QVERIFY(clash.first.file != clash.second.file);
            clashesSeen << clash.first.gateId;
        }
        QCOMPARE(clashesSeen, clashes);
        QCOMPARE(report.CanBeWritten(), clashes.isEmpty());
        QStringList sharedSeen;
        for (const auto &booking : report.sharedBookings)
            sharedSeen << booking.bookingId;
        QCOMPARE(sharedSeen, shared);
    }

    void theReportInWords()
    {
        const QStringList names = writeFiles(
            {QStringLiteral("A001|05/03/2025 09:15|B1|Ann;A002|05/03/2025 11:00|B2|Bob"),
             QStringLiteral("B001|05/03/2025 10:00|B2|Bob;B002||B3|Cy"),
             QStringLiteral("A001|05/03/2025 09:15|B1|Ann;A002|05/03/2025 11:00|B2|Bob;A003|05/03/2025 12:00|B4|Di"),
             QStringLiteral("A002|05/03/2025 11:00|B2|Bob")});
        TdmGate merged(prompter, shell);
        const GateMergeReport report = MergeGateRecordFiles(names, merged);
        const QString q = QStringLiteral("\"");
        QCOMPARE(
            report.Lines(),
            QStringList({q + names[0] + q + ": 2 gate records", q + names[1] + q + ": 2 gate records",
                         q + names[2] + q + ": 3 gate records",
                         "  2 of them also in " + q + names[0] + q + ", each counting once: A001, A002",
                         q + names[3] + q + ": 1 gate record",
                         "  all of them also in " + q + names[0] + q + ": each counts once", "Combined: 5 gate records",
                         "No readable date, put last: B002 (Cy, " + q + names[1] + q + ")",
                         "Signed in at more than one computer: 1 booking",
                         "  Booking B2: B001 at 05/03/2025 10:00 (Bob, " + q + names[1] + q
                             + "); A002 at 05/03/2025 11:00 (Bob, " + q + names[0] + q + ")"}));
    }

    void aClashIsWrittenNowhere()
    {
        const QStringList names = writeFiles(
            {QStringLiteral("A001|05/03/2025 09:15|B1|Ann"), QStringLiteral("A001|05/03/2025 09:20|B9|Zed")});
        TdmGate merged(prompter, shell);
        const GateMergeReport report = MergeGateRecordFiles(names, merged);
        const QString out = dir.filePath(QStringLiteral("out.dat"));
        QFile::remove(out);
        try {
            SaveMergedGateRecords(report, merged, out);
            QFAIL("a clash was written");
        } catch (const TollwardError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Gate ID A001 is held by two different records, at "
                                                           "05/03/2025 09:15 (Ann, \"")),
                     qPrintable(e.message()));
            QVERIFY(e.message().endsWith(QStringLiteral("nothing was written: two gate computers seem to have "
                                                        "used the same Unique Sign-in ID prefix.")));
        }
        QVERIFY(!QFile::exists(out));
    }

    void theWrittenFileIsAGateRecordsFile()
    {
        const QStringList names = writeFiles(
            {QStringLiteral("A001|05/03/2025 09:15|B1|Ann|25.00|Cash;A002|05/03/2025 11:00|B2|Bob|10|EFTPOS"),
             QStringLiteral("B001|05/03/2025 10:00|B3|Cy|-5|cash")});
        TdmGate merged(prompter, shell);
        const GateMergeReport report = MergeGateRecordFiles(names, merged);
        QVERIFY(merged.GateFileName().isEmpty());
        const QString out = dir.filePath(QStringLiteral("combined.dat"));
        SaveMergedGateRecords(report, merged, out);

        TdmGate reread(prompter, shell);
        reread.LoadGateRecords(out);
        QVERIFY(reread.GateRecordsUsable());
        QCOMPARE(column(reread.cdsGate, QStringLiteral("Gate ID")), QStringList({"A001", "B001", "A002"}));
        QCOMPARE(column(reread.cdsGate, QStringLiteral("HowPaid")), QStringList({"Cash", "cash", "EFTPOS"}));
        double cash = 0, eftpos = 0;
        reread.DayTotals(45721, cash, eftpos); // 05/03/2025
        QCOMPARE(cash, 20.0);
        QCOMPARE(eftpos, 10.0);
        // The next sign-in on a computer that takes the combined file gets an unused Gate ID.
        reread.UniquePrefix = QStringLiteral("B");
        QCOMPARE(reread.NextGateID(), QStringLiteral("B002"));
        QCOMPARE(prompter.count(), 0);
    }

    void aFileThatCannotBeReadCombinesNothing_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no such file
        QTest::addColumn<QString>("message");
        QTest::newRow("a missing file") << QByteArray() << "The file \"%1\" does not exist.";
        QTest::newRow("a damaged file") << QByteArray("garbage")
                                        << "The gate records could not be read from \"%1\". Nothing was combined.";
    }

    void aFileThatCannotBeReadCombinesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QStringList names = writeFiles({QStringLiteral("A001|05/03/2025 09:15|B1|Ann")});
        const QString bad = dir.filePath(QStringLiteral("bad.dat"));
        QFile::remove(bad);
        if (!content.isEmpty())
            WriteFileAtomically(bad, content);

        TdmGate merged(prompter, shell);
        merged.LoadGateRecords(dir.filePath(QStringLiteral("none.dat")));
        addRecord(merged, QStringLiteral("X001|05/03/2025 09:15|B1|Kept"));
        try {
            MergeGateRecordFiles({names[0], bad}, merged);
            QFAIL("no error");
        } catch (const TollwardError &e) {
            QCOMPARE(e.message(), message.arg(bad));
        }
        QCOMPARE(column(merged.cdsGate, QStringLiteral("Gate ID")), QStringList({"X001"}));
        QCOMPARE(prompter.count(), 0);
    }

    void aTableFileOfAnotherKindIsNoGateRecordsFile()
    {
        TClientDataSet other;
        other.FieldDefs().Add(QStringLiteral("Member Number"), TFieldType::ftInteger);
        other.FieldDefs().Add(QStringLiteral("Last Name"), TFieldType::ftString, 35);
        other.CreateDataSet();
        other.Append();
        other.FieldByName(QStringLiteral("Last Name")).SetAsString(QStringLiteral("Smith"));
        other.Post();
        const QString members = dir.filePath(QStringLiteral("MembersTollward.dat"));
        SaveTableFile(other, members);
        const QByteArray before = ReadFileBytes(members);
        TdmGate merged(prompter, shell);
        QVERIFY_THROWS_EXCEPTION(TollwardError, MergeGateRecordFiles({members}, merged));
        QCOMPARE(ReadFileBytes(members), before);
    }
};

QTEST_GUILESS_MAIN(TestGateMerge)
#include "tst_gatemerge.moc"
