#pragma once
// Keeps a file from being deleted while the object lives: its folder is made read-only,
// or, for root (who deletes from any folder), the file is made immutable. ok() is false
// where neither can be done; the test then has nothing to show.
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

class Undeletable {
public:
    explicit Undeletable(const QString &fileName)
        : m_file(QFile::encodeName(fileName)), m_folder(QFile::encodeName(QFileInfo(fileName).absolutePath()))
    {
        m_root = ::geteuid() == 0;
        m_ok = m_root ? setImmutable(true) : ::chmod(m_folder.constData(), 0555) == 0;
    }
    ~Undeletable()
    {
        if (!m_ok)
            return;
        if (m_root)
            setImmutable(false);
        else
            ::chmod(m_folder.constData(), 0755);
    }
    Undeletable(const Undeletable &) = delete;
    Undeletable &operator=(const Undeletable &) = delete;

    bool ok() const { return m_ok; }
    // Whether the folder beside the file can still be written to.
    bool folderWritable() const { return m_root; }

private:
    bool setImmutable(bool on)
    {
        const int fd = ::open(m_file.constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QByteArray m_file;
    QByteArray m_folder;
    bool m_root = false;
    bool m_ok = false;
};
