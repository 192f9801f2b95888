#pragma once
// The one application object of a benchmark program whose cases open windows: offscreen
// unless a platform is named, and without the offscreen platform's note at every window
// that it passes no size hints on.
#include <QApplication>
#include <QLatin1String>

inline QApplication &BenchApplication()
{
    if (auto *existing = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return *existing;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (!message.contains(QLatin1String("propagateSizeHints")))
                previous(type, context, message);
        });
    static int argc = 1;
    static char name[] = "tollward-bench";
    static char *argv[] = {name, nullptr};
    // Never destroyed: windows and Qt's own objects left at exit must not outlive it.
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}
