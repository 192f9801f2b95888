#include "FileWrites.h"

#include "platform/TollwardError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

[[noreturn]] void throwWriteError(const QString &fileName, const QString &reason)
{
    throw TollwardWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, reason), reason);
}

// Qt words a refused file or folder in its own terms ("Existing file ... is not writable"):
// the system's reason ("Read-only file system", "Permission denied") says more.
QString openFailureReason(const QString &fileName, const QString &qtReason)
{
    const QFileInfo info(fileName);
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    if (info.exists() && ::access(file.constData(), W_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (::access(folder.constData(), W_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return qtReason;
}

} // namespace

int WriteAllToDisk(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += n;
    }
    // On disk before the caller renames it, so a crash cannot leave a named but empty file.
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

void FlushFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // A disk that fails here fails the next file's flush.
    (void)::fsync(fd);
    ::close(fd);
}

void FlushFolderOf(const QString &fileName)
{
    FlushFolder(QFileInfo(fileName).absolutePath());
}

void WriteFileAtomically(const QString &fileName, const QByteArray &bytes, FileAccess access)
{
    QSaveFile file(fileName);
    auto fail = [&](const QString &reason) {
        file.cancelWriting();
        throwWriteError(fileName, reason);
    };
    if (!file.open(QIODevice::WriteOnly))
        fail(openFailureReason(fileName, file.errorString()));
    // Set on the temporary file before any byte is in it; the rename keeps it, while
    // QSaveFile itself would copy the permissions of the file it replaces.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (access == FileAccess::OwnerOnly && !file.setPermissions(ownerOnly))
        fail(file.errorString());
    // Written straight to the temporary file's descriptor: the system's reason for a failed
    // write ("No space left on device") is then ours to report, where Qt's would be lost.
    if (const int error = WriteAllToDisk(file.handle(), bytes))
        fail(QString::fromLocal8Bit(std::strerror(error)));
    if (!file.commit())
        throwWriteError(fileName, file.errorString());
    // The rename itself lives in the folder: flushed too, or a power cut could undo it.
    FlushFolderOf(fileName);
}
