#include "NewFiles.h"

#include "FileWrites.h"
#include "mrvaUtils.h"
#include "platform/TollwardError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far more than a day of backups in one second; a loop that cannot end is a fault.
constexpr int maxNumber = 100000;

QString systemReason(int error)
{
    return qt_error_string(error);
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Renames without replacing: errno EEXIST when the target is there.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link fails just the same on a taken name.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

// Tries each free name in turn; attempt returns 0, EEXIST for a taken name, or an error.
template <typename Attempt>
QString firstFree(const QString &folder, const NewFileName &name, Attempt attempt, int &error)
{
    const QString base = withSlash(folder);
    for (int number = 1; number <= maxNumber; ++number) {
        const QString candidate = base + name.WithNumber(number);
        error = attempt(QFile::encodeName(candidate), candidate);
        if (error != EEXIST)
            return candidate;
    }
    return base + name.WithNumber(maxNumber);
}

} // namespace

QString NewFileName::WithNumber(int number) const
{
    const QString suffix = number > 1 ? QStringLiteral("-%1").arg(number) : QString();
    QString middle = Middle;
    const auto size = [&] { return (Lead + middle + Tail + suffix + Extension).toUtf8().size(); };
    while (!middle.isEmpty() && size() > MaxFileNameBytes) {
        // Never half a surrogate pair.
        const qsizetype cut = middle.size() >= 2 && middle.back().isLowSurrogate() ? 2 : 1;
        middle.chop(cut);
    }
    return Lead + middle + Tail + suffix + Extension;
}

NewFileName BackupName(const QString &fileName, const QString &eventPart, TDateTime when)
{
    const QString file = ExtractFileName(fileName);
    const qsizetype dot = file.lastIndexOf(u'.');
    NewFileName name;
    name.Lead = FormatDateTime(QStringLiteral("yyyymmdd-hhnnss"), when) + u'.';
    name.Middle = eventPart;
    name.Tail = u'.' + (dot > 0 ? file.left(dot) : file);
    name.Extension = dot > 0 ? file.mid(dot) : QString();
    return name;
}

QString WriteNewFile(const QString &folder, const NewFileName &name, const QByteArray &bytes)
{
    QByteArray temporary = QFile::encodeName(withSlash(folder) + QStringLiteral(".tollward-new-XXXXXX"));
    // mkstemp makes it the owner's alone: backups hold members' details.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        const int error = errno;
        throw TollwardError(QStringLiteral("Cannot write file \"%1\". %2")
                                .arg(withSlash(folder) + name.WithNumber(1), systemReason(error)));
    }
    const auto fail = [&](int error, const QString &target) {
        ::unlink(temporary.constData());
        throw TollwardError(QStringLiteral("Cannot write file \"%1\". %2").arg(target, systemReason(error)));
    };
    // On disk before it gets its name, so a crash never leaves a named but empty backup.
    if (const int error = WriteAllToDisk(fd, bytes)) {
        ::close(fd);
        fail(error, withSlash(folder) + name.WithNumber(1));
    }
    ::close(fd);
    int error = 0;
    const QString target = firstFree(
        folder, name, [&](const QByteArray &to, const QString &) { return renameNoReplace(temporary, to); }, error);
    if (error != 0)
        fail(error, target);
    FlushFolder(folder);
    return target;
}

QString MoveToNewFile(const QString &fileName, const QString &folder, const NewFileName &name)
{
    const QByteArray from = QFile::encodeName(fileName);
    int error = 0;
    const QString target = firstFree(
        folder, name, [&](const QByteArray &to, const QString &) { return renameNoReplace(from, to); }, error);
    if (error != 0)
        throw TollwardError(
            QStringLiteral("Cannot move file \"%1\" to \"%2\". %3").arg(fileName, target, systemReason(error)));
    FlushFolder(folder);
    FlushFolder(ExtractFilePath(fileName));
    return target;
}

QString ReserveNewFile(const QString &folder, const NewFileName &name)
{
    int error = 0;
    const QString target = firstFree(
        folder, name,
        [](const QByteArray &to, const QString &) {
            const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0)
                return errno;
            ::close(fd);
            return 0;
        },
        error);
    if (error != 0)
        throw TollwardError(QStringLiteral("Cannot write file \"%1\". %2").arg(target, systemReason(error)));
    return target;
}

QString BackupsFolder(const QString &fileName)
{
    return ExtractFilePath(fileName) + QStringLiteral("Backups");
}

BackupResult MakeBackup(const QString &fileName, const QString &eventPart, TDateTime when)
{
    BackupResult result;
    result.Folder = ExtractFilePath(fileName);
    const QString backups = BackupsFolder(fileName);
    if (!QFileInfo(backups).isDir() && !QDir().mkpath(backups)) {
        result.outcome = BackupResult::Outcome::Failed;
        result.FolderFailed = true;
        const QFileInfo there(backups);
        if (there.exists() && !there.isDir()) {
            result.Reason = QStringLiteral("\"%1\" is a file, not a folder.").arg(backups);
        } else {
            // mkpath keeps the reason to itself; one more try tells it.
            const int made = ::mkdir(QFile::encodeName(backups).constData(), 0777);
            result.Reason = QStringLiteral("Cannot create the folder \"%1\". %2")
                                .arg(backups, made == 0 ? QStringLiteral("Unknown error") : systemReason(errno));
        }
        return result;
    }
    QFile source(fileName);
    if (!source.exists())
        return result;
    QByteArray bytes;
    if (source.open(QIODevice::ReadOnly))
        bytes = source.readAll();
    if (!source.isOpen() || source.error() != QFileDevice::NoError) {
        result.outcome = BackupResult::Outcome::Failed;
        result.Reason = QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, source.errorString());
        return result;
    }
    try {
        result.FileName = WriteNewFile(backups, BackupName(fileName, eventPart, when), bytes);
        result.outcome = BackupResult::Outcome::Made;
    } catch (const TollwardError &e) {
        result.outcome = BackupResult::Outcome::Failed;
        result.Reason = e.message();
    }
    return result;
}
