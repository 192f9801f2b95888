// The gate records editor from the Setup page's "Gate records" button: its loop (Save,
// Cancel with and without changes, the question answered Yes and No, Export, Day totals),
// the screen (columns, titles, read-only fields, order, filter, title sorting), inserting
// and deleting, the export with changes pending, and the edit log.
#include "EditorFixture.h"
#include "gate/GateEditor.h"
#include "util/mrvaUtils.h"
#include "widgets/Palette.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>

namespace {

using Step = std::function<void(TfmTollwardEdit &)>;

// One showing of the editor, written as actions separated by ";": "delete NAME",
// "edit NAME|TITLE|TEXT", "insert", and one way out: "save", "cancel", "close", "escape",
// "export", "totals".
Step stepFor(const QString &script)
{
    return [script](TfmTollwardEdit &editor) {
        for (const QString &action : script.split(u';')) {
            const QString verb = action.section(u' ', 0, 0);
            const QString rest = action.section(u' ', 1);
            if (verb == QLatin1String("delete")) {
                editorDelete(editor, rest);
            } else if (verb == QLatin1String("edit")) {
                const QStringList parts = rest.split(u'|');
                editorTypeInto(editor, parts[0], parts[1], parts[2]);
            } else if (verb == QLatin1String("insert")) {
                editor.grGate->setFocus();
                QTest::keyClick(editor.grGate, Qt::Key_Insert);
            } else if (verb == QLatin1String("save")) {
                editor.btnSave->click();
            } else if (verb == QLatin1String("cancel")) {
                editor.btnCancel->click();
            } else if (verb == QLatin1String("close")) {
                editor.close();
            } else if (verb == QLatin1String("escape")) {
                QTest::keyClick(&editor, Qt::Key_Escape);
            } else if (verb == QLatin1String("export")) {
                editor.btnExport->click();
            } else if (verb == QLatin1String("totals")) {
                editor.btnCalcDayTotals->click();
            }
        }
    };
}

QStringList logSummary(const QString &fileName)
{
    QStringList summary;
    if (!QFile::exists(fileName))
        return summary;
    const QList<QStringList> records = ReadGateEditLog(fileName);
    for (qsizetype i = 1; i < records.size(); ++i)
        summary << records[i][2] + u' ' + records[i][3] + u' ' + records[i][5];
    return summary;
}

} // namespace

class TestGateEditor : public QObject {
    Q_OBJECT

private slots:
    void loop_data();
    void loop();
    void exportWithChangesWritesThemFirst();
    void dayTotalsAreForTheCurrentRecordsDay();
    void screenShowsTheRecordsInNameOrderWithDateAndGateIdReadOnly();
    void titleClicksSortAndColourTheTitles();
    void filterNarrowsTheRecordsAndIsOffAtClose();
    void insertedRecordGetsItsGateIdAndDate();
    void saveThatFailsKeepsTheChangesInTheEditor();
    void deletedRecordsBookingCanBeSignedInAgain();
    void aValueLongerThanItsFieldIsRefusedWhereItIsTyped_data();
    void aValueLongerThanItsFieldIsRefusedWhereItIsTyped();
    void keyboardReachesEveryControlAndTabLeavesTheGrid();
    void bookingsFilterStateIsGivenBackAtClose();
    void combinedRecordsAreShownReadOnlyAndExported();
    void withoutABackupTheEditorDoesNotOpen();
    void exportsInOneSecondKeepEachOther();
    void combiningComputersWithOnePrefixIsRefused();
};

