#pragma once
// A window's place kept on a screen: a window larger than the screen's free area is made
// as large as that area, and one that reaches past an edge is moved back in.
#include <QRect>

QRect FitOnScreen(const QRect &place, const QRect &available);
