#include "platform/QtFileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

QString QtFileDialogs::getOpenFileName(const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(m_parent, title, folder, filter);
}

QStringList QtFileDialogs::getOpenFileNames(const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileNames(m_parent, title, folder, filter);
}

QString QtFileDialogs::getSaveFileName(const QString &title, const QString &folder, const QString &filter,
                                       const QString &defaultSuffix)
{
    QFileDialog dialog(m_parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix.startsWith(u'.') ? defaultSuffix.mid(1) : defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString QtFileDialogs::getExistingDirectory(const QString &title, const QString &folder)
{
    return QFileDialog::getExistingDirectory(m_parent, title, folder, QFileDialog::ShowDirsOnly);
}