void TestGateEditor::loop_data()
{
    QTest::addColumn<QStringList>("showings");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("log");

    const QStringList all = {"Ann Smith", "Bob Osmium", "Cy Ng"};
    QTest::newRow("no change, Cancel: nothing asked, nothing written")
        << QStringList{"cancel"} << QList<bool>{} << 0 << all << QStringList{};
    QTest::newRow("no change, the window closed") << QStringList{"close"} << QList<bool>{} << 0 << all << QStringList{};
    QTest::newRow("a cell left as it was is no change")
        << QStringList{"edit Bob Osmium|Legal Name|Bob Osmium;cancel"} << QList<bool>{} << 0 << all << QStringList{};
    QTest::newRow("delete, Cancel, Yes: the record comes back from the file")
        << QStringList{"delete Bob Osmium;cancel"} << QList<bool>{true, true} << 2 << all << QStringList{};
    QTest::newRow("delete, Escape, Yes") << QStringList{"delete Bob Osmium;escape"} << QList<bool>{true, true} << 2
                                         << all << QStringList{};
    QTest::newRow("delete, Cancel, No: shown again without it; then Save")
        << QStringList{"delete Bob Osmium;cancel", "save"} << QList<bool>{true, false} << 2
        << QStringList{"Ann Smith", "Cy Ng"} << QStringList{"A002 Record deleted "};
    QTest::newRow("delete, Cancel, No, Cancel, Yes: thrown away at last")
        << QStringList{"delete Bob Osmium;cancel", "cancel"} << QList<bool>{true, false, true} << 3 << all
        << QStringList{};
    QTest::newRow("the deletion declined: nothing changed")
        << QStringList{"delete Bob Osmium;cancel"} << QList<bool>{false} << 1 << all << QStringList{};
    QTest::newRow("a change saved is written and logged")
        << QStringList{"edit Ann Smith|Paid/Refund|30.00;save"} << QList<bool>{} << 0 << all
        << QStringList{"A001 Paid/Refunded 30.00"};
    QTest::newRow("a double quote typed is kept as an apostrophe, as everywhere else")
        << QStringList{"edit Bob Osmium|Gate Notes|said \"hi\";save"} << QList<bool>{} << 0 << all
        << QStringList{"A002 Gate Notes said 'hi'"};
    QTest::newRow("changes and a deletion saved together")
        << QStringList{"edit Cy Ng|Car Reg|CY22;delete Ann Smith;edit Bob Osmium|Gate Notes|late;save"}
        << QList<bool>{true} << 1 << QStringList{"Bob Osmium", "Cy Ng"}
        << QStringList{"A001 Record deleted ", "A002 Gate Notes late", "A003 Car Reg CY22"};
    QTest::newRow("a change, Day totals, Yes: thrown away")
        << QStringList{"edit Ann Smith|Legal Name|Anne;totals"} << QList<bool>{true} << 1 << all << QStringList{};
    QTest::newRow("an inserted record alone is a change to ask about")
        << QStringList{"insert;cancel"} << QList<bool>{true} << 1 << all << QStringList{};
}

void TestGateEditor::loop()
{
    QFETCH(QStringList, showings);
    QFETCH(QList<bool>, answers);
    QFETCH(int, questions);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, log);

    EditorFixture f;
    QVERIFY(f.startWithRecords());
    const QByteArray before = ReadFileBytes(f.gateFile());
    f.prompter.answers = answers;
    QList<Step> steps;
    for (const QString &s : showings)
        steps << stepFor(s);
    QCOMPARE(f.runEditor(steps), int(showings.size()));
    QCOMPARE(f.prompter.texts(FakePrompter::Error), QStringList{});
    QCOMPARE(f.prompter.texts(FakePrompter::Question).size(), questions);
    QCOMPARE(f.prompter.texts(FakePrompter::Question).count(GateEditor::IgnoreChangesQuestion()),
             questions - int(showings.join(u';').count(QLatin1String("delete "))));
    QCOMPARE(f.storedNames(), stored);
    if (log.isEmpty())
        QCOMPARE(ReadFileBytes(f.gateFile()), before);
    QCOMPARE(logSummary(f.logFile()), log);
    // What the table holds after the editor is what the file holds.
    QStringList inTable;
    for (f.gate.cdsGate.First(); !f.gate.cdsGate.Eof(); f.gate.cdsGate.Next())
        inTable << f.gate.cdsGate.FieldByName("Mundane Name").AsString();
    QCOMPARE(inTable, stored);
    QCOMPARE(f.window->findChild<QLabel *>("lblSignInCount")->text().isEmpty(), false);
    // A backup was made when the editor opened; the start-up's of the same second stays beside it.
    const QString stamp = f.clock.time.toString("yyyyMMdd-HHmmss");
    const QStringList backups = QDir(f.programFolder() + "Backups").entryList(QDir::Files, QDir::Name);
    QCOMPARE(backups, (QStringList{stamp + ".Midwinter.Tollward-2.dat", stamp + ".Midwinter.Tollward.dat"}));
    for (const QString &backup : backups)
        QCOMPARE(ReadFileBytes(f.programFolder() + "Backups/" + backup), before);
    QCOMPARE(f.window->findChild<TfmTollwardEdit *>(), nullptr);
}

