// The gate records file has one writer: a second window on the same event is refused and
// changes nothing, a command that would append while a window holds the file is refused,
// and the records editor never writes over records another program added meanwhile.
#include "EditorFixture.h"
#include "gate/GateEdits.h"
#include "gate/GateFileLock.h"
#include "gate/dmTollward.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSysInfo>

namespace {

QStringList storedNames(const QString &gateFile)
{
    FakePrompter prompter;
    FakeShell shell;
    TdmGate stored(prompter, shell);
    stored.LoadGateRecords(gateFile);
    QStringList names;
    for (stored.cdsGate.First(); !stored.cdsGate.Eof(); stored.cdsGate.Next())
        names << stored.cdsGate.FieldByName(QStringLiteral("Gate ID")).AsString() + u' '
                     + stored.cdsGate.FieldByName(QStringLiteral("Mundane Name")).AsString();
    return names;
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestGateWriters : public QObject {
    Q_OBJECT

private slots:
    void aSecondWindowOnTheEventIsRefusedAndTheFirstKeepsEveryRecord();
    void aCommandCannotAppendWhileTheEditorIsOpen();
    void theEditorKeepsWhatAnotherProgramWroteWhileItWasOpen();
};

void TestGateWriters::aSecondWindowOnTheEventIsRefusedAndTheFirstKeepsEveryRecord()
{
    WindowFakes firstFakes;
    TdmGate firstGate(firstFakes.prompter, firstFakes.shell); // outlives the window
    WindowFixture first(firstFakes);
    first.write(QStringLiteral("Tollward.INI"), kEditorSettings);
    first.write(QStringLiteral("bookings.csv"), kEditorBookings);
    first.clock.time = QDateTime::currentDateTime().addDays(1);
    const QString gateFile = first.programFolder() + QStringLiteral("Tollward.dat");
    {
        TdmGate before(first.prompter, first.shell);
        before.LoadGateRecords(gateFile);
        before.AppendGateRecord(editorGateLine("05/03/2025 09:15", "B12", "Ann Smith", "", "", ""));
    }
    QVERIFY(first.startWith(&firstGate, nullptr, nullptr));
    QCOMPARE(firstGate.AppendGateRecord(editorGateLine("05/03/2025 09:20", "B1", "Bob Osmium", "", "", "")),
             QStringLiteral("A002"));
    const QByteArray settings = ReadFileBytes(first.defaultSettingsFile());
    const QStringList backups = folderEntries(first.programFolder() + QStringLiteral("Backups"));
    QCOMPARE(backups.size(), 1);

    // The same event started again from the menu, an hour later.
    WindowFakes secondFakes;
    TdmGate secondGate(secondFakes.prompter, secondFakes.shell);
    WindowFixture second(secondFakes);
    second.clock.time = first.clock.time.addSecs(3600);
    QVERIFY(second.startWith(&secondGate, nullptr, nullptr, {first.defaultSettingsFile()}));
    QTRY_VERIFY(!second.window->isVisible());
    const QStringList told = second.prompter.texts(FakePrompter::Error);
    QCOMPARE(second.prompter.count(), 1);
    QCOMPARE(told.size(), 1);
    const QString expectedHolder = QStringLiteral("(process %1 on computer %2) since ")
                                       .arg(QCoreApplication::applicationPid())
                                       .arg(QSysInfo::machineHostName());
    QVERIFY2(told[0].contains(gateFile) && told[0].contains(expectedHolder), qPrintable(told[0]));
    QVERIFY2(told[0].contains(QStringLiteral("This window closes without changing anything")), qPrintable(told[0]));
    QVERIFY(secondGate.GateFileName().isEmpty()); // never read the records
    second.window.reset();

    QCOMPARE(ReadFileBytes(first.defaultSettingsFile()), settings);
    QCOMPARE(folderEntries(first.programFolder() + QStringLiteral("Backups")), backups);
    // Within one process too, the file has one holder.
    GateFileLock another(gateFile);
    QVERIFY(!another.TryLock());

    QCOMPARE(firstGate.AppendGateRecord(editorGateLine("05/03/2025 09:30", "B3", "Cy Ng", "", "", "")),
             QStringLiteral("A003"));
    QCOMPARE(storedNames(gateFile), (QStringList{"A001 Ann Smith", "A002 Bob Osmium", "A003 Cy Ng"}));
    QCOMPARE(first.prompter.count(), 0);
}

void TestGateWriters::aCommandCannotAppendWhileTheEditorIsOpen()
{
    EditorFixture f;
    QVERIFY(f.startWithRecords());
    f.prompter.answers = {true}; // delete Cy Ng
    QProcess append;
    const int shown = f.runEditor({[&](TfmTollwardEdit &editor) {
        editorDelete(editor, "Cy Ng");
        append.start(QStringLiteral(TOLLWARD_BINARY_DIR "/src/tollward-data"),
                     {QStringLiteral("gate-append"), f.gateFile(),
                      editorGateLine("06/03/2025 09:00", "B7", "Dee Walker", "", "", "")});
        QVERIFY(append.waitForFinished(10000));
        editor.btnSave->click();
    }});
    QCOMPARE(shown, 1);
    QCOMPARE(append.exitStatus(), QProcess::NormalExit);
    QCOMPARE(append.exitCode(), 1);
    const QString err = QString::fromUtf8(append.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("is held by")) && err.contains(QStringLiteral("Nothing was stored.")),
             qPrintable(err));
    QVERIFY(append.readAllStandardOutput().isEmpty());
    QCOMPARE(storedNames(f.gateFile()), (QStringList{"A001 Ann Smith", "A002 Bob Osmium"}));
}

// Where the lock cannot hold (a program that does not take it), the check before every
// write still keeps the editor from writing over what it has not read.
void TestGateWriters::theEditorKeepsWhatAnotherProgramWroteWhileItWasOpen()
{
    EditorFixture f;
    QVERIFY(f.startWithRecords());
    f.prompter.answers = {true}; // delete Cy Ng
    const int shown = f.runEditor({[&](TfmTollwardEdit &editor) {
        editorDelete(editor, "Cy Ng");
        FakePrompter quiet;
        FakeShell shell;
        TdmGate other(quiet, shell);
        other.LoadGateRecords(f.gateFile());
        QCOMPARE(other.AppendGateRecord(editorGateLine("06/03/2025 09:00", "B7", "Dee Walker", "", "", "")),
                 QStringLiteral("A004"));
        editor.btnSave->click();
    }});
    QCOMPARE(shown, 1);
    // The file won for every record it holds: Cy's deletion was not written over it.
    QCOMPARE(storedNames(f.gateFile()),
             (QStringList{"A001 Ann Smith", "A002 Bob Osmium", "A003 Cy Ng", "A004 Dee Walker"}));
    const QStringList warned = f.prompter.texts(FakePrompter::Warning);
    QCOMPARE(warned.size(), 1);
    QVERIFY2(warned[0].contains(QStringLiteral("was changed by another program")), qPrintable(warned[0]));
    QVERIFY2(warned[0].contains(QStringLiteral("the file's version was kept")), qPrintable(warned[0]));
    // The window's records are the file's now.
    QCOMPARE(f.gate.cdsGate.RecordCount(), 4);
    // The edit log does not claim a deletion the file never saw.
    if (QFile::exists(f.logFile()))
        for (const QStringList &record : ReadGateEditLog(f.logFile()))
            QVERIFY2(!record.contains(QStringLiteral("Record deleted")), qPrintable(record.join(u',')));
}

QTEST_MAIN(TestGateWriters)
#include "tst_gatewriters.moc"
