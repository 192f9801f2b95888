// The registry export from Ctrl+Shift+F1: the visible members in the registry's order, every
// value quoted so a spreadsheet reads it back as written, the file the owner's alone, and
// everything put back when the file cannot be written.
#include "RegistryWindow.h"
#include "table/DateTime.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <utility>

using registrylines::au;

namespace {

// Reads comma-delimited text as spreadsheets do: a quoted value may hold commas, line breaks
// and doubled double quotes; records end in CR LF.
QList<QStringList> readCsv(const QString &text, bool *wellFormed)
{
    QList<QStringList> records;
    QStringList record;
    QString value;
    bool quoted = false;
    *wellFormed = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != u'"')
                value += c;
            else if (i + 1 < text.size() && text[i + 1] == u'"')
                value += text[++i];
            else
                quoted = false;
        } else if (c == u'"' && value.isEmpty()) {
            quoted = true;
        } else if (c == u',') {
            record << std::exchange(value, QString());
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
            record << std::exchange(value, QString());
            records << std::exchange(record, QStringList());
        } else {
            *wellFormed = false; // text outside quotes: the quoting went wrong
            value += c;
        }
    }
    if (quoted || !value.isEmpty() || !record.isEmpty())
        *wellFormed = false; // the last record did not end in CR LF
    return records;
}

struct ExportWindow : RegistryWindow {
    explicit ExportWindow(bool bookingsToo = false) : RegistryWindow(bookingsToo)
    {
        http.auBody =
            QStringList{au({{1, "101"}, {2, "Smith"}, {3, "Ann"}, {16, "31/12/2026"}, {18, "True"}, {20, "1/6/2025"}}),
                        au({{1, "102"}, {2, "Smithers"}, {3, "Bob"}}), au({{1, "103"}, {2, "Smithson"}, {3, "Cy"}}),
                        au({{1, "104"}, {2, "Jones"}, {3, "Dee"}})}
                .join(QStringLiteral("\r\n"));
    }
    QString reports() { return f.programFolder() + QStringLiteral("Reports/"); }
    // Ctrl+Shift+F1, as gate staff press it.
    void pressExportKeys()
    {
        TfmTollwardMain &window = *f.window;
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::keyPress(control<QLineEdit>(window, "Filter"), Qt::Key_Control, Qt::ControlModifier);
        QTest::keyPress(control<QLineEdit>(window, "Filter"), Qt::Key_Shift, held);
        QTest::keyClick(control<QLineEdit>(window, "Filter"), Qt::Key_F1, held);
        QTest::keyRelease(control<QLineEdit>(window, "Filter"), Qt::Key_Shift, Qt::ControlModifier);
        QTest::keyRelease(control<QLineEdit>(window, "Filter"), Qt::Key_Control, Qt::NoModifier);
    }
    QList<QStringList> exported(const QString &fileName)
    {
        bool wellFormed = false;
        const QList<QStringList> records = readCsv(QString::fromUtf8(ReadFileBytes(fileName)), &wellFormed);
        if (!wellFormed)
            qWarning("not well-formed: %s", ReadFileBytes(fileName).constData());
        return wellFormed ? records : QList<QStringList>();
    }
};

} // namespace

class TestRegistryExport : public QObject {
    Q_OBJECT

private slots:
    void exportsTheVisibleMembers();
    void noVisibleMembersAsksNothing_data();
    void noVisibleMembersAsksNothing();
    void valuesReadBackAsWritten_data();
    void valuesReadBackAsWritten();
    void failureOrCancelPutsEverythingBack_data();
    void failureOrCancelPutsEverythingBack();
    void signInKeepsItsRecord();
    void reportsFolderIsMadeBesideTheSettingsFile();
};