void TestGateEditor::exportWithChangesWritesThemFirst()
{
    EditorFixture f;
    QVERIFY(f.startWithRecords());
    f.clock.time = QDateTime(QDate(2025, 3, 6), QTime(17, 4, 30));
    QCOMPARE(f.runEditor({[&](TfmTollwardEdit &editor) {
        editorTypeInto(editor, "Bob Osmium", "Gate Notes", "left early");
        QVERIFY(editor.Modified());
        editor.btnExport->click();
        QVERIFY(!editor.Modified()); // the changes are in the file now
    }}),
             1);
    QCOMPARE(f.prompter.texts(FakePrompter::Question), QStringList{});
    const QString exported = f.programFolder() + "Tollward.Midwinter.20250306-170430.csv";
    QCOMPARE(f.prompter.texts(FakePrompter::Information), QStringList{GateEditor::ExportMessage(exported)});
    QCOMPARE(f.shell.opened.size(), 1);
    QCOMPARE(f.shell.opened.front().second + f.shell.opened.front().first, exported);

    // The file, the export and the table agree.
    const QStringList lines = ReadTextFileLines(exported);
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[0].startsWith("A copy of this data should go to the steward"));
    QVERIFY(lines[1].startsWith("\"Gate ID\",\"Date\",\"Booking#\""));
    QVERIFY(lines[3].startsWith("\"A002\""));
    QVERIFY(lines[3].endsWith(",\"JB\",\"left early\""));
    TdmGate stored(f.prompter, f.shell);
    stored.LoadGateRecords(f.gateFile());
    QVERIFY(stored.FindGateRecord("A002"));
    QCOMPARE(stored.cdsGate.FieldByName("GateNotes").AsString(), QStringLiteral("left early"));
    QCOMPARE(logSummary(f.logFile()), QStringList{"A002 Gate Notes left early"});
    const QList<QStringList> log = ReadGateEditLog(f.logFile());
    QCOMPARE(log[1].mid(0, 2), (QStringList{"06/03/2025 17:04:30", "JB"}));
}

void TestGateEditor::dayTotalsAreForTheCurrentRecordsDay()
{
    EditorFixture f;
    QVERIFY(f.startWithRecords());
    f.clock.time = QDateTime(QDate(2025, 3, 6), QTime(12, 0)); // today is the 6th
    QCOMPARE(f.runEditor({[](TfmTollwardEdit &editor) {
        // Ann's record (the 5th) is current: first in name order.
        QCOMPARE(editorNames(editor).front(), QStringLiteral("Ann Smith"));
        editor.btnCalcDayTotals->click();
    }}),
             1);
    QCOMPARE(f.prompter.texts(FakePrompter::Information),
             QStringList{"Net Daily Totals for 05/03/2025:\r\nCash: $25\r\nEFTPOS: $10"});
    QCOMPARE(f.prompter.texts(FakePrompter::Question), QStringList{});

    f.prompter.clear();
    QCOMPARE(f.runEditor({[](TfmTollwardEdit &editor) {
        editor.grGate->setCurrentIndex(editor.grGate->model()->index(editorRowOf(editor, "Cy Ng"), 4));
        editor.btnCalcDayTotals->click();
    }}),
             1);
    QCOMPARE(f.prompter.texts(FakePrompter::Information),
             QStringList{"Net Daily Totals for 06/03/2025:\r\nCash: $7.5\r\nEFTPOS: $0"});
}

void TestGateEditor::screenShowsTheRecordsInNameOrderWithDateAndGateIdReadOnly()
{
    EditorFixture f;
    QVERIFY(f.startWithRecords());
    f.runEditor({[&](TfmTollwardEdit &editor) {
        QCOMPARE(editor.windowTitle(), QStringLiteral("Edit Tollward records"));
        QAbstractItemModel *model = editor.grGate->model();
        QStringList titles;
        for (int c = 0; c < model->columnCount(); ++c)
            titles << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Date", "Legal Name", "MRV Name", "Paid/Refund", "Gate Notes", "Type",
                                      "Age Category", "Status", "Car Reg", "EvM Fee", "Mem #", "Email Address",
                                      "Booking#", "How Paid", "How IDed", "Gate Person"}));
        QStringList bold, right;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>().bold())
                bold << titles[c];
            const auto align = Qt::Alignment(model->index(0, c).data(Qt::TextAlignmentRole).toInt());
            if (align & Qt::AlignRight)
                right << titles[c];
        }
        QCOMPARE(bold, (QStringList{"Date", "Legal Name", "MRV Name", "Type", "Age Category", "Mem #", "Email Address",
                                    "Booking#"}));
        QCOMPARE(right, (QStringList{"Paid/Refund", "EvM Fee", "Mem #"}));
        QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(), Palette::Navy);
        QCOMPARE(editorNames(editor), (QStringList{"Ann Smith", "Bob Osmium", "Cy Ng"}));
        QCOMPARE(f.gate.cdsGate.IndexName(), QStringLiteral("iMundane Name"));
        QCOMPARE(editor.lblSignedIn->text(), QStringLiteral("3"));
        QVERIFY(!editor.btnSave->isEnabled());
        // The date cannot be edited; other cells can.
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
        QVERIFY(f.gate.cdsGate.FieldByName("Gate ID").ReadOnly);
        // The selected cell's full text.
        editor.grGate->setCurrentIndex(model->index(1, 4));
        QCOMPARE(editor.lblData->text(), QString());
        editor.grGate->setCurrentIndex(model->index(1, 0));
        QCOMPARE(editor.lblData->text(), QStringLiteral("05/03/2025 10:00"));
        editorTypeInto(editor, "Bob Osmium", "Gate Notes", "a note long enough to need the label");
        QCOMPARE(editor.lblData->text(), QStringLiteral("a note long enough to need the label"));
        QVERIFY(editor.btnSave->isEnabled());
        editorDelete(editor, "Ann Smith"); // declined: unscripted questions are answered No
        QCOMPARE(editor.lblSignedIn->text(), QStringLiteral("3"));
        f.prompter.answers = {true};
        editorDelete(editor, "Ann Smith");
        QCOMPARE(f.prompter.texts(FakePrompter::Question).last(), QStringLiteral("Delete record A001 (Ann Smith)?"));
        QCOMPARE(editor.lblSignedIn->text(), QStringLiteral("2"));
        editor.btnSave->click();
    }});
    // Closed: the fields are editable again and the records in stored order.
    QVERIFY(!f.gate.cdsGate.FieldByName("Gate ID").ReadOnly);
    QVERIFY(!f.gate.cdsGate.FieldByName("Date").ReadOnly);
    QCOMPARE(f.gate.cdsGate.IndexName(), QString());
}

