#include "platform/QtClipboard.h"

#include <QApplication>
#include <QClipboard>

void QtClipboard::setText(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

void QtClipboard::beep()
{
    QApplication::beep();
}
