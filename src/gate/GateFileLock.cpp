#include "GateFileLock.h"

#include "table/DateTime.h"

#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

GateFileLock::GateFileLock(const QString &gateFile)
    : m_gateFile(gateFile), m_lock(std::make_unique<QLockFile>(LockFileName(gateFile)))
{
    // Held for the whole run: however old, a lock of a running program is never stale.
    m_lock->setStaleLockTime(0);
}

GateFileLock::~GateFileLock() = default;

QString GateFileLock::LockFileName(const QString &gateFile)
{
    return gateFile + QStringLiteral(".lock");
}

bool GateFileLock::IsLocked() const
{
    return m_lock->isLocked();
}

void GateFileLock::Unlock()
{
    m_lock->unlock();
}

bool GateFileLock::TryLock()
{
    m_holder.clear();
    if (m_lock->isLocked() || m_lock->tryLock(0))
        return true;
    const QString lockFile = LockFileName(m_gateFile);
    const QString intro = QStringLiteral("The gate records file\r\n") + m_gateFile + QStringLiteral("\r\n");
    if (m_lock->error() != QLockFile::LockFailedError) {
        const QString reason = m_lock->error() == QLockFile::PermissionError
                                   ? QStringLiteral("its folder cannot be written to")
                                   : QStringLiteral("the lock file could not be made");
        m_holder = intro + QStringLiteral("cannot be taken for recording sign-ins: ") + reason + QStringLiteral(" (")
                   + lockFile + QStringLiteral(").");
        return false;
    }
    qint64 pid = 0;
    QString host, app;
    const bool known = m_lock->getLockInfo(&pid, &host, &app);
    const QFileInfo info(lockFile);
    const QString since =
        info.exists() ? FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), DateTimeFromQDateTime(info.lastModified()))
                      : QStringLiteral("a moment ago");
    if (!known) {
        m_holder = intro + QStringLiteral("is held by another program since ") + since
                   + QStringLiteral(" (its lock file ") + lockFile + QStringLiteral(" cannot be read).");
        return false;
    }
    if (app.isEmpty())
        app = QStringLiteral("another program");
    m_holder = intro + QStringLiteral("is held by ") + app + QStringLiteral(" (process ") + QString::number(pid)
               + QStringLiteral(" on computer ") + host + QStringLiteral(") since ") + since + u'.';
    // QLockFile takes over a lock whose process has ended on this computer; one from
    // another computer cannot be checked from here.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        m_holder += QStringLiteral("\r\n\r\nThat is another computer. If Tollward no longer runs there on this "
                                   "event, delete the lock file\r\n")
                    + lockFile + QStringLiteral("\r\nand start again.");
    else
        m_holder += QStringLiteral("\r\n\r\nOnly one program at a time may record sign-ins in this file.");
    return false;
}
