#pragma once
// The words of a search text typed into a filter box: staff type a person's first and last
// name, or a name and a town, in either order, and each word narrows on its own.
#include <QList>
#include <QStringView>

// The pieces of text between blanks (any white space), in order; none for an empty text or
// one of blanks alone.
inline QList<QStringView> FilterWords(QStringView text)
{
    QList<QStringView> words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || text[i].isSpace();
        if (!blank && start < 0)
            start = i;
        else if (blank && start >= 0) {
            words.append(text.sliced(start, i - start));
            start = -1;
        }
    }
    return words;
}
