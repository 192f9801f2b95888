#pragma once
// Works a dialog while it is shown modally: the work ends it with OK, or it is cancelled, so
// a step that failed never leaves a test waiting. False when no such dialog came up.
#include <QApplication>
#include <QTimer>

#include <functional>

template <typename Dialog>
bool whileShown(const std::function<void()> &open, const std::function<void(Dialog &)> &work)
{
    bool shown = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        shown = true;
        work(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    poll.start();
    open();
    return shown;
}
