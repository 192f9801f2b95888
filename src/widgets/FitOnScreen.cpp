#include "widgets/FitOnScreen.h"

#include <algorithm>

QRect FitOnScreen(const QRect &place, const QRect &available)
{
    if (available.isEmpty())
        return place;
    const QSize size = place.size().boundedTo(available.size());
    const int left = std::clamp(place.left(), available.left(), available.left() + available.width() - size.width());
    const int top = std::clamp(place.top(), available.top(), available.top() + available.height() - size.height());
    return QRect(QPoint(left, top), size);
}