void TestGateEditor::titleClicksSortAndColourTheTitles()
{
    EditorFixture f;
    QVERIFY(f.startWithRecords());
    // A record of April: by the date text, day first, 01/04 comes before 05/03.
    f.gate.AppendGateRecord(editorGateLine("01/04/2025 10:00", "B9", "Di Ames", "", "", ""));
    f.runEditor({[&](TfmTollwardEdit &editor) {
        QAbstractItemModel *model = editor.grGate->model();
        auto titleColour = [&](int c) {
            return model->headerData(c, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color();
        };
        auto dates = [&] {
            QStringList d;
            for (int row = 0; row < model->rowCount(); ++row)
                d << model->index(row, 0).data().toString();
            return d;
        };
        // The name order is current on opening: its first click sorts descending.
        editorClickTitle(editor, 1);
        QCOMPARE(editorNames(editor), (QStringList{"Di Ames", "Cy Ng", "Bob Osmium", "Ann Smith"}));
        QCOMPARE(titleColour(1), Palette::Descending);
        QCOMPARE(titleColour(0), QColor(Qt::black));
        // By the date text, day first.
        editorClickTitle(editor, 0);
        QCOMPARE(dates(),
                 (QStringList{"01/04/2025 10:00", "05/03/2025 09:15", "05/03/2025 10:00", "06/03/2025 08:30"}));
        QCOMPARE(titleColour(0), Palette::Ascending);
        QCOMPARE(titleColour(1), QColor(Qt::black));
        editorClickTitle(editor, 0);
        QCOMPARE(dates().front(), QStringLiteral("06/03/2025 08:30"));
        QCOMPARE(titleColour(0), Palette::Descending);
        // A column without an order keeps the order and the titles.
        editorClickTitle(editor, 3);
        QCOMPARE(dates().front(), QStringLiteral("06/03/2025 08:30"));
        QCOMPARE(titleColour(0), Palette::Descending);
        QCOMPARE(titleColour(3), QColor(Qt::black));
        editor.btnCancel->click();
    }});
    QCOMPARE(f.gate.cdsGate.IndexName(), QString());
}

void TestGateEditor::filterNarrowsTheRecordsAndIsOffAtClose()
{
    EditorFixture f;
    QVERIFY(f.startWithRecords());
    f.clock.time = QDateTime(QDate(2025, 3, 6), QTime(17, 4));
    f.runEditor({[&](TfmTollwardEdit &editor) {
                     QTest::keyClicks(editor.Filter, "xyz"); // Bob's car registration
                     QCOMPARE(editorNames(editor), QStringList{"Bob Osmium"});
                     QVERIFY(editor.lblFilter->styleSheet().contains("lime"));
                     editor.lblFilter->clicked();
                     QCOMPARE(editor.Filter->text(), QString());
                     QCOMPARE(editorNames(editor).size(), 3);
                     QVERIFY(!editor.lblFilter->styleSheet().contains("lime"));
                     QTest::keyClicks(editor.Filter, "SMITH");
                     QCOMPARE(editorNames(editor), QStringList{"Ann Smith"});
                     editor.btnCancel->click();
                 },
                 [&](TfmTollwardEdit &) { QFAIL("shown again without a change"); }});
    QVERIFY(!f.gate.cdsGate.Filtered());
    QCOMPARE(f.gate.cdsGate.RecordCount(), 3);

    // The export holds only what the filter shows.
    f.runEditor({[&](TfmTollwardEdit &editor) {
        QCOMPARE(editor.Filter->text(), QString()); // a new showing starts without a filter
        QTest::keyClicks(editor.Filter, "osm");
        editor.btnExport->click();
    }});
    const QStringList lines = ReadTextFileLines(f.programFolder() + "Tollward.Midwinter.20250306-170400.csv");
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[2].startsWith("\"A002\""));
    QVERIFY(!f.gate.cdsGate.Filtered());
}

