// The main window's shell: command line, folders, backups, title, keyboard, documents,
// the event loop's error handling and the close on SIGTERM.
#include "OffscreenScreen.h"
#include "WindowFixture.h"
#include "app/TollwardApplication.h"
#include "gate/dmTollward.h"
#include "platform/TollwardError.h"
#include "util/IniFile.h"
#include "util/mrvnzUtils.h"
#include "widgets/DesignedSize.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>

#include <csignal>
#include <stdexcept>
#include <sys/stat.h>

class TestMainWindow : public QObject {
    Q_OBJECT

public:
    // Room for the window's designed place, which some cases read back.
    static void initMain() { UseOffscreenScreen(3840, 2160); }

private slots:
    void settingsFileFromTheCommandLine_data();
    void settingsFileFromTheCommandLine();
    void backupAtStartup_data();
    void backupAtStartup();
    void backupFolderThatCannotBeMade();
    void aFailingStartupStepEndsTheSequence();
    void title_data();
    void title();
    void ctrlShiftShowsTheSetupTab();
    void helpOpensTheHelpDocument_data();
    void helpOpensTheHelpDocument();
    void theBuildPutsTheHelpDocumentBesideTheProgram();
    void helpKeys_data();
    void helpKeys();
    void altEChoosesBetweenEventMemberAndEventInfo_data();
    void altEChoosesBetweenEventMemberAndEventInfo();
    void eventDocument_data();
    void eventDocument();
    void eventNameProposesTheBookingFile();
    void ctrlShiftClickScramblesTheEventName();
    void privacyLinkFollowsTheCountry_data();
    void privacyLinkFollowsTheCountry();
    void fixedWidgetRules();
    void windowShrinksToASmallScreen();
    void eventLoopShowsErrorsAndIgnoresSilentAborts();
    void applicationTitleAddsNothingToWindowTitles();
    void sigtermWritesTheSettingsFile();
};

void TestMainWindow::settingsFileFromTheCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("settings"); // "<p>" stands for the program folder
    QTest::newRow("no argument: the program's name with .INI in the program folder")
        << QStringList() << "<p>Tollward.INI";
    QTest::newRow("a relative name lies under the program folder, not the current directory")
        << QStringList{"events/Midwinter.ini"} << "<p>events/Midwinter.ini";
    QTest::newRow("an absolute name is used unchanged") << QStringList{"/srv/gate/Test.ini"} << "/srv/gate/Test.ini";
    QTest::newRow("of two settings files the first is used") << QStringList{"a.ini", "b.ini"} << "<p>a.ini";
    QTest::newRow("an argument without .INI is not a settings file") << QStringList{"FETCH", "x.Ini"} << "<p>x.Ini";
}

void TestMainWindow::settingsFileFromTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, settings);
    WindowFixture f;
    TfmTollwardMain &w = f.create(arguments);
    settings.replace(QLatin1String("<p>"), f.programFolder());
    QCOMPARE(w.SettingsFileName(), settings);
    QCOMPARE(w.DataFolder(), settings.left(settings.lastIndexOf(u'/') + 1));
    QCOMPARE(w.GateRecordsFileName(), w.DataFolder() + QStringLiteral("Tollward.dat"));
    QCOMPARE(w.RegistryFileName(), f.programFolder() + QStringLiteral("MembersTollward.dat"));
}

void TestMainWindow::backupAtStartup_data()
{
    QTest::addColumn<bool>("gateRecords");
    QTest::addColumn<QString>("eventName");
    QTest::addColumn<QString>("backupName");
    QTest::newRow("the gate records file is copied under the time and event name")
        << true << "Midwinter 2025"
        << "20250614-090500.Midwinter 2025.Tollward.dat";
    QTest::newRow("separators in the event name do not lead out of the folder")
        << true << "../up/and\\away"
        << "20250614-090500.__up_and_away.Tollward.dat";
    QTest::newRow("without a gate records file no backup is made") << false << "Midwinter 2025"
                                                                   << "";
}

