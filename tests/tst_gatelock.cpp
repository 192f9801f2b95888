// The lock beside a gate records file: which locks left behind are taken over and which
// are left to the steward with words saying who holds them.
#include "gate/GateFileLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A process that has ended: its number is free.
qint64 endedProcess()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    if (!process.waitForStarted())
        return 0;
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

void writeLock(const QString &name, const QByteArray &content, int ageMs)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    if (ageMs > 0) {
        const struct timespec when = {time(nullptr) - ageMs / 1000, 0};
        const struct timespec times[2] = {when, when};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(name).constData(), times, 0), 0);
    }
}

} // namespace

class TestGateLock : public QObject {
    Q_OBJECT

private slots:
    void lockLeftBehind_data()
    {
        QTest::addColumn<QByteArray>("content"); // %pid% and %host% filled in
        QTest::addColumn<int>("ageMs");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("told"); // a part of the holder's words
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        QTest::newRow("a program of this computer that has ended: taken over")
            << QByteArray("%ended%\ntollward-data\n" + host + "\n") << 0 << true << "";
        QTest::newRow("a program of another computer: left, with how to free it")
            << QByteArray("%ended%\nTollward\ngate-laptop-2\n") << 0 << false
            << "That is another computer. If Tollward no longer runs there on this event, delete the lock file";
        QTest::newRow("a lock whose maker was killed before it wrote its details: taken over")
            << QByteArray() << 5000 << true << "";
        QTest::newRow("a running program of this computer: left, naming it")
            << QByteArray("%self%\n%app%\n" + host + "\n") << 0 << false
            << QStringLiteral("(process %1 on computer %2) since ")
                   .arg(QCoreApplication::applicationPid())
                   .arg(QSysInfo::machineHostName());
    }

    void lockLeftBehind()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, ageMs);
        QFETCH(bool, taken);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QString gateFile = dir.filePath(QStringLiteral("Tollward.dat"));
        const qint64 ended = endedProcess();
        QVERIFY(ended > 0);
        content.replace("%ended%", QByteArray::number(ended));
        content.replace("%self%", QByteArray::number(QCoreApplication::applicationPid()));
        content.replace("%app%", QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8());
        writeLock(GateFileLock::LockFileName(gateFile), content, ageMs);

        GateFileLock lock(gateFile);
        QCOMPARE(lock.TryLock(), taken);
        QCOMPARE(lock.IsLocked(), taken);
        if (taken) {
            QVERIFY(lock.Holder().isEmpty());
            // Held now: a second holder in this process is refused.
            GateFileLock second(gateFile);
            QVERIFY(!second.TryLock());
            lock.Unlock();
            QVERIFY(!QFile::exists(GateFileLock::LockFileName(gateFile)));
        } else {
            QVERIFY2(lock.Holder().contains(told), qPrintable(lock.Holder()));
            QCOMPARE(QFile(GateFileLock::LockFileName(gateFile)).size(), content.size()); // left as it was
        }
    }
};

QTEST_GUILESS_MAIN(TestGateLock)
#include "tst_gatelock.moc"
