#include "platform/QtPrompter.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QString boxTitle()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Tollward") : name;
}
} // namespace

void QtPrompter::information(const QString &text)
{
    QMessageBox::information(m_parent, boxTitle(), text, QMessageBox::Ok);
}

void QtPrompter::warning(const QString &text)
{
    QMessageBox::warning(m_parent, boxTitle(), text, QMessageBox::Ok);
}

void QtPrompter::error(const QString &text)
{
    QMessageBox::critical(m_parent, boxTitle(), text, QMessageBox::Ok);
}

bool QtPrompter::question(const QString &text)
{
    return QMessageBox::question(m_parent, boxTitle(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}
