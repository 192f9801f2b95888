#pragma once
// The window's sizes were designed in pixels for a small 8-point font whose characters
// average 5 pixels at 96 dpi. A designed size grows or shrinks by the ratio of the
// average character width of the font in use to that one, so what was laid out to fit
// still fits whatever the font and the screen's density. Sizes read from the settings
// file are the user's own and are used as stored.
#include <QFont>

int DesignedSize(int pixels, const QFont &font);
