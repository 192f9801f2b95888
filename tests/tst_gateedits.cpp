// The records editor's rules: the change list between the gate records before and after,
// the edit log's lines and file, the session that saves and logs, the export name and the
// day totals' day and message, and the gate module's part in editing (identifiers of
// inserted records, totals over records a filter hides).
#include "FakePrompter.h"
#include "FakeShell.h"
#include "TestFiles.h"
#include "gate/GateEditor.h"
#include "gate/GateEdits.h"
#include "gate/dmTollward.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

Q_DECLARE_METATYPE(GateRecordsSnapshot)
Q_DECLARE_METATYPE(QList<GateEdit>)

namespace {

const QStringList labels = {"Gate ID", "Date", "Legal Name", "Paid/Refunded"};

// Records written "A001|05/03/2025 09:15|Ann|25.00".
GateRecordsSnapshot snapshot(const QStringList &records)
{
    GateRecordsSnapshot s;
    s.Labels = labels;
    for (const QString &r : records)
        s.Records.append(r.split(u'|'));
    return s;
}

GateEdit changed(const QString &id, const QString &field, const QString &from, const QString &to)
{
    return {GateEdit::Kind::Changed, id, field, from, to};
}

GateEdit deleted(const QString &id, const QString &record)
{
    return {GateEdit::Kind::Deleted, id, QStringLiteral("Record deleted"), GateRecordText(record.split(u'|')), {}};
}

GateEdit inserted(const QString &id, const QString &record)
{
    return {GateEdit::Kind::Inserted, id, QStringLiteral("Record inserted"), {}, GateRecordText(record.split(u'|'))};
}

QString gateLine(const QString &date, const QString &name, const QString &paid = {}, const QString &how = {})
{
    QStringList values = {date, "B1", name, "", "", "", "", "", "", "", paid, how, "", "", "JB", ""};
    for (QString &v : values)
        v = u'"' + v + u'"';
    return values.join(u',');
}

} // namespace