void TestMainWindow::backupAtStartup()
{
    QFETCH(bool, gateRecords);
    QFETCH(QString, eventName);
    QFETCH(QString, backupName);
    const mode_t oldMask = ::umask(022);
    WindowFixture f;
    f.write(QStringLiteral("events/Midwinter.ini"), "[TfmTollwardMain]\r\nedEventName=" + eventName.toUtf8() + "\r\n");
    if (gateRecords)
        f.write(QStringLiteral("events/Tollward.dat"), "gate records");
    const bool started = f.start({QStringLiteral("events/Midwinter.ini")});
    ::umask(oldMask);
    QVERIFY(started);
    const QString backups = f.programFolder() + QStringLiteral("events/Backups");
    QVERIFY(QFileInfo(backups).isDir());
    const QStringList made = QDir(backups).entryList(QDir::Files);
    QCOMPARE(made, backupName.isEmpty() ? QStringList() : QStringList{backupName});
    if (gateRecords) {
        QCOMPARE(ReadFileBytes(backups + u'/' + backupName), QByteArray("gate records"));
        // A copy of member data, whatever the umask lets others read.
        struct stat status {};
        QVERIFY(::stat(QFile::encodeName(backups + u'/' + backupName).constData(), &status) == 0);
        QCOMPARE(int(status.st_mode & 07777), 0600);
    }
    QCOMPARE(f.prompter.count(), 0);

    // Two more starts in the same second keep the first backup and take the next names.
    if (gateRecords) {
        f.close();
        f.write(QStringLiteral("events/Tollward.dat"), "changed");
        QVERIFY(f.start({QStringLiteral("events/Midwinter.ini")}));
        f.close();
        f.write(QStringLiteral("events/Tollward.dat"), "changed again");
        QVERIFY(f.start({QStringLiteral("events/Midwinter.ini")}));
        QCOMPARE(QDir(backups).entryList(QDir::Files).size(), 3);
        QCOMPARE(ReadFileBytes(backups + u'/' + backupName), QByteArray("gate records"));
        const QString stem = backupName.chopped(4);
        QCOMPARE(ReadFileBytes(backups + u'/' + stem + QStringLiteral("-2.dat")), QByteArray("changed"));
        QCOMPARE(ReadFileBytes(backups + u'/' + stem + QStringLiteral("-3.dat")), QByteArray("changed again"));
        QCOMPARE(f.prompter.count(), 0);
    }
}

void TestMainWindow::backupFolderThatCannotBeMade()
{
    WindowFixture f;
    f.write(QStringLiteral("Backups"), "a file where the folder should be");
    f.write(QStringLiteral("Tollward.dat"), "gate records");
    QVERIFY(f.start());
    const QStringList warnings = f.prompter.texts(FakePrompter::Warning);
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings[0], QStringLiteral("It seems that Tollward can't write to the folder ") + f.programFolder()
                              + QStringLiteral("\r\n\"") + f.programFolder()
                              + QStringLiteral("Backups\" is a file, not a folder.\r\n\r\nPlease install Tollward in "
                                               "another folder (or even drive!) and try again.\r\n\r\nIf you then get "
                                               "the same error message, contact tollward-support@example.org - we'll "
                                               "help!\r\n\r\nTollward goes on without a new backup of the gate "
                                               "records."));
    // Start-up went on to its end.
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Tollward  v2.3.4.5 - "));
}

