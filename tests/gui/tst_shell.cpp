// The desktop shell as the program uses it: the opener command run with the document or
// address as its one argument, and its exit status read as opened, file missing or no
// application. A stand-in opener script records what it was given.
#include "TestFiles.h"
#include "platform/QtShell.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An opener that writes its arguments, one a line, to a file and ends with the given status.
QString writeOpener(const QTemporaryDir &dir, int status, int sleepSeconds = 0)
{
    const QString name = dir.filePath(QStringLiteral("opener"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the opener");
    QByteArray script = "#!/bin/sh\n";
    if (sleepSeconds > 0)
        script += "sleep " + QByteArray::number(sleepSeconds) + "\n";
    script += "printf '%s\\n' \"$#\" \"$@\" > '" + dir.filePath(QStringLiteral("arguments")).toUtf8() + "'\n";
    script += "exit " + QByteArray::number(status) + "\n";
    file.write(script);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return name;
}

// None when the opener did not run.
QStringList argumentsGiven(const QTemporaryDir &dir)
{
    return ReadFileText(dir.filePath(QStringLiteral("arguments"))).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestShell : public QObject {
    Q_OBJECT

private slots:
    void openerStatusTellsTheResult_data();
    void openerStatusTellsTheResult();
    void aMissingDocumentIsNotHandedOver();
    void noOpenerMeansNoApplication();
    void anOpenerStillRunningHasOpenedIt();
};

void TestShell::openerStatusTellsTheResult_data()
{
    QTest::addColumn<QString>("name"); // a file created in the working folder, or an address
    QTest::addColumn<int>("status");
    QTest::addColumn<ShellResult>("result");
    QTest::addColumn<QString>("handedOver"); // "<folder>": the working folder

    QTest::newRow("status 0: opened") << "Tollward.rtf" << 0 << ShellResult::Opened << "<folder>Tollward.rtf";
    QTest::newRow("status 3, no tool or application for it: no application")
        << "Tollward.rtf" << 3 << ShellResult::NoApplication << "<folder>Tollward.rtf";
    QTest::newRow("status 4, the application failed: no application")
        << "Tollward.rtf" << 4 << ShellResult::NoApplication << "<folder>Tollward.rtf";
    QTest::newRow("status 2, the opener found no file: file missing")
        << "Tollward.rtf" << 2 << ShellResult::FileMissing << "<folder>Tollward.rtf";
    QTest::newRow("a name with blanks, quotes and a semicolon arrives whole, as one argument")
        << "Mid winter; it's $(touch pwned).rtf" << 0 << ShellResult::Opened
        << "<folder>Mid winter; it's $(touch pwned).rtf";
    QTest::newRow("a name starting with a dash arrives as a path, not an option")
        << "-v.rtf" << 0 << ShellResult::Opened << "<folder>-v.rtf";
    QTest::newRow("a web address is handed over whole")
        << "https://www.privacy.org.nz/privacy-act-2020/privacy-principles/" << 0 << ShellResult::Opened
        << "https://www.privacy.org.nz/privacy-act-2020/privacy-principles/";
    QTest::newRow("an address beginning www. gets its scheme")
        << "www.example.org/a?b=1" << 0 << ShellResult::Opened << "https://www.example.org/a?b=1";
    QTest::newRow("an address nothing can open: no application")
        << "https://www.example.org/" << 3 << ShellResult::NoApplication << "https://www.example.org/";
}

void TestShell::openerStatusTellsTheResult()
{
    QFETCH(QString, name);
    QFETCH(int, status);
    QFETCH(ShellResult, result);
    QFETCH(QString, handedOver);
    QTemporaryDir openerDir;
    QTemporaryDir folder;
    QVERIFY(openerDir.isValid() && folder.isValid());
    const bool address = name.contains(QLatin1String("://")) || name.startsWith(QLatin1String("www."));
    if (!address) {
        QFile document(folder.filePath(name));
        QVERIFY(document.open(QIODevice::WriteOnly));
    }
    QtShell shell(writeOpener(openerDir, status));
    QCOMPARE(shell.open(name, folder.path()), result);
    handedOver.replace(QStringLiteral("<folder>"), folder.path() + u'/');
    QCOMPARE(argumentsGiven(openerDir), (QStringList{QStringLiteral("1"), handedOver}));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("pwned"))));
}

void TestShell::aMissingDocumentIsNotHandedOver()
{
    QTemporaryDir openerDir;
    QTemporaryDir folder;
    QtShell shell(writeOpener(openerDir, 0));
    QCOMPARE(shell.open(QStringLiteral("Tollward.rtf"), folder.path()), ShellResult::FileMissing);
    QCOMPARE(argumentsGiven(openerDir), QStringList());
}

void TestShell::noOpenerMeansNoApplication()
{
    QTemporaryDir folder;
    QFile document(folder.filePath(QStringLiteral("Tollward.rtf")));
    QVERIFY(document.open(QIODevice::WriteOnly));
    QtShell shell(folder.filePath(QStringLiteral("no-such-opener")));
    QCOMPARE(shell.open(QStringLiteral("Tollward.rtf"), folder.path()), ShellResult::NoApplication);
}

void TestShell::anOpenerStillRunningHasOpenedIt()
{
    // Without a desktop environment the opener runs the application itself and ends only
    // with it: the window waits for the answer a short while, not for the application.
    QTemporaryDir openerDir;
    QTemporaryDir folder;
    QFile document(folder.filePath(QStringLiteral("Tollward.rtf")));
    QVERIFY(document.open(QIODevice::WriteOnly));
    QtShell shell(writeOpener(openerDir, 3, 3), 200);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(shell.open(QStringLiteral("Tollward.rtf"), folder.path()), ShellResult::Opened);
    QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
    // It goes on by itself and is cleaned up when it ends.
    QTRY_COMPARE_WITH_TIMEOUT(argumentsGiven(openerDir).size(), 2, 10000);
    QTest::qWait(100);
}

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
