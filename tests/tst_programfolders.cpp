// Where the program keeps its program-folder files: beside the executable, or, installed, the
// user's data folder for what it writes and share/tollward for what was installed with it.
#include "util/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestProgramFolders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void foldersFollowTheLayout_data();
    void foldersFollowTheLayout();

private:
    QTemporaryDir m_dir;
    QByteArray m_savedDataHome;
};

void TestProgramFolders::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/home/.local/share")).toUtf8());
}

void TestProgramFolders::cleanupTestCase()
{
    if (m_savedDataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", m_savedDataHome);
}

void TestProgramFolders::foldersFollowTheLayout_data()
{
    // Paths under the temporary folder; "<user>" is the user's data folder for Tollward.
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QStringList>("folders"); // made before the question is asked
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("shared");
    QTest::addColumn<bool>("installed");

    QTest::newRow("the build tree: everything beside the program")
        << "build/src/Tollward" << QStringList{"build/src"} << "build/src/"
        << "build/src/" << false;
    QTest::newRow("installed under /usr: the user's data folder, and share/tollward for the help")
        << "usr/bin/Tollward" << QStringList{"usr/bin", "usr/share/tollward"} << "<user>"
        << "usr/share/tollward/" << true;
    QTest::newRow("tollward-data installed beside it sees the same folders")
        << "usr/bin/tollward-data" << QStringList{"usr/bin", "usr/share/tollward"} << "<user>"
        << "usr/share/tollward/" << true;
    QTest::newRow("installed under another prefix")
        << "opt/gate/bin/Tollward" << QStringList{"opt/gate/bin", "opt/gate/share/tollward"} << "<user>"
        << "opt/gate/share/tollward/" << true;
    QTest::newRow("a bin folder without share/tollward beside it: a copied program, files beside it")
        << "copy/bin/Tollward" << QStringList{"copy/bin", "copy/share"} << "copy/bin/"
        << "copy/bin/" << false;
}

void TestProgramFolders::foldersFollowTheLayout()
{
    QFETCH(QString, executable);
    QFETCH(QStringList, folders);
    QFETCH(QString, program);
    QFETCH(QString, shared);
    QFETCH(bool, installed);
    const QString root = m_dir.path() + u'/';
    const QString user = root + QStringLiteral("home/.local/share/tollward/");
    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(root + folder));
    QDir(user).removeRecursively();

    const ProgramFolders found = ProgramFoldersOf(root + executable);
    QCOMPARE(found.program, program == QLatin1String("<user>") ? user : root + program);
    QCOMPARE(found.shared, root + shared);
    QCOMPARE(found.installed, installed);
    // The folder the program writes to is there for its first file; nothing is made elsewhere.
    QVERIFY(QFileInfo(found.program).isDir());
    QCOMPARE(QFileInfo::exists(user), installed);
    if (installed)
        QCOMPARE(QFileInfo(user).permissions() & (0x7000 | 0x0077), // owner, group, others
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_GUILESS_MAIN(TestProgramFolders)
#include "tst_programfolders.moc"