void TestRegistryExport::exportsTheVisibleMembers()
{
    ExportWindow w;
    QVERIFY(w.start({"FETCH"}));
    TfmTollwardMain &window = *w.f.window;
    QTest::keyClicks(control<QLineEdit>(window, "Filter"), "smith");
    QCOMPARE(w.rows(), 3);
    w.clickTitle(0); // Last Name descending
    const QString fileName = w.reports() + QStringLiteral("members.csv");
    w.f.fileDialogs.answers = QStringList{fileName};
    w.pressExportKeys();

    QCOMPARE(w.f.fileDialogs.asked, QStringList{"Export to comma-delimited file..."});
    QCOMPARE(w.f.fileDialogs.folders, QStringList{w.reports()});
    QCOMPARE(w.f.fileDialogs.filters, QStringList{"CSV files (*.csv)"});
    QCOMPARE(w.f.fileDialogs.suffixes, QStringList{"csv"});
    const QList<QStringList> records = w.exported(fileName);
    QCOMPARE(records.size(), 4);
    const QStringList &header = records[0];
    QCOMPARE(header.size(), 35);
    QCOMPARE(header.first(), QStringLiteral("Member Number"));
    QCOMPARE(header.last(), QStringLiteral("Comment"));
    // In the registry's order; dates in the export's format, the short date format untouched.
    QStringList numbers;
    for (const QStringList &record : records.mid(1)) {
        QCOMPARE(record.size(), 35);
        numbers << record.first();
    }
    QCOMPARE(numbers, (QStringList{"103", "102", "101"}));
    const QStringList &ann = records[3];
    QCOMPARE(ann[header.indexOf(QStringLiteral("Expiry Month"))], QStringLiteral("31/12/26"));
    QCOMPARE(ann[header.indexOf(QStringLiteral("Transaction Date"))], QStringLiteral("01/06/25"));
    QCOMPARE(ann[header.indexOf(QStringLiteral("Under 18"))], QStringLiteral("True"));
    QCOMPARE(ann[header.indexOf(QStringLiteral("Address 1"))], QString());
    QCOMPARE(ShortDateFormat(), QStringLiteral("dd/mm/yyyy"));
    QCOMPARE(control<QLabel>(window, "Status")->text(), QStringLiteral("Exported 3 records to ") + fileName);
    QCOMPARE(w.f.shell.opened.size(), 1);
    QCOMPARE(w.f.shell.opened[0].second + w.f.shell.opened[0].first, fileName); // in its folder
    // Members' addresses and telephone numbers: for the owner's eyes only.
    QCOMPARE(QFile::permissions(fileName) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    QCOMPARE(w.rows(), 3);
    w.close();
}

void TestRegistryExport::noVisibleMembersAsksNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("filter");
    QTest::newRow("a filter that hides every member") << QStringList{"FETCH"} << "zzz";
    QTest::newRow("an empty registry") << QStringList{} << "";
}

void TestRegistryExport::noVisibleMembersAsksNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, filter);
    ExportWindow w;
    QVERIFY(w.start(arguments));
    QTest::keyClicks(control<QLineEdit>(*w.f.window, "Filter"), filter);
    QCOMPARE(w.rows(), 0);
    w.f.prompter.clear();
    w.pressExportKeys();
    QCOMPARE(w.f.prompter.texts(FakePrompter::Information),
             QStringList{"There are no visible members to export, please change the filters!"});
    QVERIFY(w.f.fileDialogs.asked.isEmpty());
    QVERIFY(w.f.shell.opened.isEmpty());
    w.close();
}

void TestRegistryExport::valuesReadBackAsWritten_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("a double quote inside a value is doubled") << "MRV Name"
                                                              << "Ann \"the Bold\""
                                                              << "\"Ann \"\"the Bold\"\"\"";
    QTest::newRow("a line break in a comment stays inside its quotes") << "Comment"
                                                                       << "gate: photo ID\r\nnext line"
                                                                       << "\"gate: photo ID\r\nnext line\"";
    QTest::newRow("a comma stays inside its quotes") << "Comment"
                                                     << "late, then early"
                                                     << "\"late, then early\"";
}

void TestRegistryExport::valuesReadBackAsWritten()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, written);
    ExportWindow w;
    QVERIFY(w.start({"FETCH"}));
    TClientDataSet &members = w.registry.cdsMembers;
    QVERIFY(members.Locate(QStringLiteral("Member Number"), {104}));
    members.Edit();
    members.FieldByName(field).SetAsString(value);
    members.Post();
    QTest::keyClicks(control<QLineEdit>(*w.f.window, "Filter"), "jones");
    QCOMPARE(w.rows(), 1);
    const QString fileName = w.reports() + QStringLiteral("jones.csv");
    w.f.fileDialogs.answers = QStringList{fileName};
    w.pressExportKeys();
    const QList<QStringList> records = w.exported(fileName);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[1].size(), 35);
    QCOMPARE(records[1][0], QStringLiteral("104"));
    QCOMPARE(records[1][records[0].indexOf(field)], value);
    QVERIFY(QString::fromUtf8(ReadFileBytes(fileName)).contains(written));
    QCOMPARE(control<QLabel>(*w.f.window, "Status")->text(), QStringLiteral("Exported 1 records to ") + fileName);
    w.close();
}

