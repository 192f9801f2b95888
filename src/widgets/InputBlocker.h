#pragma once
// While a long operation lets its window repaint, the user's clicks and keys must not
// start other work in that window. An InputBlocker, for its lifetime, drops every mouse, key,
// wheel and shortcut event meant for the window, except those of one way out (a Cancel
// button); Esc anywhere in the window clicks that button. Other windows (a message box the
// operation shows) get their input as usual.
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

class InputBlocker : public QObject {
public:
    InputBlocker(QWidget *window, QAbstractButton *wayOut);
    ~InputBlocker() override;
    InputBlocker(const InputBlocker &) = delete;
    InputBlocker &operator=(const InputBlocker &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool belongsToWindow(QObject *object) const;
    void leave();

    QPointer<QWidget> m_window;
    QPointer<QAbstractButton> m_wayOut;
};
