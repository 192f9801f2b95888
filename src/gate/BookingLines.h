#pragma once
// The booking lines while an import reshapes them, with where each line's items lie
// (ReadCommaText), read once and kept until the line changes. A step that writes a
// line with CommaTextWriter hands on the items it wrote, so the next step does not
// read the line again.
#include "util/CommaText.h"

#include <QStringList>
#include <span>
#include <vector>

class BookingLines {
public:
    // Works on lines in place; their items are read when first asked for.
    explicit BookingLines(QStringList &lines);
    // Normalises raw CSV lines (NormaliseCsvLines) in place; unclosed, when given, tells
    // where a quote that was never closed began.
    static BookingLines normalised(QStringList &lines, UnclosedQuote *unclosed = nullptr);

    qsizetype size() const { return m_lines.size(); }
    const QString &text(qsizetype n) const { return m_lines.at(n); }
    const QStringList &lines() const { return m_lines; }

    // What ReadCommaText reads from line n; valid until line n is written.
    std::span<const CommaTextItem> items(qsizetype n);
    // The same of the line without its trailing commas (StripTrailingCommas), as the
    // rules read a row; valid until the next call.
    std::span<const CommaTextItem> row(qsizetype n);

    void setText(qsizetype n, QString text);
    // The writer's line becomes line n, or a new last line when n is size().
    void write(qsizetype n, CommaTextWriter &writer);
    // Keeps the lines whose flag is set, in their order.
    void retain(const std::vector<bool> &keep);

private:
    struct Items {
        std::vector<CommaTextItem> items;
        bool read = false;
        qsizetype trimmed = -1; // how many of the items the line without trailing commas holds; -1: unknown
    };
    Items &read(qsizetype n);

    QStringList &m_lines;
    std::vector<Items> m_items;
    std::vector<CommaTextItem> m_row;
    size_t m_itemsPerLine = 0;
};
