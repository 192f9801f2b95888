#include "BookingLines.h"

namespace {

QStringView withoutTrailingCommas(const QString &line)
{
    qsizetype end = line.size();
    while (end > 0 && line[end - 1] == u',')
        --end;
    return QStringView(line).first(end);
}

// What StripTrailingCommas keeps of a line as CommaTextWriter or NormaliseCsvLines
// writes it: in those, and only there, the trailing commas are the trailing items with
// nothing between two commas (an empty value in quotes is no such item).
qsizetype trimmedCount(const std::vector<CommaTextItem> &items)
{
    qsizetype count = qsizetype(items.size());
    while (count > 0 && items[size_t(count - 1)].bareEmpty())
        --count;
    return count;
}

} // namespace

BookingLines::BookingLines(QStringList &lines)
    : m_lines(lines)
    , m_items(size_t(lines.size()))
{
}

BookingLines BookingLines::normalised(QStringList &lines, UnclosedQuote *unclosed)
{
    std::vector<std::vector<CommaTextItem>> items;
    NormaliseCsvLines(lines, items, unclosed);
    BookingLines booking(lines);
    for (size_t n = 0; n < items.size(); ++n) {
        Items &line = booking.m_items[n];
        line.items = std::move(items[n]);
        line.read = true;
        line.trimmed = trimmedCount(line.items);
    }
    return booking;
}

BookingLines::Items &BookingLines::read(qsizetype n)
{
    Items &line = m_items[size_t(n)];
    if (!line.read) {
        line.items.reserve(m_itemsPerLine); // the lines of a file have much the same items
        ReadCommaText(m_lines.at(n), line.items);
        m_itemsPerLine = std::max(m_itemsPerLine, line.items.size());
        line.read = true;
        line.trimmed = m_lines.at(n).endsWith(u',') ? -1 : qsizetype(line.items.size());
    }
    return line;
}

std::span<const CommaTextItem> BookingLines::items(qsizetype n)
{
    return read(n).items;
}

std::span<const CommaTextItem> BookingLines::row(qsizetype n)
{
    const Items &line = read(n);
    if (line.trimmed >= 0)
        return std::span(line.items).first(size_t(line.trimmed));
    ReadCommaText(withoutTrailingCommas(m_lines.at(n)), m_row);
    return m_row;
}

void BookingLines::setText(qsizetype n, QString text)
{
    m_lines[n] = std::move(text);
    m_items[size_t(n)].read = false;
}

void BookingLines::write(qsizetype n, CommaTextWriter &writer)
{
    if (n == size()) {
        m_lines.append(QString());
        m_items.emplace_back();
    }
    Items &line = m_items[size_t(n)];
    line.read = writer.itemsKnown();
    if (line.read) {
        line.items.swap(writer.items());
        line.trimmed = trimmedCount(line.items);
    }
    m_lines[n] = writer.take();
}

void BookingLines::retain(const std::vector<bool> &keep)
{
    QStringList kept;
    kept.reserve(m_lines.size());
    size_t count = 0;
    for (size_t n = 0; n < m_items.size(); ++n) {
        if (!keep[n])
            continue;
        kept.append(std::move(m_lines[qsizetype(n)]));
        if (count != n)
            m_items[count] = std::move(m_items[n]);
        ++count;
    }
    m_items.resize(count);
    m_lines = std::move(kept);
}
