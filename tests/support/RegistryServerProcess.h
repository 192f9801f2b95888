#pragma once
// Runs the fake registry server (tests/support/server) for one test case.
#include <QDir>
#include <QProcess>
#include <QStringList>

class RegistryServerProcess {
public:
    static QString program()
    {
        return QStringLiteral(TOLLWARD_BINARY_DIR "/tests/support/server/tollward-registry-server");
    }
    static QString certificate() { return QStringLiteral(TOLLWARD_TEST_DATA "/registry-test.crt"); }

    // dataFiles: data set name -> file. Returns false when the server did not start.
    bool start(const QMap<QString, QString> &dataFiles, const QString &mode = QStringLiteral("ok"),
               const QString &user = QString(), const QString &password = QString())
    {
        QStringList args{QStringLiteral("--cert"), certificate(),
                         QStringLiteral("--key"),  QStringLiteral(TOLLWARD_TEST_DATA "/registry-test.key"),
                         QStringLiteral("--mode"), mode};
        if (!user.isEmpty())
            args << QStringLiteral("--user") << user;
        if (!password.isEmpty())
            args << QStringLiteral("--password") << password;
        for (auto it = dataFiles.cbegin(); it != dataFiles.cend(); ++it)
            args << QStringLiteral("--data") << it.key() + QLatin1Char('=') + it.value();
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(program(), args);
        if (!m_process.waitForStarted(5000))
            return false;
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(5000))
                return false;
        m_port = m_process.readLine().trimmed().toInt();
        return m_port > 0;
    }
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    ~RegistryServerProcess() { stop(); }

    int port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1:") + QString::number(m_port); }
    // The request lines the server logged so far.
    QStringList requests()
    {
        // Lets the logged lines arrive: they come on the error channel, each written before
        // the server answered, so they are waiting in the pipe already.
        m_process.setReadChannel(QProcess::StandardError);
        while (m_process.state() == QProcess::Running && m_process.waitForReadyRead(25))
            m_log += QString::fromUtf8(m_process.readAllStandardError());
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QProcess m_process;
    int m_port = 0;
    QString m_log;
};