void TestRegistryExport::failureOrCancelPutsEverythingBack_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("the file cannot be written") << false;
    QTest::newRow("the dialog is cancelled") << true;
}

void TestRegistryExport::failureOrCancelPutsEverythingBack()
{
    QFETCH(bool, cancel);
    ExportWindow w;
    QVERIFY(w.start({"FETCH"}));
    const QString status = control<QLabel>(*w.f.window, "Status")->text();
    const QString fileName = w.f.programFolder() + QStringLiteral("missing/folder/members.csv");
    if (!cancel)
        w.f.fileDialogs.answers = QStringList{fileName};
    w.f.prompter.clear();
    w.pressExportKeys();
    QCOMPARE(w.f.fileDialogs.asked.size(), 1);
    const QStringList errors = w.f.prompter.texts(FakePrompter::Error);
    QCOMPARE(errors.size(), cancel ? 0 : 1);
    if (!cancel)
        QVERIFY2(errors[0].contains(fileName), qPrintable(errors[0]));
    QVERIFY(!QFile::exists(fileName));
    QVERIFY(w.f.shell.opened.isEmpty());
    QCOMPARE(control<QLabel>(*w.f.window, "Status")->text(), status);
    QVERIFY(!w.registry.cdsMembers.ControlsDisabled());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(ShortDateFormat(), QStringLiteral("dd/mm/yyyy"));
    QCOMPARE(w.rows(), 6); // the grid shows the registry again
    w.close();
}

void TestRegistryExport::signInKeepsItsRecord()
{
    ExportWindow w(true);
    QVERIFY(w.start({"FETCH"}));
    TfmTollwardMain &window = *w.f.window;
    w.clickCell(control<QTableView>(window, "grBook"),
                int(w.column(control<QTableView>(window, "grBook"), 0).indexOf(QStringLiteral("Ann Smith"))));
    const auto current = [&w] { return w.grid()->currentIndex().siblingAtColumn(3).data().toString(); };
    QCOMPARE(current(), QStringLiteral("101"));
    QVERIFY(window.SignInStateOnScreen().RegistryMatch);
    const QString fileName = w.reports() + QStringLiteral("all.csv");
    w.f.fileDialogs.answers = QStringList{fileName};
    w.pressExportKeys();
    QCOMPARE(w.exported(fileName).size(), 1 + w.rows());
    // The person is still matched to their own record, not to the first one exported.
    QCOMPARE(current(), QStringLiteral("101"));
    QCOMPARE(w.registry.cdsMembers.FieldByName(QStringLiteral("Member Number")).AsInteger(), 101);
    QVERIFY(window.SignInStateOnScreen().RegistryMatch);
    w.close();
}

void TestRegistryExport::reportsFolderIsMadeBesideTheSettingsFile()
{
    // A settings file not there yet, in folders not there yet: the export offers the Reports
    // folder of the settings file's folder, made when missing.
    ExportWindow w;
    w.http.nzBody = w.http.auBody; // the default hosts: both answered with members
    QVERIFY(w.start({QStringLiteral("FETCH"), QStringLiteral("a/b/Event.ini")}));
    QVERIFY(w.rows() > 0);
    w.pressExportKeys(); // the save dialog cancelled
    const QString reports = w.f.programFolder() + QStringLiteral("a/b/Reports/");
    QCOMPARE(w.f.fileDialogs.asked, QStringList{"Export to comma-delimited file..."});
    QCOMPARE(w.f.fileDialogs.folders, QStringList{reports});
    QVERIFY(QFileInfo(reports).isDir());
    w.close();
}

QTEST_MAIN(TestRegistryExport)
#include "tst_registryexport.moc"
