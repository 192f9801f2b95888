#pragma once
// A control of the main window found by its object name: the window keeps its controls to
// itself, and the benchmarks drive it as the tests do. Look a control up before the timed part.
#include <QLatin1String>
#include <QWidget>

template <typename T = QWidget>
T *control(const QWidget &window, const char *name)
{
    return window.findChild<T *>(QLatin1String(name));
}