void TestGateEditor::insertedRecordGetsItsGateIdAndDate()
{
    EditorFixture f;
    QVERIFY(f.startWithRecords());
    f.clock.time = QDateTime(QDate(2025, 3, 6), QTime(15, 45));
    f.runEditor({[&](TfmTollwardEdit &editor) {
        QTest::keyClicks(editor.Filter, "ann");
        editor.grGate->setFocus();
        QTest::keyClick(editor.grGate, Qt::Key_Insert);
        QCOMPARE(f.prompter.texts(FakePrompter::Error), QStringList{});
        QCOMPARE(editor.Filter->text(), QString()); // a filter would hide the new record
        QCOMPARE(editor.lblSignedIn->text(), QStringLiteral("4"));
        QCOMPARE(editor.grGate->currentIndex().column(), 1); // ready for the name
        QCOMPARE(editor.grGate->currentIndex().data().toString(), QString());
        QVERIFY(editor.btnSave->isEnabled());
        QCOMPARE(f.gate.cdsGate.FieldByName("Gate ID").AsString(), QStringLiteral("A004"));
        QCOMPARE(f.gate.cdsGate.FieldByName("Date").AsString(), QStringLiteral("06/03/2025 15:45"));
        // Typing into a cell starts editing it with the key typed.
        QTest::keyClick(editor.grGate, 'W');
        QLineEdit *box = editorCellBox(editor);
        QVERIFY(box);
        QTest::keyClicks(box, "alk In");
        QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::processEvents();
        editorTypeInto(editor, "Walk In", "Paid/Refund", "20.00");
        editorTypeInto(editor, "Walk In", "How Paid", "Cash");
        editor.btnSave->click();
    }});
    QCOMPARE(f.prompter.texts(FakePrompter::Error), QStringList{});
    QCOMPARE(f.storedNames(), (QStringList{"Ann Smith", "Bob Osmium", "Cy Ng", "Walk In"}));
    const QStringList log = logSummary(f.logFile());
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.front().startsWith("A004 Record inserted \"A004\",\"06/03/2025 15:45\",\"\",\"Walk In\""),
             qPrintable(log.front()));
    // The day totals read the new record's date.
    double cash = 0, eftpos = 0;
    f.gate.DayTotals(EncodeDate(2025, 3, 6), cash, eftpos);
    QCOMPARE(cash, 27.5);
}

void TestGateEditor::deletedRecordsBookingCanBeSignedInAgain()
{
    EditorFixture f;
    QVERIFY(f.startWithRecords());
    const auto gateIdOf = [&f](const char *bookingId) {
        return f.gate.cdsBookings.Locate(QStringLiteral("Booking ID"), {QLatin1String(bookingId)})
                   ? f.gate.cdsBookings.FieldByName(QStringLiteral("Gate ID")).AsString()
                   : QStringLiteral("no booking");
    };
    QCOMPARE(gateIdOf("B12"), QStringLiteral("A001"));
    f.prompter.answers = {true};
    f.runEditor({[&](TfmTollwardEdit &editor) {
        editorDelete(editor, "Ann Smith");
        editor.btnSave->click();
    }});
    QCOMPARE(f.storedNames(), (QStringList{"Bob Osmium", "Cy Ng"}));
    // At once, without a restart: Ann is not signed in, Bob still is.
    QCOMPARE(gateIdOf("B12"), QString());
    QCOMPARE(gateIdOf("B1"), QStringLiteral("A002"));
    QVERIFY(f.window->findChild<QLabel *>(QStringLiteral("lblSignInCount"))
                ->text()
                .startsWith(QStringLiteral("Signed in: 2 of 3 bookings")));
}

