#include "widgets/DesignedSize.h"

#include <QFontMetricsF>

namespace {

constexpr double designCharWidth = 5.0; // pixels, the design font at 96 dpi

} // namespace

int DesignedSize(int pixels, const QFont &font)
{
    const double charWidth = QFontMetricsF(font).averageCharWidth();
    if (!(charWidth > 0.0))
        return pixels;
    return qRound(pixels * charWidth / designCharWidth);
}