class TestGateEdits : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    FakePrompter prompter;
    FakeShell shell;

    QString gateFile() const { return dir.filePath(QStringLiteral("Tollward.dat")); }
    QString logFile() const { return dir.filePath(QStringLiteral("TollwardEdits.csv")); }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        QFile::remove(gateFile());
        QFile::remove(TdmGate::GateIDMarkFileName(gateFile()));
        QFile::remove(logFile());
        prompter.clear();
    }

    void editList_data()
    {
        QTest::addColumn<GateRecordsSnapshot>("before");
        QTest::addColumn<GateRecordsSnapshot>("after");
        QTest::addColumn<QList<GateEdit>>("edits");
        const QString ann = "A001|05/03/2025 09:15|Ann|25.00";
        const QString bob = "A002|05/03/2025 09:20|Bob|";
        const QString cy = "A003|05/03/2025 09:30|Cy|10.00";
        QTest::newRow("nothing changed") << snapshot({ann, bob}) << snapshot({ann, bob}) << QList<GateEdit>{};
        QTest::newRow("the same records in another order are no change")
            << snapshot({ann, bob, cy}) << snapshot({cy, ann, bob}) << QList<GateEdit>{};
        QTest::newRow("one value changed") << snapshot({ann, bob}) << snapshot({ann, "A002|05/03/2025 09:20|Robert|"})
                                           << QList<GateEdit>{changed("A002", "Legal Name", "Bob", "Robert")};
        QTest::newRow("two values of a record, in field order")
            << snapshot({ann}) << snapshot({"A001|05/03/2025 09:15|Anne|-5.00"})
            << QList<GateEdit>{changed("A001", "Legal Name", "Ann", "Anne"),
                               changed("A001", "Paid/Refunded", "25.00", "-5.00")};
        QTest::newRow("a value emptied") << snapshot({ann}) << snapshot({"A001|05/03/2025 09:15|Ann|"})
                                         << QList<GateEdit>{changed("A001", "Paid/Refunded", "25.00", "")};
        QTest::newRow("a record deleted")
            << snapshot({ann, bob, cy}) << snapshot({ann, cy}) << QList<GateEdit>{deleted("A002", bob)};
        QTest::newRow("a record inserted") << snapshot({ann}) << snapshot({"A004|06/03/2025 10:00|Di|", ann})
                                           << QList<GateEdit>{inserted("A004", "A004|06/03/2025 10:00|Di|")};
        QTest::newRow("changes in the order of the records before, insertions last")
            << snapshot({ann, bob, cy})
            << snapshot({"A004|06/03/2025 10:00|Di|", "A003|05/03/2025 09:30|Cy|12.00", ann})
            << QList<GateEdit>{deleted("A002", bob), changed("A003", "Paid/Refunded", "10.00", "12.00"),
                               inserted("A004", "A004|06/03/2025 10:00|Di|")};
        QTest::newRow("of two records sharing a Gate ID, the deleted one is the one that went")
            << snapshot({ann, "A001|05/03/2025 11:00|Eve|"}) << snapshot({"A001|05/03/2025 11:00|Eve|"})
            << QList<GateEdit>{deleted("A001", ann)};
        QTest::newRow("of two records sharing a Gate ID, a change is paired in their order")
            << snapshot({ann, "A001|05/03/2025 11:00|Eve|"})
            << snapshot({"A001|05/03/2025 09:15|Anna|25.00", "A001|05/03/2025 11:00|Eve|5.00"})
            << QList<GateEdit>{changed("A001", "Legal Name", "Ann", "Anna"),
                               changed("A001", "Paid/Refunded", "", "5.00")};
        QTest::newRow("every record deleted")
            << snapshot({ann, bob}) << snapshot({}) << QList<GateEdit>{deleted("A001", ann), deleted("A002", bob)};
    }

    void editList()
    {
        QFETCH(GateRecordsSnapshot, before);
        QFETCH(GateRecordsSnapshot, after);
        QFETCH(QList<GateEdit>, edits);
        const QList<GateEdit> got = GateEditList(before, after);
        QCOMPARE(got.size(), edits.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            QCOMPARE(int(got[i].kind), int(edits[i].kind));
            QCOMPARE(got[i].GateID, edits[i].GateID);
            QCOMPARE(got[i].Field, edits[i].Field);
            QCOMPARE(got[i].OldValue, edits[i].OldValue);
            QCOMPARE(got[i].NewValue, edits[i].NewValue);
        }
    }

    void logLine_data()
    {
        QTest::addColumn<GateEdit>("edit");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("line");
        QTest::newRow("a changed value") << changed("A002", "Legal Name", "Bob", "Robert") << "JB"
                                         << R"("06/03/2025 17:04:09","JB","A002","Legal Name","Bob","Robert")";
        QTest::newRow("commas stay inside their quotes, quotes inside are doubled")
            << changed("A001", "Gate Notes", "Camp 4, north", "He said \"hi\"") << "Jo \"the gate\""
            << R"("06/03/2025 17:04:09","Jo ""the gate""","A001","Gate Notes","Camp 4, north","He said ""hi""")";
        QTest::newRow("a deleted record keeps all its values")
            << deleted("A003", "A003|05/03/2025 09:30|Cy \"C\"|10.00") << ""
            << R"("06/03/2025 17:04:09","","A003","Record deleted","""A003"",""05/03/2025 09:30"",""Cy """"C"""""",""10.00""","")";
        QTest::newRow("an inserted record")
            << inserted("A004", "A004|06/03/2025 10:00|Di|") << "JB"
            << R"("06/03/2025 17:04:09","JB","A004","Record inserted","","""A004"",""06/03/2025 10:00"",""Di"",""""")";
    }

    void logLine()
    {
        QFETCH(GateEdit, edit);
        QFETCH(QString, person);
        QFETCH(QString, line);
        const TDateTime at = EncodeDate(2025, 3, 6) + EncodeTime(17, 4, 9, 0);
        QCOMPARE(GateEditLogLine(edit, at, person), line);
    }

    void logIsAppendedToAndReadBack()
    {
        const TDateTime first = EncodeDate(2025, 3, 6) + EncodeTime(17, 4, 0, 0);
        AppendGateEditLog(logFile(), {}, first, "JB");
        QVERIFY2(!QFile::exists(logFile()), "nothing to log writes no log");

        AppendGateEditLog(logFile(), {changed("A002", "Legal Name", "Bob", "Robert")}, first, "JB");
        const QByteArray once = ReadFileBytes(logFile());
        QCOMPARE(once, QByteArray("\"Date\",\"Gate Person\",\"Gate ID\",\"Field\",\"Old Value\",\"New Value\"\r\n"
                                  "\"06/03/2025 17:04:00\",\"JB\",\"A002\",\"Legal Name\",\"Bob\",\"Robert\"\r\n"));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QVERIFY2(!(QFile::permissions(logFile()) & others), "names of attendees: the owner's alone");

        const TDateTime second = first + EncodeTime(0, 30, 0, 0);
        AppendGateEditLog(logFile(), {deleted("A001", "A001|x|Ann, \"A\"|"), inserted("A005", "A005|y||")}, second,
                          "Kim");
        const QByteArray twice = ReadFileBytes(logFile());
        QVERIFY2(twice.startsWith(once), "the lines already there are kept as they were");
        QCOMPARE(twice.count("\r\n"), 4);

        const QList<QStringList> records = ReadGateEditLog(logFile());
        QCOMPARE(records.size(), 4);
        QCOMPARE(records[0], (QStringList{"Date", "Gate Person", "Gate ID", "Field", "Old Value", "New Value"}));
        QCOMPARE(records[2], (QStringList{"06/03/2025 17:34:00", "Kim", "A001", "Record deleted",
                                          GateRecordText({"A001", "x", "Ann, \"A\"", ""}), ""}));
        QCOMPARE(records[3][5], GateRecordText({"A005", "y", "", ""}));
    }

    void aLogWithoutItsLastLineBreakGetsOne()
    {
        QFile f(logFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\"Date\",\"Gate Person\",\"Gate ID\",\"Field\",\"Old Value\",\"New Value\"");
        f.close();
        AppendGateEditLog(logFile(), {changed("A001", "Car Reg", "", "XYZ")}, EncodeDate(2025, 3, 6), "JB");
        QCOMPARE(ReadGateEditLog(logFile()).size(), 2);
    }

    void aLogThatCannotBeReadIsNeverWrittenOver()
    {
        if (::geteuid() == 0)
            QSKIP("permissions do not hold for root");
        AppendGateEditLog(logFile(), {changed("A001", "Car Reg", "", "XYZ")}, EncodeDate(2025, 3, 6), "JB");
        const QByteArray before = ReadFileBytes(logFile());
        QFile::setPermissions(logFile(), QFileDevice::WriteOwner);
        QVERIFY_THROWS_EXCEPTION(TollwardError, AppendGateEditLog(logFile(), {changed("A001", "Car Reg", "XYZ", "")},
                                                                  EncodeDate(2025, 3, 6), "JB"));
        QFile::setPermissions(logFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(ReadFileBytes(logFile()), before);
    }

    void damagedLogLinesAreNamed_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QByteArray header = "\"Date\",\"Gate Person\",\"Gate ID\",\"Field\",\"Old Value\",\"New Value\"\r\n";
        QTest::newRow("too few values") << header + "\"a\",\"b\"\r\n"
                                        << "Line 2 of";
        QTest::newRow("text after a closing quote") << header + "\"a\"x,\"b\",\"c\",\"d\",\"e\",\"f\"\r\n"
                                                    << "Line 2 of";
        QTest::newRow("a quote never closed") << header + "\"a\",\"b\r\n"
                                              << "Line 2 of";
    }

    void damagedLogLinesAreNamed()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFile f(logFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        try {
            ReadGateEditLog(logFile());
            QFAIL("a damaged log was read");
        } catch (const TollwardError &e) {
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
    }

    void sessionSavesThenLogsOnlyWhatChangedSinceItsLastSave()
    {
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        gate.AppendGateRecord(gateLine("05/03/2025 09:15", "Ann", "25.00", "Cash"));
        gate.AppendGateRecord(gateLine("05/03/2025 09:20", "Bob"));
        const QByteArray stored = ReadFileBytes(gateFile());
        GateEditSession session(gate);

        QVERIFY(gate.FindGateRecord("A002"));
        gate.cdsGate.Edit();
        gate.cdsGate.FieldByName("Mundane Name").SetAsString("Robert");
        gate.cdsGate.Post();
        QCOMPARE(session.PendingEdits().size(), 1);
        QCOMPARE(ReadFileBytes(gateFile()), stored); // nothing written before the commit
        const TDateTime at = EncodeDate(2025, 3, 6) + EncodeTime(17, 0, 0, 0);
        QCOMPARE(session.Commit("JB", at), QString());
        QVERIFY(ReadFileBytes(gateFile()) != stored);
        QCOMPARE(session.LogFileName(), logFile());
        QCOMPARE(ReadGateEditLog(logFile()).size(), 2);

        // A second save logs the new change only; a save without changes logs nothing.
        QVERIFY(gate.FindGateRecord("A001"));
        gate.cdsGate.Delete();
        QCOMPARE(session.Commit("Kim", at), QString());
        QCOMPARE(session.Commit("Kim", at), QString());
        const QList<QStringList> log = ReadGateEditLog(logFile());
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[2].mid(1, 3), (QStringList{"Kim", "A001", "Record deleted"}));

        TdmGate reloaded(prompter, shell);
        reloaded.LoadGateRecords(gateFile());
        QCOMPARE(reloaded.cdsGate.RecordCount(), 1);
        QCOMPARE(reloaded.cdsGate.FieldByName("Mundane Name").AsString(), QStringLiteral("Robert"));
    }

    void sessionLogsNothingWhenTheRecordsCannotBeSaved()
    {
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        gate.AppendGateRecord(gateLine("05/03/2025 09:15", "Ann"));
        GateEditSession session(gate);
        gate.cdsGate.First();
        gate.cdsGate.Delete();
        // A folder where the gate records file should be: the save fails.
        QFile::remove(gateFile());
        QVERIFY(QDir(dir.path()).mkdir("Tollward.dat"));
        QVERIFY_THROWS_EXCEPTION(TollwardError, session.Commit("JB", EncodeDate(2025, 3, 6)));
        QVERIFY(QDir(dir.path()).rmdir("Tollward.dat"));
        QVERIFY(!QFile::exists(logFile()));
        QCOMPARE(session.PendingEdits().size(), 1); // still to be saved
    }

    void sessionSaysWhenTheLogCannotBeWritten()
    {
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        gate.AppendGateRecord(gateLine("05/03/2025 09:15", "Ann"));
        GateEditSession session(gate);
        gate.cdsGate.First();
        gate.cdsGate.Delete();
        QVERIFY(QDir(dir.path()).mkdir("TollwardEdits.csv"));
        const QString warning = session.Commit("JB", EncodeDate(2025, 3, 6));
        QVERIFY(QDir(dir.path()).rmdir("TollwardEdits.csv"));
        QVERIFY2(
            warning.startsWith("The gate records were saved, but their changes could not be added to the edit log"),
            qPrintable(warning));
        TdmGate reloaded(prompter, shell);
        reloaded.LoadGateRecords(gateFile());
        QCOMPARE(reloaded.cdsGate.RecordCount(), 0);
    }

    void aRecordInsertedWhileGateIdIsReadOnlyGetsItsIdentifier()
    {
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        gate.AppendGateRecord(gateLine("05/03/2025 09:15", "Ann"));
        gate.cdsGate.FieldByName("Gate ID").ReadOnly = true;
        gate.cdsGate.Append();
        gate.cdsGate.Post();
        QCOMPARE(gate.cdsGate.FieldByName("Gate ID").AsString(), QStringLiteral("A002"));
        QVERIFY(gate.cdsGate.FieldByName("Gate ID").ReadOnly);
    }

    void aRecordInsertedAfterADeletionNeverTakesALoadedIdentifier()
    {
        {
            TdmGate gate(prompter, shell);
            gate.LoadGateRecords(gateFile());
            for (const char *name : {"Ann", "Bob", "Cy"})
                gate.AppendGateRecord(gateLine("05/03/2025 09:15", name));
        }
        // As the editor meets them: loaded afresh, the last record deleted, one inserted.
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        QVERIFY(gate.FindGateRecord("A003"));
        gate.cdsGate.Delete();
        gate.cdsGate.Append();
        gate.cdsGate.Post();
        QCOMPARE(gate.cdsGate.FieldByName("Gate ID").AsString(), QStringLiteral("A004"));
    }

    void dayTotalsCountRecordsTheFilterHides()
    {
        TdmGate gate(prompter, shell);
        gate.LoadGateRecords(gateFile());
        gate.AppendGateRecord(gateLine("05/03/2025 09:15", "Ann", "25.00", "Cash"));
        gate.AppendGateRecord(gateLine("05/03/2025 09:20", "Bob", "10.00", "EFTPOS"));
        gate.SetTableFilter("Ann", false, gate.cdsGate);
        QCOMPARE(gate.cdsGate.RecordCount(), 1);
        double cash = 0, eftpos = 0;
        gate.DayTotals(EncodeDate(2025, 3, 5), cash, eftpos);
        QCOMPARE(cash, 25.0);
        QCOMPARE(eftpos, 10.0);
    }

    void exportFileName()
    {
        const TDateTime at = EncodeDate(2025, 3, 6) + EncodeTime(17, 4, 59, 0);
        QCOMPARE(GateEditor::ExportFileName("/events/mw/", "Midwinter 2025", at),
                 QStringLiteral("/events/mw/Tollward.Midwinter 2025.20250306-170459.csv"));
    }

    void dayOfRecord_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QDate>("day");
        QTest::newRow("the record's day, not today's") << "05/03/2025 09:15" << QDate(2025, 3, 5);
        QTest::newRow("read day first") << "03/05/2025 23:59" << QDate(2025, 5, 3);
        QTest::newRow("no record: today") << "" << QDate(2025, 3, 6);
        QTest::newRow("a date that cannot be read: today") << "yesterday" << QDate(2025, 3, 6);
    }

    void dayOfRecord()
    {
        QFETCH(QString, date);
        QFETCH(QDate, day);
        const ShortDateFormatScope monthFirst("mm/dd/yyyy");
        const TDateTime now = EncodeDate(2025, 3, 6) + EncodeTime(10, 0, 0, 0);
        QCOMPARE(QDateFromDateTime(GateEditor::DayOfRecord(date, now)), day);
    }

    void totalText_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole dollars") << 20.0 << "20";
        QTest::newRow("one decimal") << 12.5 << "12.5";
        QTest::newRow("a net refund") << -5.0 << "-5";
        QTest::newRow("a refund that cancels a payment") << (-5.0 + 5.0) * -1.0 << "0";
        QTest::newRow("sums that are not exact in binary are shown to the cent") << 0.1 + 0.2 << "0.3";
        QTest::newRow("large totals in plain digits") << 1234567.89 << "1234567.89";
    }

    void totalText()
    {
        QFETCH(double, total);
        QFETCH(QString, text);
        QCOMPARE(GateEditor::TotalText(total), text);
    }

    void dayTotalsMessage()
    {
        QCOMPARE(GateEditor::DayTotalsMessage(EncodeDate(2025, 3, 5), 20, 10),
                 QStringLiteral("Net Daily Totals for 05/03/2025:\r\nCash: $20\r\nEFTPOS: $10"));
    }
};

QTEST_GUILESS_MAIN(TestGateEdits)
#include "tst_gateedits.moc"