void TestGateEditor::saveThatFailsKeepsTheChangesInTheEditor()
{
    EditorFixture f;
    QVERIFY(f.startWithRecords());
    f.prompter.answers = {true};
    const int shown = f.runEditor({[&](TfmTollwardEdit &editor) {
                                       editorDelete(editor, "Cy Ng");
                                       // The gate records file cannot be replaced now.
                                       QFile::remove(f.gateFile());
                                       QVERIFY(QDir().mkdir(f.gateFile()));
                                       editor.btnSave->click();
                                   },
                                   [&](TfmTollwardEdit &editor) {
                                       QCOMPARE(editorNames(editor), (QStringList{"Ann Smith", "Bob Osmium"}));
                                       QVERIFY(editor.btnSave->isEnabled());
                                       QVERIFY(QDir().rmdir(f.gateFile()));
                                       editor.btnSave->click();
                                   }});
    QCOMPARE(shown, 2);
    QCOMPARE(f.prompter.texts(FakePrompter::Error).size(), 1);
    QCOMPARE(f.storedNames(), (QStringList{"Ann Smith", "Bob Osmium"}));
    QCOMPARE(logSummary(f.logFile()), QStringList{"A003 Record deleted "});
}

void TestGateEditor::aValueLongerThanItsFieldIsRefusedWhereItIsTyped_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept"); // what the record holds afterwards
    QTest::addColumn<int>("limit");    // 0: the value fits
    QTest::newRow("an eight-digit member number would be another member's") << "Mem #"
                                                                            << "Member Number"
                                                                            << "12345678"
                                                                            << "4123" << 7;
    QTest::newRow("a fee of 100.00 would lose its last digit") << "EvM Fee"
                                                               << "EventMembershipFee"
                                                               << "100.00"
                                                               << "" << 5;
    QTest::newRow("a car registration longer than eight characters") << "Car Reg"
                                                                     << "Numberplate"
                                                                     << "ABC123456"
                                                                     << "ANN1" << 8;
    QTest::newRow("a seven-digit member number fits") << "Mem #"
                                                      << "Member Number"
                                                      << "1234567"
                                                      << "1234567" << 0;
    QTest::newRow("a fee of 10.00 fits") << "EvM Fee"
                                         << "EventMembershipFee"
                                         << "10.00"
                                         << "10.00" << 0;
}

void TestGateEditor::aValueLongerThanItsFieldIsRefusedWhereItIsTyped()
{
    QFETCH(QString, title);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(int, limit);
    EditorFixture f;
    QVERIFY(f.startWithRecords());
    f.prompter.answers = {true}; // throw the changes away at the end
    QString held;
    QStringList errors;
    f.runEditor({[&](TfmTollwardEdit &editor) {
        editorTypeInto(editor, "Ann Smith", title, typed);
        errors = f.prompter.texts(FakePrompter::Error);
        QVERIFY(f.gate.FindGateRecord(QStringLiteral("A001")));
        held = f.gate.cdsGate.FieldByName(field).AsString();
        QCOMPARE(editor.Modified(), limit == 0);
        editor.reject();
    }});
    QCOMPARE(held, kept);
    if (limit == 0) {
        QCOMPARE(errors, QStringList{});
        return;
    }
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0], QStringLiteral("\"%1\" takes at most %2 characters; the value typed has %3.\r\n"
                                       "Nothing was changed: please type a shorter value.")
                            .arg(title)
                            .arg(limit)
                            .arg(typed.size()));
}