void TestMainWindow::aFailingStartupStepEndsTheSequence()
{
    WindowFakes fakes;
    TdmGate gate(fakes.prompter, fakes.shell); // outlives the window
    WindowFixture f(fakes);
    f.write(QStringLiteral("Tollward.INI"), "[TfmTollwardMain]\r\nedEventName=Midwinter\r\nedRawBookingsInfo=b.csv\r\n"
                                            "[BookingGridFields]\r\nEmail=No Such Column\r\n");
    f.write(QStringLiteral("b.csv"), "Booking ID,E-mail\r\nB1,ann@example.org\r\n");
    f.clock.time = QDateTime::currentDateTime().addDays(1); // the file is not from the future
    TfmTollwardMain &w = f.create();
    w.SetGateModule(&gate);
    w.show();
    QVERIFY(QTest::qWaitFor([&] { return w.Started(); }, 5000));
    QTest::qWait(20);
    // The import's error is shown once; the title keeps its loading note and the later steps
    // (collapsing the payment box, hiding the signed-in panel) do not run.
    const QStringList errors = f.prompter.texts(FakePrompter::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QLatin1String("Unable to find a column named \"No Such Column\"")),
             qPrintable(errors[0]));
    QCOMPARE(w.windowTitle(),
             QStringLiteral("Tollward  v2.3.4.5 - Midwinter -- loading and converting booking data..."));
    QVERIFY(control<QGroupBox>(w, "rgHowPaid")->height() != 1);
    // The sequence is not tried again on a later activation.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    QCOMPARE(f.prompter.texts(FakePrompter::Error).size(), 1);
    f.close();
}

void TestMainWindow::title_data()
{
    QTest::addColumn<bool>("hasVersion");
    QTest::addColumn<QString>("eventName");
    QTest::addColumn<QString>("title");
    QTest::newRow("the version and the event name") << true << "Midwinter 2025"
                                                    << "Tollward  v2.3.4.5 - Midwinter 2025";
    QTest::newRow("no version information leaves the version out") << false << "Midwinter"
                                                                   << "Tollward  - Midwinter";
    QTest::newRow("no event name") << true << ""
                                   << "Tollward  v2.3.4.5 - ";
}

void TestMainWindow::title()
{
    QFETCH(bool, hasVersion);
    QFETCH(QString, eventName);
    QFETCH(QString, title);
    WindowFixture f;
    f.versionInfo.present = hasVersion;
    f.write(QStringLiteral("Tollward.INI"), "[TfmTollwardMain]\r\nedEventName=" + eventName.toUtf8() + "\r\n");
    QVERIFY(f.start());
    QCOMPARE(f.window->windowTitle(), title);
    // Typing a new name refreshes the title at once.
    control<QLineEdit>(*f.window, "edEventName")->setText(QStringLiteral("Spring"));
    QCOMPARE(f.window->windowTitle(), title.left(title.indexOf(QLatin1String(" - ")) + 3) + QStringLiteral("Spring"));
}

