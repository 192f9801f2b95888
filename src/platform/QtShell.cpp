#include "platform/QtShell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

bool QtShell::open(const QString &fileOrAddress, const QString &workingFolder)
{
    if (fileOrAddress.isEmpty())
        return false;
    const bool address = fileOrAddress.contains(QLatin1String("://"))
                         || fileOrAddress.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
    if (address)
        return QDesktopServices::openUrl(QUrl(fileOrAddress, QUrl::StrictMode));
    if (fileOrAddress.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + fileOrAddress, QUrl::StrictMode));

    // A relative name is looked up in the working folder, as the desktop would.
    const QString base = workingFolder.isEmpty() ? QDir::currentPath() : workingFolder;
    const QString path = QDir(base).absoluteFilePath(fileOrAddress);
    // A missing file would only fail later inside the opener; refuse it here.
    if (!QFileInfo::exists(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
