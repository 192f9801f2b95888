#include "widgets/InputBlocker.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QWidget>

InputBlocker::InputBlocker(QWidget *window, QAbstractButton *wayOut) : m_window(window), m_wayOut(wayOut)
{
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlocker::belongsToWindow(QObject *object) const
{
    if (auto *widget = qobject_cast<QWidget *>(object))
        return widget->window() == m_window;
    // The window's actions answer their shortcuts.
    for (QObject *o = qobject_cast<QAction *>(object); o; o = o->parent())
        if (o == m_window)
            return true;
    return false;
}

void InputBlocker::leave()
{
    if (m_wayOut && m_wayOut->isVisible() && m_wayOut->isEnabled())
        m_wayOut->click();
}

bool InputBlocker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove: break;
    default: return false;
    }
    // Window-system events reach a window object first and its widgets after: only the
    // widgets' share is judged.
    if (!belongsToWindow(watched))
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // Taken here, so that no shortcut of the window runs; the key press then comes.
        event->accept();
        return true;
    }
    if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        leave();
        return true;
    }
    if (type == QEvent::Shortcut) {
        if (static_cast<QShortcutEvent *>(event)->key() == QKeySequence(Qt::Key_Escape))
            leave();
        return true;
    }
    return watched != m_wayOut;
}
