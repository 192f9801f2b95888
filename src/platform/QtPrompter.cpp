#include "platform/QtPrompter.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QString boxTitle()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Tollward") : name;
}

QMessageBox::StandardButton run(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton byDefault)
{
    std::unique_ptr<QMessageBox> box = QtPrompter::BuildBox(parent, icon, text, buttons, byDefault);
    return QMessageBox::StandardButton(box->exec());
}
} // namespace

std::unique_ptr<QMessageBox> QtPrompter::BuildBox(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton byDefault)
{
    auto box = std::make_unique<QMessageBox>(icon, boxTitle(), QString(), buttons, parent);
    // Messages carry text from servers, bookings and files: never drawn as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    if (byDefault != QMessageBox::NoButton)
        box->setDefaultButton(byDefault);
    return box;
}

void QtPrompter::information(const QString &text)
{
    run(m_parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void QtPrompter::warning(const QString &text)
{
    run(m_parent, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void QtPrompter::error(const QString &text)
{
    run(m_parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::NoButton);
}

bool QtPrompter::question(const QString &text)
{
    return run(m_parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}