void TestMainWindow::ctrlShiftShowsTheSetupTab()
{
    WindowFixture f;
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    const int setup = control<QTabWidget>(w, "PageControl")->indexOf(control<QWidget>(w, "Setup"));
    QVERIFY(!control<QTabWidget>(w, "PageControl")->isTabVisible(setup));
    QCOMPARE(control<QTabWidget>(w, "PageControl")->currentWidget(), control<QWidget>(w, "SignIn"));
    // Ctrl+Tab alone does not lead to the hidden page.
    QTest::keyClick(control<QLineEdit>(w, "Filter"), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(control<QTabWidget>(w, "PageControl")->currentWidget(), control<QWidget>(w, "SignIn"));
    QVERIFY(!control<QTabWidget>(w, "PageControl")->isTabVisible(setup));

    // The keys held count for the mouse too: a click on Help with Ctrl+Shift held is the
    // registry export (none here), with one of them or none the help document.
    const auto clickOpensHelp = [&] {
        const qsizetype before = f.shell.opened.size();
        QTest::mouseClick(control<QPushButton>(w, "btnHelp"), Qt::LeftButton);
        return f.shell.opened.size() > before;
    };
    QVERIFY(clickOpensHelp());
    QTest::keyPress(control<QLineEdit>(w, "Filter"), Qt::Key_Shift, Qt::ShiftModifier);
    QVERIFY(clickOpensHelp());
    QVERIFY(!control<QTabWidget>(w, "PageControl")->isTabVisible(setup));
    QTest::keyPress(control<QLineEdit>(w, "Filter"), Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
    QVERIFY(control<QTabWidget>(w, "PageControl")->isTabVisible(setup));
    QVERIFY(!clickOpensHelp());
    QTest::keyRelease(control<QLineEdit>(w, "Filter"), Qt::Key_Control, Qt::ShiftModifier);
    QVERIFY(clickOpensHelp());
    QTest::keyRelease(control<QLineEdit>(w, "Filter"), Qt::Key_Shift, Qt::NoModifier);
    QTest::keyPress(control<QLineEdit>(w, "Filter"), Qt::Key_Control, Qt::ControlModifier);
    QVERIFY(clickOpensHelp());
    QTest::keyRelease(control<QLineEdit>(w, "Filter"), Qt::Key_Control, Qt::NoModifier);
    QCOMPARE(f.prompter.count(), 0);

    QVERIFY(control<QLabel>(w, "lblINIFileName")->text().isEmpty());
    control<QTabWidget>(w, "PageControl")->setCurrentIndex(setup);
    QCOMPARE(control<QLabel>(w, "lblINIFileName")->text(), f.defaultSettingsFile());
    control<QTabWidget>(w, "PageControl")->setCurrentWidget(control<QWidget>(w, "SignIn"));
    QVERIFY(!control<QTabWidget>(w, "PageControl")->isTabVisible(setup));
}

void TestMainWindow::helpOpensTheHelpDocument_data()
{
    QTest::addColumn<ShellResult>("answer");
    QTest::addColumn<QString>("warning"); // "<folder>": the program folder
    QTest::newRow("the shell opens the help document") << ShellResult::Opened << QString();
    QTest::newRow("no application for it: the warning about RTF applications")
        << ShellResult::NoApplication
        << "For some reason, Tollward's request to open Tollward.rtf failed.\r\n\r\nThis suggests that you "
           "don't have a valid application for opening RTF files\r\ninstalled on this computer, such as "
           "Wordpad.exe.\r\n\r\nIf you can't resolve this yourself, please contact "
           "tollward-support@example.org - we'll help!";
    QTest::newRow("the document is missing: a warning naming it and the folder it was looked for in")
        << ShellResult::FileMissing
        << "Tollward's help document Tollward.rtf is missing: it was looked for in the folder\r\n\r\n<folder>"
           "\r\n\r\nIt is installed with the Tollward program; installing Tollward again puts it back.\r\n\r\n"
           "If you can't resolve this yourself, please contact tollward-support@example.org - we'll help!";
}

void TestMainWindow::helpOpensTheHelpDocument()
{
    QFETCH(ShellResult, answer);
    QFETCH(QString, warning);
    WindowFixture f;
    QVERIFY(f.start());
    f.shell.result = answer;
    QTest::keyClick(control<QLineEdit>(*f.window, "Filter"), Qt::Key_F1);
    QCOMPARE(f.shell.opened.size(), 1);
    QCOMPARE(f.shell.opened[0].first, QStringLiteral("Tollward.rtf"));
    QCOMPARE(f.shell.opened[0].second, f.programFolder());
    warning.replace(QStringLiteral("<folder>"), f.programFolder());
    QCOMPARE(f.prompter.texts(FakePrompter::Warning), warning.isEmpty() ? QStringList() : QStringList{warning});
    QCOMPARE(f.prompter.count(), warning.isEmpty() ? 0 : 1);
    // btnHelp does the same.
    control<QPushButton>(*f.window, "btnHelp")->click();
    QCOMPARE(f.shell.opened.size(), 2);
}

void TestMainWindow::theBuildPutsTheHelpDocumentBesideTheProgram()
{
    const QString program = QStringLiteral(TOLLWARD_BINARY_DIR "/src/Tollward");
    if (!QFileInfo::exists(program))
        QSKIP("the Tollward program is not built");
    const QString help = QFileInfo(program).path() + QStringLiteral("/Tollward.rtf");
    const QByteArray text = ReadFileBytes(help);
    QVERIFY2(!text.isEmpty(), qPrintable(help));
    QCOMPARE(text, ReadExistingFileBytes(QStringLiteral(TOLLWARD_SOURCE_DIR "/src/app/Tollward.rtf")));
    // A real RTF document: its header, groups that all close, the page's words.
    QVERIFY(text.startsWith("{\\rtf1\\ansi"));
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i; // an escaped character, \{ \} or \\ among them
        else if (text[i] == '{')
            ++depth;
        else if (text[i] == '}' && --depth == 0)
            QCOMPARE(text.mid(i + 1).trimmed(), QByteArray());
        QVERIFY(depth >= 0);
    }
    QCOMPARE(depth, 0);
    QVERIFY(text.contains("At the gate"));
}

void TestMainWindow::helpKeys_data()
{
    QTest::addColumn<bool>("ctrlShift");
    QTest::newRow("F1 alone opens the help document") << false;
    QTest::newRow("F1 with Ctrl and Shift held reaches the help action but opens no document") << true;
}

void TestMainWindow::helpKeys()
{
    QFETCH(bool, ctrlShift);
    WindowFixture f;
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QSignalSpy help(control<QAction>(w, "acHelp"), &QAction::triggered);
    Qt::KeyboardModifiers held;
    if (ctrlShift) {
        held = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::keyPress(control<QLineEdit>(w, "Filter"), Qt::Key_Control, Qt::ControlModifier);
        QTest::keyPress(control<QLineEdit>(w, "Filter"), Qt::Key_Shift, held);
    }
    QTest::keyClick(control<QLineEdit>(w, "Filter"), Qt::Key_F1, held);
    QCOMPARE(help.count(), 1);
    QCOMPARE(f.shell.opened.size(), ctrlShift ? 0 : 1);
}

void TestMainWindow::altEChoosesBetweenEventMemberAndEventInfo_data()
{
    QTest::addColumn<bool>("eventMemberEnabled");
    QTest::newRow("while the event member action is enabled Alt+E runs it") << true;
    QTest::newRow("while it is disabled Alt+E opens the event document") << false;
}

void TestMainWindow::altEChoosesBetweenEventMemberAndEventInfo()
{
    QFETCH(bool, eventMemberEnabled);
    WindowFixture f;
    f.write(QStringLiteral("Tollward.INI"), "[TfmTollwardMain]\r\nedEventName=Midwinter\r\n");
    f.write(QStringLiteral("Midwinter.rtf"), "{\\rtf1 Midwinter}");
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    QVERIFY(!control<QPushButton>(w, "btnEventInfo")->isHidden());
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    control<QAction>(w, "acEventMember")->setEnabled(eventMemberEnabled);
    QSignalSpy eventMember(control<QAction>(w, "acEventMember"), &QAction::triggered);
    QTest::keyClick(control<QLineEdit>(w, "Filter"), Qt::Key_E, Qt::AltModifier);
    if (eventMemberEnabled) {
        QCOMPARE(eventMember.count(), 1);
        QTest::qWait(200); // a button's mnemonic clicks after a short delay
        QCOMPARE(f.shell.opened.size(), 0);
    } else {
        QTRY_COMPARE(f.shell.opened.size(), 1);
        QCOMPARE(f.shell.opened[0].first, QStringLiteral("Midwinter.rtf"));
        QCOMPARE(eventMember.count(), 0);
    }
}

void TestMainWindow::eventDocument_data()
{
    QTest::addColumn<ShellResult>("answer");
    QTest::addColumn<QString>("warning"); // "<folder>": the data folder
    QTest::newRow("the shell opens the event document") << ShellResult::Opened << QString();
    QTest::newRow("no application for it: the warning about RTF applications, with the document's path")
        << ShellResult::NoApplication
        << "For some reason, Tollward's request to open this file failed:\r\n\r\n<folder>Spring.rtf\r\n\r\nThis "
           "suggests that you don't have a valid application for opening RTF files\r\ninstalled on this computer, "
           "such as Wordpad.exe.\r\n\r\nIf you can't resolve this yourself, please contact "
           "tollward-support@example.org - we'll help!";
    QTest::newRow("the document has gone: a warning naming it and the folder it was looked for in")
        << ShellResult::FileMissing
        << "The event document Spring.rtf is missing: it was looked for in the folder\r\n\r\n<folder>\r\n\r\n"
           "It belongs in the folder of the settings file, named after the event.\r\n\r\nIf you can't resolve "
           "this yourself, please contact tollward-support@example.org - we'll help!";
}

void TestMainWindow::eventDocument()
{
    QFETCH(ShellResult, answer);
    QFETCH(QString, warning);
    WindowFixture f;
    f.write(QStringLiteral("Tollward.INI"), "[TfmTollwardMain]\r\nedEventName=Midwinter\r\n");
    f.write(QStringLiteral("Spring.rtf"), "{\\rtf1 Spring}");
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    QVERIFY(control<QPushButton>(w, "btnEventInfo")->isHidden());
    control<QLineEdit>(w, "edEventName")->setText(QStringLiteral("Spring"));
    QVERIFY(!control<QPushButton>(w, "btnEventInfo")->isHidden());

    f.shell.result = answer;
    control<QPushButton>(w, "btnEventInfo")->click();
    QCOMPARE(f.shell.opened.size(), 1);
    QCOMPARE(f.shell.opened[0], qMakePair(QStringLiteral("Spring.rtf"), f.programFolder()));
    warning.replace(QStringLiteral("<folder>"), f.programFolder());
    QCOMPARE(f.prompter.texts(FakePrompter::Warning), warning.isEmpty() ? QStringList() : QStringList{warning});
    QCOMPARE(f.prompter.count(), warning.isEmpty() ? 0 : 1);
}

void TestMainWindow::eventNameProposesTheBookingFile()
{
    WindowFixture f;
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    control<QTabWidget>(w, "PageControl")->setTabVisible(1, true);
    control<QTabWidget>(w, "PageControl")->setCurrentWidget(control<QWidget>(w, "Setup"));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    control<QLineEdit>(w, "edEventName")->setFocus();
    QTRY_VERIFY(control<QLineEdit>(w, "edEventName")->hasFocus());
    QTest::keyClicks(control<QLineEdit>(w, "edEventName"), "Autumn");
    QCOMPARE(control<QLineEdit>(w, "edRawBookingsInfo")->text(), QStringLiteral("Autumn.csv"));
    // Coming back from another program is not entering the box again: the proposal goes on.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(control<QLineEdit>(w, "edEventName"), &back);
    QTest::keyClicks(control<QLineEdit>(w, "edEventName"), "s");
    QCOMPARE(control<QLineEdit>(w, "edRawBookingsInfo")->text(), QStringLiteral("Autumns.csv"));
    QTest::keyClick(control<QLineEdit>(w, "edEventName"), Qt::Key_Backspace);
    QCOMPARE(control<QLineEdit>(w, "edRawBookingsInfo")->text(), QStringLiteral("Autumn.csv"));

    // Entered again with a booking file named, the name is left alone.
    control<QLineEdit>(w, "edRawBookingsInfo")->setFocus();
    control<QLineEdit>(w, "edRawBookingsInfo")->setText(QStringLiteral("bookings.csv"));
    control<QLineEdit>(w, "edEventName")->setFocus();
    QTRY_VERIFY(control<QLineEdit>(w, "edEventName")->hasFocus());
    QTest::keyClicks(control<QLineEdit>(w, "edEventName"), " Feast");
    QCOMPARE(control<QLineEdit>(w, "edEventName")->text(), QStringLiteral("Autumn Feast"));
    QCOMPARE(control<QLineEdit>(w, "edRawBookingsInfo")->text(), QStringLiteral("bookings.csv"));
}

void TestMainWindow::ctrlShiftClickScramblesTheEventName()
{
    WindowFixture f;
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    control<QLineEdit>(w, "edEventName")->setText(QStringLiteral("Secret 42"));
    QTest::mouseClick(control<QLineEdit>(w, "edEventName"), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>(w, "edEventName")->text(), QStringLiteral("Secret 42"));
    QTest::keyPress(control<QLineEdit>(w, "Filter"), Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::mouseClick(control<QLineEdit>(w, "edEventName"), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>(w, "edEventName")->text(),
             RotateChars(QStringLiteral("Secret 42"), PasswordRotationOffset));
}

void TestMainWindow::privacyLinkFollowsTheCountry_data()
{
    QTest::addColumn<bool>("australia");
    QTest::addColumn<QString>("address");
    QTest::newRow("Australia: the regulator's page on the Privacy Act")
        << true << "https://www.oaic.gov.au/privacy/the-privacy-act";
    QTest::newRow("New Zealand: the commissioner's page on the privacy principles")
        << false << "https://www.privacy.org.nz/privacy-act-2020/privacy-principles/";
}

void TestMainWindow::privacyLinkFollowsTheCountry()
{
    QFETCH(bool, australia);
    QFETCH(QString, address);
    WindowFixture f;
    QVERIFY(f.start());
    control<QCheckBox>(*f.window, "cbAustralia")->setChecked(australia);
    QCOMPARE(control<TClickLabel>(*f.window, "PrivacyURL")->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(control<TClickLabel>(*f.window, "PrivacyURL"), Qt::LeftButton);
    QCOMPARE(f.shell.opened.size(), 1);
    QCOMPARE(f.shell.opened[0].first, address);
}

void TestMainWindow::fixedWidgetRules()
{
    WindowFixture f;
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    // Start-up leaves the work area idle.
    QVERIFY(control<QFrame>(w, "pnlAlreadySignedIn")->isHidden());
    QCOMPARE(control<QFrame>(w, "pnlAlreadySignedIn")->geometry(), control(w, "pnlSpecial")->rect());
    QVERIFY(!control<QAction>(w, "acUpdateGateRecord")->isEnabled());
    QVERIFY(!control<QAction>(w, "acSave")->isEnabled());
    QVERIFY(control<QAction>(w, "acCasual")->isEnabled());
    QVERIFY(!control<QPushButton>(w, "btnSaveSignin")->isEnabled());
    QCOMPARE(control<QPushButton>(w, "btnSaveSignin")->text(),
             QStringLiteral("Save Gate Record")); // the Save check ran at start-up
    QCOMPARE(control<QAction>(w, "acSave")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(control<QGroupBox>(w, "rgHowPaid")->height(), 1);
    QCOMPARE(control<QTreeWidget>(w, "lvDetails")->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Every control named by the layout can be found by its name.
    for (const char *name : {"grBook", "grReg", "lvDetails", "pnlEFTPOSTransaction", "rgIDMethod", "rgHowPaid",
                             "stMinor", "Action1", "Action6", "ledNumberplate", "ledGateNotes", "pnlOwedAmount",
                             "pnlAlreadySignedIn", "edClipboardCopy", "cbxPrefix", "Memo1", "Label20", "btnPublish"})
        QVERIFY2(w.findChild<QWidget *>(QLatin1String(name)), name);
    QVERIFY(!w.findChild<QWidget *>(QStringLiteral("Memo1"))->isVisibleTo(&w));
}

void TestMainWindow::windowShrinksToASmallScreen()
{
    WindowFixture f;
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    // A gate laptop's screen: everything still fits, the panels keep their sizes.
    w.resize(800, 500);
    QTRY_COMPARE(w.size(), QSize(800, 500));
    QCOMPARE(control(w, "pnlTop")->height(), DesignedSize(140, w.font()));
    QVERIFY(control(w, "pnlSpecial")->width() > 0);
}

namespace {
class Thrower : public QObject {
public:
    bool silent = false;
    bool unexpected = false;
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        if (silent)
            throw SilentAbort();
        if (unexpected)
            throw std::length_error("vector too long");
        throw TollwardError(QStringLiteral("The booking file lacks the column \"Email\"."));
    }
};
} // namespace

void TestMainWindow::eventLoopShowsErrorsAndIgnoresSilentAborts()
{
    auto *app = qobject_cast<TollwardApplication *>(qApp);
    QVERIFY(app);
    FakePrompter prompter;
    app->setPrompter(&prompter);
    Thrower thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QTRY_COMPARE(prompter.texts(FakePrompter::Error),
                 QStringList{QStringLiteral("The booking file lacks the column \"Email\".")});
    thrower.silent = true;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QTest::qWait(20);
    QCOMPARE(prompter.count(), 1);
    // Anything else a handler lets through is said once too, and the program goes on.
    thrower.silent = false;
    thrower.unexpected = true;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QTRY_COMPARE(prompter.count(), 2);
    QVERIFY(prompter.texts(FakePrompter::Error).last().contains(QStringLiteral("vector too long")));
    app->setPrompter(nullptr);
}

void TestMainWindow::applicationTitleAddsNothingToWindowTitles()
{
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Tollward"));
    QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Tollward"));
    // A display name set on its own is appended to every window title by the desktop
    // ("Tollward  v1.0.0.1 - Midwinter — Tollward"); one that follows the name is not.
    QApplication::setApplicationName(QStringLiteral("Renamed"));
    const QString displayName = QApplication::applicationDisplayName();
    QApplication::setApplicationName(QStringLiteral("Tollward"));
    QCOMPARE(displayName, QStringLiteral("Renamed"));
}

void TestMainWindow::sigtermWritesTheSettingsFile()
{
    const QString program = QStringLiteral(TOLLWARD_BINARY_DIR "/src/Tollward");
    if (!QFileInfo::exists(program))
        QSKIP("the Tollward program is not built");
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("Gate.INI"));
    {
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[TfmTollwardMain]\r\nedTollward=JB\r\n[Transforms]\r\nKeep=me\r\n");
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // On the test's own offscreen screen, which has room for the window's designed place.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               platform.startsWith("offscreen") ? QString::fromLocal8Bit(platform) : QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, {settings});
    QVERIFY(process.waitForStarted());
    // The Backups folder appears with the start-up sequence, after the signals are taken over.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(dir.filePath(QStringLiteral("Backups"))).isDir(), 10000);
    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const IniFile ini = IniFile::load(settings);
    QCOMPARE(ini.readString(QStringLiteral("TfmTollwardMain"), QStringLiteral("edTollward")), QStringLiteral("JB"));
    QCOMPARE(ini.readString(QStringLiteral("TfmTollwardMain"), QStringLiteral("WindowPos")),
             QStringLiteral("197,453,%1,%2")
                 .arg(DesignedSize(577, QApplication::font()))
                 .arg(DesignedSize(1066, QApplication::font())));
    QCOMPARE(ini.sectionLines(QStringLiteral("Transforms")), QStringList{QStringLiteral("Keep=me")});
}

int main(int argc, char **argv)
{
    TestMainWindow::initMain();
    // The real application object, so its event loop handler is the one under test.
    TollwardApplication app(argc, argv);
    TestMainWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
