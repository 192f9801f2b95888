#pragma once
// The program's colours, in one place. Each keeps the hue its meaning has always had (red to
// do, green done, silver signed in, lime filter, navy captions, maroon descending), in a shade
// dark enough that its text reads at a contrast of at least 4.5:1 on every background it is
// drawn on; the meaning is also given in words or a mark, never by colour alone.
#include <QColor>
#include <QString>

namespace Palette {

inline const QColor ToDo(0x99, 0x00, 0x00);         // red: a task to do, a warning, expired, minor
inline const QColor Done(0x00, 0x64, 0x00);         // green: a task done, a sum, the signed-in notice
inline const QColor AcceptedText(0x00, 0x50, 0x00); // green on silver: the accepted registry row
inline const QColor Silver(0xC0, 0xC0, 0xC0);       // signed-in bookings, the accepted registry row
inline const QColor Cursor(0xFF, 0xF4, 0xC2);       // pale yellow: the registry cursor, not accepted
inline const QColor Lime(0x00, 0xFF, 0x00);         // behind "Filter:" while a filter is active
inline const QColor Navy(0x00, 0x00, 0x80);         // captions, titles before any sort
inline const QColor Ascending(0x00, 0x64, 0x00);    // the title of the column sorted ascending
inline const QColor Descending(0x80, 0x00, 0x00);   // maroon: ... sorted descending

// How a grid's column title stands to the grid's sort: every grid colours its titles alike.
enum class TitleSort { NeverSorted, OtherColumn, Ascending, Descending };

// Navy until the grid is first sorted, then the sorted column's title green (ascending) or
// maroon (descending) and the others black.
inline QColor TitleColour(TitleSort sort)
{
    switch (sort) {
    case TitleSort::NeverSorted: return Navy;
    case TitleSort::Ascending: return Ascending;
    case TitleSort::Descending: return Descending;
    case TitleSort::OtherColumn: break;
    }
    return QColor(Qt::black);
}

// A style sheet's "color: #rrggbb;" for a colour.
inline QString TextColourStyle(const QColor &colour)
{
    return QStringLiteral("color: %1;").arg(colour.name());
}

} // namespace Palette