void TestGateEditor::keyboardReachesEveryControlAndTabLeavesTheGrid()
{
    EditorFixture f;
    QVERIFY(f.startWithRecords());
    f.runEditor({[&](TfmTollwardEdit &editor) {
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editorTypeInto(editor, "Ann Smith", "Gate Notes", "x"); // Save becomes reachable
        QStringList order;
        editor.lblFilter->setFocus();
        for (int i = 0; i < 9; ++i) {
            QWidget *focus = QApplication::focusWidget();
            order << (focus ? focus->objectName() : QStringLiteral("none"));
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QCOMPARE(order, (QStringList{"lblFilter", "Filter", "btnCalcDayTotals", "btnExport", "btnArrivals", "grGate",
                                     "btnSave", "btnCancel", "lblFilter"}));
        // Tab out of a cell being edited keeps the change and leaves the grid.
        editor.grGate->setFocus();
        editor.grGate->setCurrentIndex(editor.grGate->model()->index(editorRowOf(editor, "Bob Osmium"), 4));
        QTest::keyClick(editor.grGate, Qt::Key_F2);
        QLineEdit *box = editorCellBox(editor);
        QVERIFY(box);
        QTest::keyClicks(box, "y");
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), editor.btnSave);
        QCOMPARE(editor.grGate->model()->index(editorRowOf(editor, "Bob Osmium"), 4).data().toString(),
                 QStringLiteral("y"));

        // A change that moves the record in the name order keeps the focus on it, in its column.
        editorTypeInto(editor, "Ann Smith", "Legal Name", "Zoe Smith");
        QCOMPARE(QApplication::focusWidget(), editor.grGate);
        QCOMPARE(editor.grGate->currentIndex().row(), editorRowOf(editor, "Zoe Smith"));
        QCOMPARE(editor.grGate->currentIndex().column(), 1);
        QCOMPARE(editorRowOf(editor, "Zoe Smith"), 2);

        // Names for screen readers.
        QCOMPARE(QAccessible::queryAccessibleInterface(editor.Filter)->text(QAccessible::Name),
                 QStringLiteral("Filter:"));
        QCOMPARE(QAccessible::queryAccessibleInterface(editor.grGate)->text(QAccessible::Name),
                 QStringLiteral("Gate records"));
        QCOMPARE(QAccessible::queryAccessibleInterface(editor.lblSignedIn)->text(QAccessible::Name),
                 QStringLiteral("Number signed in: 3"));
        editor.btnSave->click();
    }});
    QCOMPARE(logSummary(f.logFile()),
             (QStringList{"A001 Legal Name Zoe Smith", "A001 Gate Notes x", "A002 Gate Notes y"}));
}

void TestGateEditor::bookingsFilterStateIsGivenBackAtClose()
{
    EditorFixture f;
    QVERIFY(f.startWithRecords());
    // The Sign-in page's filter shows Ann's booking; the editor's own filter replaces the
    // state both tables are filtered by.
    TClientDataSet &bookings = f.gate.cdsBookings;
    f.gate.SetTableFilter("Ann", false, bookings);
    QCOMPARE(bookings.RecordCount(), 1);
    f.runEditor({[&](TfmTollwardEdit &editor) {
        QTest::keyClicks(editor.Filter, "Osm");
        editor.btnCancel->click();
    }});
    // A change to the booking tests it against the filter again: it must still show.
    bookings.First();
    bookings.Edit();
    bookings.FieldByName("MRV Name").SetAsString("Lady Ann of the Gate");
    bookings.Post();
    QCOMPARE(bookings.RecordCount(), 1);
}

void TestGateEditor::combinedRecordsAreShownReadOnlyAndExported()
{
    EditorFixture f;
    QVERIFY(f.startWithRecords());
    f.clock.time = QDateTime(QDate(2025, 3, 6), QTime(18, 30));
    // The second gate computer, prefix B: Ann was signed in there too when the queue split.
    const QString other = f.programFolder() + "other/Tollward.dat";
    QDir().mkpath(f.programFolder() + "other");
    {
        TdmGate b(f.prompter, f.shell);
        b.UniquePrefix = "B";
        b.LoadGateRecords(other);
        b.AppendGateRecord(editorGateLine("05/03/2025 09:40", "B12", "Ann Smith", "25.00", "Cash", ""));
        b.AppendGateRecord(editorGateLine("05/03/2025 09:00", "Casual77", "Di Ames", "20.00", "Cash", ""));
    }
    const QByteArray own = ReadFileBytes(f.gateFile());
    f.fileDialogs.answers = {other};
    const int shown = f.runEditorFrom(
        control<QPushButton>(*f.window, "btnCombineGateRecords"), {[&](TfmTollwardEdit &viewer) {
            QCOMPARE(viewer.windowTitle(), QStringLiteral("Combined Tollward records (read only)"));
            QVERIFY(viewer.ReadOnlyView());
            QCOMPARE(editorNames(viewer), (QStringList{"Ann Smith", "Ann Smith", "Bob Osmium", "Cy Ng", "Di Ames"}));
            QCOMPARE(viewer.lblSignedIn->text(), QStringLiteral("5"));
            QAbstractItemModel *model = viewer.grGate->model();
            QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsEditable));
            QVERIFY(!viewer.btnSave->isVisible());
            viewer.grGate->setFocus();
            QTest::keyClick(viewer.grGate, Qt::Key_Insert);
            QTest::keyClick(viewer.grGate, Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(model->rowCount(), 5);
            viewer.btnExport->click();
        }});
    QCOMPARE(shown, 1);
    QCOMPARE(f.prompter.texts(FakePrompter::Error), QStringList{});
    QCOMPARE(f.prompter.texts(FakePrompter::Question), QStringList{});
    const QStringList info = f.prompter.texts(FakePrompter::Information);
    QCOMPARE(info.size(), 2);
    QVERIFY2(info[0].contains("Combined: 5 gate records"), qPrintable(info[0]));
    QVERIFY2(info[0].contains("Booking B12: A001 at 05/03/2025 09:15 (Ann Smith, \"" + f.gateFile()
                              + "\"); B001 at 05/03/2025 09:40 (Ann Smith, \"" + other + "\")"),
             qPrintable(info[0]));
    QVERIFY(!info[0].contains("Casual77"));
    const QString exported = f.programFolder() + "Tollward.Midwinter.20250306-183000.csv";
    QCOMPARE(info[1], GateEditor::ExportMessage(exported));
    const QStringList lines = ReadTextFileLines(exported);
    QCOMPARE(lines.size(), 7);
    QVERIFY(lines[2].startsWith("\"A001\""));
    QVERIFY(lines[6].startsWith("\"B002\""));
    // This computer's records are as they were, in the file and in the table.
    QCOMPARE(ReadFileBytes(f.gateFile()), own);
    QCOMPARE(f.gate.cdsGate.RecordCount(), 3);
    QVERIFY(!QFile::exists(f.logFile()));
    QCOMPARE(f.fileDialogs.folders, QStringList{f.programFolder()});
}

