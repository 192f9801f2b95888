#include "platform/QtShell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// xdg-open's exit statuses.
constexpr int openerSucceeded = 0;
constexpr int openerFileMissing = 2;

} // namespace

QtShell::QtShell(QString opener, int answerWaitMs) : m_opener(std::move(opener)), m_answerWaitMs(answerWaitMs) {}

ShellResult QtShell::open(const QString &fileOrAddress, const QString &workingFolder)
{
    if (fileOrAddress.isEmpty())
        return ShellResult::FileMissing;
    QString target = fileOrAddress;
    QString folder;
    const bool address = fileOrAddress.contains(QLatin1String("://"))
                         || fileOrAddress.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
    if (!address && fileOrAddress.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
        target = QStringLiteral("https://") + fileOrAddress;
    } else if (!address) {
        // A relative name is looked up in the working folder, as the desktop would. The
        // full path also keeps a name that starts with "-" from reading as an option.
        folder = workingFolder.isEmpty() ? QDir::currentPath() : workingFolder;
        target = QDir(folder).absoluteFilePath(fileOrAddress);
        if (!QFileInfo::exists(target))
            return ShellResult::FileMissing;
    }

    auto *process = new QProcess;
    process->setProgram(m_opener);
    process->setArguments({target});
    if (!folder.isEmpty())
        process->setWorkingDirectory(folder);
    // Nothing reads the application's output; a pipe left full would stall it.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return ShellResult::NoApplication;
    }
    if (!process->waitForFinished(m_answerWaitMs)) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return ShellResult::Opened;
    }
    const int status = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    delete process;
    if (status == openerSucceeded)
        return ShellResult::Opened;
    if (status == openerFileMissing)
        return ShellResult::FileMissing;
    return ShellResult::NoApplication;
}
