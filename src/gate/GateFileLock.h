#pragma once
// The one writer of a gate records file: a lock file beside it, held for as long as the
// program that records sign-ins in it runs, so a second window on the same event, or a
// command that would write the file, is refused instead of wiping the other's sign-ins.
#include <QString>

#include <memory>

class QLockFile;

class GateFileLock {
public:
    explicit GateFileLock(const QString &gateFile);
    ~GateFileLock();
    GateFileLock(const GateFileLock &) = delete;
    GateFileLock &operator=(const GateFileLock &) = delete;

    // True when this program holds the lock now. A lock left by a process of this computer
    // that is no longer running is taken over; one held by a running process, or left by
    // another computer, is not: Holder() then says who holds it.
    bool TryLock();
    bool IsLocked() const;
    void Unlock();

    // Who holds the lock and since when, and what to do about it, in words for the user.
    QString Holder() const { return m_holder; }

    QString GateFile() const { return m_gateFile; }
    // The gate records file's name + ".lock".
    static QString LockFileName(const QString &gateFile);

private:
    QString m_gateFile;
    QString m_holder;
    std::unique_ptr<QLockFile> m_lock;
};
