#pragma once
// The booking lines while an import reshapes them, held as their items: each line is read
// once, the rules change items, and a changed line is written once, when the text is asked
// for (finish). An item points at its characters as the line writes them - in the line's
// own text, or in room the lines keep for the values the rules make - so passing an item
// on from one form of a line to the next copies no characters.
#include "util/CommaText.h"

#include <QStringList>
#include <memory>
#include <span>
#include <vector>

// One item of a booking line: its characters as the line writes them (between its quotes,
// quotes doubled), and how it is written.
struct BookingItem {
    const char16_t *chars = nullptr;
    qsizetype size = 0;
    qsizetype doubled = 0; // doubled quotes among the characters, each standing for one
    bool quoted = false;   // written in quotes
    bool unclosed = false; // a quote without its closing one: the last character is not part of the value
    bool joined = false;   // written as JoinCommaText writes its value

    qsizetype valueSize() const { return std::max<qsizetype>(0, size - doubled - (unclosed ? 1 : 0)); }
    bool bareEmpty() const { return !quoted && size == 0; } // nothing between two commas
};

// The value SplitCommaText reads for the item.
QString BookingValue(const BookingItem &item);
// The same, without a copy when the characters are the value; otherwise put into scratch.
QStringView BookingValue(const BookingItem &item, QString &scratch);

class BookingLineWriter;

class BookingLines {
public:
    // Works on lines in place; their items are read when first asked for.
    explicit BookingLines(QStringList &lines);
    // Normalises raw CSV lines (NormaliseCsvLines) in place; unclosed, when given, tells
    // where a quote that was never closed began.
    static BookingLines normalised(QStringList &lines, UnclosedQuote *unclosed = nullptr);
    BookingLines(BookingLines &&) = default;
    ~BookingLines();

    qsizetype size() const { return m_lines.size(); }
    // The lines with every change written.
    const QStringList &finish();
    // Line n's text with its changes written.
    const QString &text(qsizetype n);

    // What ReadCommaText reads from line n; valid until line n is written.
    std::span<const BookingItem> items(qsizetype n);
    // The same of the line without its trailing commas (StripTrailingCommas), as the
    // rules read a row; valid until the next call.
    std::span<const BookingItem> row(qsizetype n);

    // Line n's row (as row reads it) becomes the line, each item in the form JoinCommaText
    // writes it, for a rule to change in place; endChange ends the change. The items stay
    // valid until the line is written again.
    std::vector<BookingItem> &changeRow(qsizetype n);
    // As CommaTextWriter ends a line's items: one empty item alone is written in quotes.
    static void endItems(std::vector<BookingItem> &items);
    // known: whether the line reads back as its items (BookingLineWriter::itemsKnown).
    void endChange(qsizetype n, bool known = true);
    // An item as JoinCommaText writes the value, its characters kept in the lines' room.
    BookingItem joinedItem(QStringView value);
    // The item in the form JoinCommaText writes its value (BookingLineWriter::add).
    BookingItem joinedItem(const BookingItem &item);

    void setText(qsizetype n, QString text);
    // The writer's line becomes line n, or a new last line when n is size().
    void write(qsizetype n, BookingLineWriter &writer);
    // Keeps the lines whose flag is set, in their order.
    void retain(const std::vector<bool> &keep);

    // Room for characters that stays put while these lines live.
    char16_t *room(qsizetype size);
    // The value kept in that room as an item; quoted: in quotes, its quotes doubled.
    BookingItem storedItem(QStringView value, bool quoted);

private:
    struct Line {
        std::vector<BookingItem> items;
        bool read = false;      // items hold the line
        bool changed = false;   // the text is not written yet: the items are the line
        qsizetype trimmed = -1; // how many of the items the line without trailing commas holds; -1: unknown
    };
    Line &read(qsizetype n);
    void writeText(qsizetype n);
    void makeJoined(BookingItem &item); // joinedItem(item), in place

    QStringList &m_lines;
    QStringList m_raw; // the lines as read, where the items of normalised lines may point
    std::vector<Line> m_items;
    std::vector<BookingItem> m_row;
    QString m_value;
    std::vector<CommaTextItem> m_read;
    size_t m_itemsPerLine = 0;
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    char16_t *m_free = nullptr;
    qsizetype m_left = 0;
};

// Makes one line's items as CommaTextWriter writes the line (items joined as JoinCommaText
// does, then optionally bare commas and a quoted value), without writing any characters but
// the new values, which go to the lines' room.
class BookingLineWriter {
public:
    explicit BookingLineWriter(BookingLines &lines) : m_lines(lines) {}

    void add(QStringView value);
    void add(const BookingItem &item); // an item of a booking line
    void add(std::span<const BookingItem> items);
    void addEmpty(qsizetype count);
    // After the items: count commas, each reading as one more empty item.
    void addCommas(qsizetype count);
    // After the items: a comma and value in quotes, its own quotes not doubled.
    void addQuoted(QStringView value);

    // Whether the line reads back as these items: a quoted value holding a quote does not.
    bool itemsKnown() const { return m_itemsKnown; }
    // The line's items; the writer starts a new line.
    void take(std::vector<BookingItem> &items);

private:
    void endItems();
    const char16_t *keep(QStringView text);

    BookingLines &m_lines;
    std::vector<BookingItem> m_items;
    bool m_itemsEnded = false;
    bool m_itemsKnown = true;
};
