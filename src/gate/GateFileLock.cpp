#include "GateFileLock.h"

#include "table/DateTime.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>

namespace {

// Long enough for any running writer to have put its details in a lock file it has just
// made: it writes them right after making the file.
constexpr qint64 unreadableLockWaitMs = 200;

bool processRunning(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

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
        const QString folder = QFileInfo(lockFile).absolutePath();
        const QString reason = !QFileInfo(folder).isDir() ? QStringLiteral("its folder does not exist")
                               : m_lock->error() == QLockFile::PermissionError
                                   ? QStringLiteral("its folder cannot be written to")
                                   : QStringLiteral("the lock file could not be made");
        m_holder = intro + QStringLiteral("cannot be taken for recording sign-ins: ") + reason + QStringLiteral(" (")
                   + lockFile + QStringLiteral(").");
        return false;
    }
    qint64 pid = 0;
    QString host, app;
    bool known = m_lock->getLockInfo(&pid, &host, &app);
    // QLockFile leaves two kinds of lock it does not take over itself: one whose process
    // was killed between making the file and writing its details in it (never stale, as
    // the lock is held for the whole run), and one whose takeover is blocked by the
    // takeover lock of a process killed during its own takeover. The removal only succeeds
    // while no running process holds the file's lock, so a live holder keeps it.
    const bool ended = known && host == QSysInfo::machineHostName() && !processRunning(pid);
    bool unreadable = false;
    if (!known) {
        // Only as old a lock file as a running writer may have left without its details.
        const qint64 age = QFileInfo(lockFile).lastModified().msecsTo(QDateTime::currentDateTime());
        if (age >= 0 && age < unreadableLockWaitMs)
            QThread::msleep(unreadableLockWaitMs - age);
        known = m_lock->getLockInfo(&pid, &host, &app);
        unreadable = !known && QFileInfo::exists(lockFile);
        if (!QFileInfo::exists(lockFile) && m_lock->tryLock(0))
            return true; // its holder has just let it go
    }
    if ((ended || unreadable) && m_lock->removeStaleLockFile() && m_lock->tryLock(0))
        return true;
    known = m_lock->getLockInfo(&pid, &host, &app);
    const QFileInfo info(lockFile);
    const QString since = info.exists() ? FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"),
                                                         DateTimeFromQDateTime(info.lastModified()))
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
