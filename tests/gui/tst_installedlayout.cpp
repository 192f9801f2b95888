// The window of an installed program: the executable in usr/bin, the help in usr/share/tollward,
// and what the program writes (settings, registry, review copies, backups) in the user's data
// folder, so nothing is ever written into the installed folders.
#include "RegistryWindow.h"
#include "registry/dmMRVAReg.h"
#include "registry/dmMRVNZREG.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

struct InstalledWindow {
    WindowFixture f; // the fakes; its temporary folder holds the whole layout
    FakeHttp http;
    TdmMRVNZ nzRegistry{f.prompter, f.clock, http};
    TdmMRVA registry{f.prompter, f.clock, http};
    QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");

    QString root() const { return f.programFolder(); }
    QString bin() const { return root() + QStringLiteral("usr/bin/"); }
    QString shared() const { return root() + QStringLiteral("usr/share/tollward/"); }
    QString user() const { return root() + QStringLiteral("home/.local/share/tollward/"); }

    InstalledWindow()
    {
        QDir().mkpath(bin());
        f.write(QStringLiteral("usr/share/tollward/Tollward.rtf"), "{\\rtf1\\ansi help}");
        qputenv("XDG_DATA_HOME", (root() + QStringLiteral("home/.local/share")).toUtf8());
    }
    ~InstalledWindow()
    {
        f.window.reset(); // before the environment is put back
        if (savedDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedDataHome);
    }
    TfmTollwardMain &create(const QStringList &arguments)
    {
        f.window = std::make_unique<TfmTollwardMain>(f.services(), bin() + QStringLiteral("Tollward"), arguments);
        return *f.window;
    }
    bool start(const QStringList &arguments, bool withRegistry)
    {
        create(arguments);
        if (withRegistry)
            f.window->SetRegistryModules(&nzRegistry, &registry);
        f.window->show();
        return QTest::qWaitFor([this] { return f.window->Started(); }, 5000);
    }
    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

} // namespace

class TestInstalledLayout : public QObject {
    Q_OBJECT

private slots:
    void foldersOfTheInstalledProgram_data();
    void foldersOfTheInstalledProgram();
    void startUpAndCloseWriteOnlyTheUsersFolder();
    void helpComesFromTheInstalledFiles_data();
    void helpComesFromTheInstalledFiles();
};

void TestInstalledLayout::foldersOfTheInstalledProgram_data()
{
    // "<user>": the user's data folder for Tollward; "<root>": the temporary folder.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("settingsFile");
    QTest::newRow("no settings file named: Tollward.INI in the user's data folder")
        << QStringList{} << "<user>Tollward.INI";
    QTest::newRow("a relative name: under the user's data folder, not the current folder")
        << QStringList{"events/Midwinter.ini"} << "<user>events/Midwinter.ini";
    QTest::newRow("a full name: as given") << QStringList{"<root>gate/Test.ini"} << "<root>gate/Test.ini";
}

void TestInstalledLayout::foldersOfTheInstalledProgram()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, settingsFile);
    InstalledWindow w;
    arguments.replaceInStrings(QStringLiteral("<root>"), w.root());
    settingsFile.replace(QStringLiteral("<user>"), w.user()).replace(QStringLiteral("<root>"), w.root());
    TfmTollwardMain &window = w.create(arguments);
    QCOMPARE(window.ProgramFolder(), w.user());
    QCOMPARE(window.SettingsFileName(), settingsFile);
    QCOMPARE(window.DataFolder(), QFileInfo(settingsFile).path() + u'/');
    QCOMPARE(window.RegistryFileName(), w.user() + QStringLiteral("MembersTollward.dat"));
    QCOMPARE(window.GateRecordsFileName(), window.DataFolder() + QStringLiteral("Tollward.dat"));
    QVERIFY(QFileInfo(w.user()).isDir());
}

void TestInstalledLayout::startUpAndCloseWriteOnlyTheUsersFolder()
{
    InstalledWindow w;
    // The steward's files, where the installed program looks for them.
    w.f.write(QStringLiteral("home/.local/share/tollward/Tollward.INI"), registrySettings);
    w.f.write(QStringLiteral("home/.local/share/tollward/groups.csv"), "Southmere,Barony of Thornwick,101,Barony\r\n");
    QVERIFY(w.start({QStringLiteral("FETCH")}, true));
    QCOMPARE(control<QLineEdit>(*w.f.window, "edEventName")->text(), QStringLiteral("Midwinter"));
    QCOMPARE(w.f.prompter.texts(FakePrompter::Information),
             QStringList{QStringLiteral("The data file ") + w.user()
                         + QStringLiteral("MembersTollward.dat does not exist.\r\nCreating and using an empty copy.")});
    QVERIFY(w.registry.IsGroupOfficer(QStringLiteral("101")));
    w.f.window->close();

    QVERIFY(QFileInfo(w.user() + QStringLiteral("MembersTollward.dat")).isFile());
    QVERIFY(QFileInfo(w.user() + QStringLiteral("Backups")).isDir());
    QVERIFY(ReadFileBytes(w.user() + QStringLiteral("Tollward.INI")).contains("edEventName=Midwinter"));
    QCOMPARE(InstalledWindow::entries(w.bin()), QStringList());
    QCOMPARE(InstalledWindow::entries(w.shared()), QStringList{"Tollward.rtf"});
}

void TestInstalledLayout::helpComesFromTheInstalledFiles_data()
{
    QTest::addColumn<ShellResult>("answer");
    QTest::addColumn<bool>("warned");
    QTest::newRow("opened from share/tollward") << ShellResult::Opened << false;
    QTest::newRow("missing: the warning names share/tollward") << ShellResult::FileMissing << true;
}

void TestInstalledLayout::helpComesFromTheInstalledFiles()
{
    QFETCH(ShellResult, answer);
    QFETCH(bool, warned);
    InstalledWindow w;
    QVERIFY(w.start({}, false));
    w.f.shell.result = answer;
    QTest::keyClick(control<QLineEdit>(*w.f.window, "Filter"), Qt::Key_F1);
    QCOMPARE(w.f.shell.opened.size(), 1);
    QCOMPARE(w.f.shell.opened[0].first, QStringLiteral("Tollward.rtf"));
    QCOMPARE(w.f.shell.opened[0].second, w.shared());
    const QStringList warnings = w.f.prompter.texts(FakePrompter::Warning);
    QCOMPARE(warnings.size(), warned ? 1 : 0);
    if (warned)
        QVERIFY(warnings[0].contains(QStringLiteral("\r\n\r\n") + w.shared() + QStringLiteral("\r\n\r\n")));
}

QTEST_MAIN(TestInstalledLayout)
#include "tst_installedlayout.moc"