void TestGateEditor::combiningComputersWithOnePrefixIsRefused()
{
    EditorFixture f;
    QVERIFY(f.startWithRecords());
    const QString other = f.programFolder() + "other.dat";
    {
        TdmGate b(f.prompter, f.shell);
        b.LoadGateRecords(other); // prefix A, as this computer's
        b.AppendGateRecord(editorGateLine("05/03/2025 09:40", "B12", "Ann Smith", "25.00", "Cash", ""));
    }
    f.fileDialogs.answers = {other};
    QCOMPARE(f.runEditorFrom(control<QPushButton>(*f.window, "btnCombineGateRecords"), {}), 0);
    const QStringList errors = f.prompter.texts(FakePrompter::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith("Gate ID A001 is held by two different records"), qPrintable(errors[0]));
    QVERIFY2(errors[0].contains(other), qPrintable(errors[0]));

    // Cancelling the file dialog does nothing.
    f.prompter.clear();
    QCOMPARE(f.runEditorFrom(control<QPushButton>(*f.window, "btnCombineGateRecords"), {}), 0);
    QCOMPARE(f.prompter.count(), 0);
}

void TestGateEditor::withoutABackupTheEditorDoesNotOpen()
{
    EditorFixture f;
    QVERIFY(f.startWithRecords());
    QVERIFY(QDir(f.programFolder() + "Backups").removeRecursively());
    f.write("Backups", "not a folder");
    const QByteArray before = ReadFileBytes(f.gateFile());
    QCOMPARE(f.runEditor({stepFor("delete Ann Smith;save")}), 0);
    const QStringList warnings = f.prompter.texts(FakePrompter::Warning);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].startsWith("It seems that Tollward can't write to the folder " + f.programFolder() + "\r\n\""
                                    + f.programFolder() + "Backups\" is a file, not a folder.\r\n"),
             qPrintable(warnings[0]));
    QVERIFY2(warnings[0].endsWith("we'll help!\r\n\r\nThe gate records editor makes a backup before it opens, "
                                  "so it was not opened."),
             qPrintable(warnings[0]));
    QCOMPARE(ReadFileBytes(f.gateFile()), before);
    QCOMPARE(f.storedNames(), (QStringList{"Ann Smith", "Bob Osmium", "Cy Ng"}));
}

void TestGateEditor::exportsInOneSecondKeepEachOther()
{
    EditorFixture f;
    QVERIFY(f.startWithRecords());
    f.clock.time = QDateTime(QDate(2025, 3, 6), QTime(17, 4, 30));
    QCOMPARE(f.runEditor({stepFor("export")}), 1);
    QCOMPARE(f.runEditor({stepFor("edit Bob Osmium|Gate Notes|left early;export")}), 1);
    const QString first = f.programFolder() + "Tollward.Midwinter.20250306-170430.csv";
    const QString second = f.programFolder() + "Tollward.Midwinter.20250306-170430-2.csv";
    QCOMPARE(f.prompter.texts(FakePrompter::Information),
             (QStringList{GateEditor::ExportMessage(first), GateEditor::ExportMessage(second)}));
    QVERIFY(!ReadTextFileLines(first).join(u'\n').contains("left early"));
    QVERIFY(ReadTextFileLines(second).join(u'\n').contains("left early"));
}

QTEST_MAIN(TestGateEditor)
#include "tst_gateeditor.moc"
