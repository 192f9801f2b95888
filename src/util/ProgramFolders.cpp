#include "util/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSeparator(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

ProgramFolders ProgramFoldersOf(const QString &executablePath)
{
    // TOLLWARD_SHARED_FROM_BIN: share/tollward as seen from bin, from the install directories.
    const QString executableFolder = withSeparator(QFileInfo(executablePath).absolutePath());
    const QString shared = QDir::cleanPath(executableFolder + QStringLiteral(TOLLWARD_SHARED_FROM_BIN));
    if (!QFileInfo(shared).isDir())
        return {executableFolder, executableFolder, false};

    // The application's name differs between Tollward and tollward-data; both use one folder.
    const QString user = withSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                         + QStringLiteral("tollward/");
    if (!QFileInfo::exists(user) && QDir().mkpath(user)) {
        // The registry and the gate records hold members' personal details: the folder made for
        // them is the user's alone, as the data files written into it are.
        QFile::setPermissions(user, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return {user, withSeparator(shared), true};
}
