#pragma once
// Comma text read in place and written item by item. ReadCommaText finds where each
// item of a line lies without making a string of it; CommaTextWriter writes a line as
// JoinCommaText does, copies items read from another line straight from their text,
// and tells where it put each item. So a booking rule can read a line, change one item
// and write the line again at the cost of one string, and the next rule need not read
// it again. SplitCommaText and JoinCommaText are built on the same two.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <span>
#include <string>
#include <vector>

// One item of a comma-text line: its characters in the line, inside its quotes.
struct CommaTextItem {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype doubled = 0; // doubled quotes among the characters, each standing for one
    bool quoted = false;
    bool unclosed = false; // a quote without its closing one: the last character is not part of the value
    // Written by CommaTextWriter as JoinCommaText writes: quoted exactly when the value
    // needs it, one comma from the items written next to it.
    bool joined = false;

    qsizetype valueSize() const { return std::max<qsizetype>(0, end - begin - doubled - (unclosed ? 1 : 0)); }
    bool bareEmpty() const { return !quoted && begin == end; } // nothing between two commas
};

// The items SplitCommaText reads from text, in order. The list is emptied first; its
// room is reused.
void ReadCommaText(QStringView text, std::vector<CommaTextItem> &items);
// The value SplitCommaText gives for an item read from text.
QString CommaTextValue(QStringView text, const CommaTextItem &item);
// A quoted field still open at the end of the lines: it took every line from the one that
// opened it to the last. line counts from 0; -1 when every quote was closed.
struct UnclosedQuote {
    qsizetype line = -1;
    qsizetype lines = 0;
};
// NormaliseCsvLines, also giving where the items of each new line lie, and (when asked)
// where a quote that was never closed began.
void NormaliseCsvLines(QStringList &lines, std::vector<std::vector<CommaTextItem>> &items,
                       UnclosedQuote *unclosed = nullptr);

inline void AppendText(std::u16string &out, QStringView text)
{
    out.append(text.utf16(), size_t(text.size()));
}

// Appends text with every double quote doubled; returns the number of quotes.
inline qsizetype AppendDoublingQuotes(std::u16string &out, QStringView text)
{
    const char16_t *p = text.utf16(), *end = p + text.size();
    for (qsizetype quotes = 0;; ++quotes) {
        const char16_t *quote = std::find(p, end, u'"');
        out.append(p, size_t(quote - p));
        if (quote == end)
            return quotes;
        out.append(u"\"\"", 2);
        p = quote + 1;
    }
}

// Writes one line: items joined with commas and quoted as JoinCommaText does, then
// optionally bare commas and a quoted value, as a booking line padded to the header's
// length and given a combined column has. It keeps where it put each item.
class CommaTextWriter {
public:
    void add(QStringView value);
    void add(QStringView text, const CommaTextItem &item); // an item read from text
    // Items read from text, as adding each would; a run that was written as JoinCommaText
    // writes is copied whole.
    void add(QStringView text, std::span<const CommaTextItem> items);
    void addEmpty(qsizetype count);
    // After the items: count commas, each reading as one more empty item.
    void addCommas(qsizetype count);
    // After the items: a comma and value in quotes, its own quotes not doubled.
    void addQuoted(QStringView value);

    // Where the items are in the line, as ReadCommaText reads them, while itemsKnown():
    // a quoted value holding a quote reads otherwise.
    bool itemsKnown() const { return m_itemsKnown; }
    std::vector<CommaTextItem> &items();
    // The line; the writer starts a new one.
    QString take();

private:
    // The end of the line, with room for size more.
    char16_t *room(qsizetype size)
    {
        if (m_size + size > qsizetype(m_buffer.size()))
            m_buffer.resize(std::max(2 * m_buffer.size(), size_t(m_size + size)));
        return m_buffer.data() + m_size;
    }
    void append(const char16_t *text, qsizetype size)
    {
        std::copy(text, text + size, room(size));
        m_size += size;
    }
    CommaTextItem &newItem()
    {
        if (m_count == m_items.size())
            m_items.resize(std::max<size_t>(16, 2 * m_count));
        return m_items[m_count++] = CommaTextItem();
    }
    void separate()
    {
        if (m_count > 0)
            append(u",", 1);
    }
    void endItems();

    std::vector<char16_t> m_buffer;
    qsizetype m_size = 0;
    std::vector<CommaTextItem> m_items; // the first m_count are the line's
    size_t m_count = 0;
    bool m_itemsEnded = false; // no more items: the line's first part is settled
    bool m_itemsKnown = true;
    QString m_value;
};
