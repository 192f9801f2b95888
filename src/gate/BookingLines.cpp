#include "BookingLines.h"

#include "util/mrvaUtils.h"

#include <algorithm>

namespace {

QStringView withoutTrailingCommas(const QString &line)
{
    qsizetype end = line.size();
    while (end > 0 && line[end - 1] == u',')
        --end;
    return QStringView(line).first(end);
}

// What StripTrailingCommas keeps of a line as BookingLineWriter or NormaliseCsvLines
// makes it: in those, and only there, the trailing commas are the trailing items with
// nothing between two commas (an empty value in quotes is no such item).
qsizetype trimmedCount(const std::vector<BookingItem> &items)
{
    qsizetype count = qsizetype(items.size());
    while (count > 0 && items[size_t(count - 1)].bareEmpty())
        --count;
    return count;
}

// The comma-text blanks (codes 1 to 32), a comma or a quote: a value holding one is quoted.
bool needsQuotes(const char16_t *p, qsizetype size)
{
    for (const char16_t *end = p + size; p != end; ++p)
        if (*p <= u',' && (*p == u',' || *p == u'"' || (*p >= 1 && *p <= 32)))
            return true;
    return false;
}

void convert(QStringView text, const std::vector<CommaTextItem> &read, std::vector<BookingItem> &items)
{
    items.resize(read.size());
    const char16_t *base = text.utf16();
    for (size_t k = 0; k < read.size(); ++k) {
        const CommaTextItem &r = read[k];
        BookingItem &item = items[k];
        item.chars = base + r.begin;
        item.size = r.end - r.begin;
        item.doubled = r.doubled;
        item.quoted = r.quoted;
        item.unclosed = r.unclosed;
        item.joined = r.joined;
    }
}

// The line text: the items one comma apart, each in its quotes when it has them.
QString lineText(const std::vector<BookingItem> &items)
{
    qsizetype size = items.empty() ? 0 : qsizetype(items.size()) - 1;
    for (const BookingItem &item : items)
        size += item.size + (item.quoted ? 2 : 0);
    QString text(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (size_t k = 0; k < items.size(); ++k) {
        const BookingItem &item = items[k];
        if (k > 0)
            *out++ = u',';
        if (item.quoted)
            *out++ = u'"';
        out = std::copy(item.chars, item.chars + item.size, out);
        if (item.quoted)
            *out++ = u'"';
    }
    return text;
}

} // namespace

QString BookingValue(const BookingItem &item)
{
    if (item.valueSize() == 0)
        return QString();
    if (item.doubled == 0)
        return QString(reinterpret_cast<const QChar *>(item.chars), item.valueSize());
    QString value;
    BookingValue(item, value);
    return value;
}

QStringView BookingValue(const BookingItem &item, QString &scratch)
{
    const qsizetype size = item.valueSize();
    if (item.doubled == 0)
        return QStringView(item.chars, size);
    scratch.resize(size);
    QChar *out = scratch.data();
    const char16_t *s = item.chars;
    for (qsizetype k = 0; k < size; ++k, ++s) {
        out[k] = QChar(*s);
        if (*s == u'"')
            ++s; // the first of a pair
    }
    return scratch;
}

BookingLines::BookingLines(QStringList &lines) : m_lines(lines), m_items(size_t(lines.size())) {}

BookingLines::~BookingLines() = default;

BookingLines BookingLines::normalised(QStringList &lines, UnclosedQuote *unclosed)
{
    // Read as NormaliseCsvLines reads them: every field of a new line in quotes, its own
    // quotes doubled, and a comma after each. The fields go to the lines' room; a line's
    // text is written when it is asked for.
    QStringList raw = std::move(lines);
    lines = QStringList();
    lines.reserve(raw.size());
    BookingLines booking(lines);
    booking.m_items.clear();
    booking.m_items.reserve(size_t(raw.size()));
    bool quoteState = false;
    QString field;
    std::u16string joined; // a field running over line breaks
    const qsizetype lineCount = raw.size();
    qsizetype fieldLine = -1; // where the last field read began
    auto quotedItem = [&booking](QStringView value) { return booking.storedItem(value, true); };
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QStringView line = raw.at(i);
        qsizetype position = 0;
        Line &out = booking.m_items.emplace_back();
        out.items.reserve(booking.m_itemsPerLine);
        // Outside quotes a field without a double quote is the text up to the next comma,
        // without its outer spaces, and its item points into the line as read. A comma that
        // ends the line is not passed over with the field before it: it reads as an empty
        // field. Only the fields with quotes are read by ReadCsvFieldAt and copied.
        const char16_t *s = line.utf16();
        qsizetype n = line.size();
        qsizetype quote = -1; // the next double quote from position on (n: none)
        while (position < n) {
            if (!quoteState) {
                fieldLine = i;
                if (quote < position)
                    quote = std::find(s + position, s + n, u'"') - s;
                if (quote != position) {
                    if (s[position] == u',') {
                        ++position;
                        out.items.push_back(quotedItem(QStringView()));
                        continue;
                    }
                    const qsizetype end = std::find(s + position, s + std::min(n, quote), u',') - s;
                    if (end < quote || quote == n) {
                        qsizetype b = position, e = end;
                        while (b < e && s[b] == u' ')
                            ++b;
                        while (e > b && s[e - 1] == u' ')
                            --e;
                        BookingItem &item = out.items.emplace_back();
                        item.quoted = true;
                        item.chars = s + b;
                        item.size = e - b;
                        position = end < n - 1 ? end + 1 : end;
                        continue;
                    }
                }
            }
            ReadCsvFieldAt(line, position, quoteState, field);
            QStringView value = field;
            // A quoted field running over line breaks: its lines join it, one space per break.
            if (quoteState && i + 1 < raw.size()) {
                joined.assign(QStringView(field).utf16(), size_t(field.size()));
                while (quoteState && i + 1 < raw.size()) {
                    line = raw.at(++i);
                    position = 0;
                    joined += u' ';
                    ReadCsvFieldAt(line, position, quoteState, field);
                    AppendText(joined, field);
                }
                value = QStringView(joined.data(), qsizetype(joined.size()));
                s = line.utf16(); // the rest of the last line joined goes on in this line's items
                n = line.size();
                quote = -1;
            }
            out.items.push_back(quotedItem(value));
        }
        if (!out.items.empty())
            out.items.emplace_back(); // the empty item behind the final comma
        booking.m_itemsPerLine = std::max(booking.m_itemsPerLine, out.items.size());
        out.read = true;
        out.changed = true;
        out.trimmed = trimmedCount(out.items);
        lines.append(QString());
    }
    if (unclosed) {
        *unclosed = UnclosedQuote();
        if (quoteState && fieldLine >= 0) {
            unclosed->line = fieldLine;
            unclosed->lines = lineCount - fieldLine;
        }
    }
    booking.m_raw = std::move(raw);
    return booking;
}

char16_t *BookingLines::room(qsizetype size)
{
    if (size > m_left) {
        const qsizetype block = std::max<qsizetype>(size, 1 << 16);
        m_blocks.push_back(std::make_unique<char16_t[]>(size_t(block)));
        m_free = m_blocks.back().get();
        m_left = block;
    }
    char16_t *room = m_free;
    m_free += size;
    m_left -= size;
    return room;
}

BookingLines::Line &BookingLines::read(qsizetype n)
{
    Line &line = m_items[size_t(n)];
    if (!line.read) {
        m_read.reserve(m_itemsPerLine); // the lines of a file have much the same items
        ReadCommaText(m_lines.at(n), m_read);
        m_itemsPerLine = std::max(m_itemsPerLine, m_read.size());
        convert(m_lines.at(n), m_read, line.items);
        line.read = true;
        line.trimmed = m_lines.at(n).endsWith(u',') ? -1 : qsizetype(line.items.size());
    }
    return line;
}

std::span<const BookingItem> BookingLines::items(qsizetype n)
{
    return read(n).items;
}

std::span<const BookingItem> BookingLines::row(qsizetype n)
{
    const Line &line = read(n);
    if (line.trimmed >= 0)
        return std::span(line.items).first(size_t(line.trimmed));
    const QStringView trimmed = withoutTrailingCommas(m_lines.at(n));
    ReadCommaText(trimmed, m_read);
    convert(trimmed, m_read, m_row);
    return m_row;
}

void BookingLines::writeText(qsizetype n)
{
    Line &line = m_items[size_t(n)];
    if (!line.changed)
        return;
    // Built before the old text goes: the items may point into it.
    QString text = lineText(line.items);
    m_lines[n] = std::move(text);
    line.changed = false;
    line.read = false;
    line.items.clear();
}

const QString &BookingLines::text(qsizetype n)
{
    writeText(n);
    return m_lines.at(n);
}

const QStringList &BookingLines::finish()
{
    for (qsizetype n = 0; n < size(); ++n)
        writeText(n);
    return m_lines;
}

BookingItem BookingLines::joinedItem(QStringView value)
{
    BookingItem item = storedItem(value, needsQuotes(value.utf16(), value.size()));
    item.joined = true;
    return item;
}

BookingItem BookingLines::storedItem(QStringView value, bool quoted)
{
    BookingItem item;
    item.quoted = quoted;
    const qsizetype quotes = quoted ? value.count(u'"') : 0;
    char16_t *out = room(value.size() + quotes);
    item.chars = out;
    if (quotes == 0) {
        std::copy(value.utf16(), value.utf16() + value.size(), out);
    } else {
        for (const QChar c : value) {
            *out++ = c.unicode();
            if (c == u'"')
                *out++ = u'"';
        }
    }
    item.size = value.size() + quotes;
    item.doubled = quotes;
    return item;
}

BookingItem BookingLines::joinedItem(const BookingItem &item)
{
    BookingItem written = item;
    makeJoined(written);
    return written;
}

void BookingLines::makeJoined(BookingItem &item)
{
    // Passed on as it stands: the characters of a value that needs no quotes, or of a
    // closed quoted item, whose own quotes are doubled already. Changed in place: a rule
    // passes every item of every line through here.
    if (item.joined)
        return;
    if (item.quoted && !item.unclosed) {
        item.quoted = item.doubled > 0 || needsQuotes(item.chars, item.size);
        item.joined = true;
        return;
    }
    if (!item.quoted && std::find(item.chars, item.chars + item.size, u'"') == item.chars + item.size) {
        item.joined = true;
        return;
    }
    item = joinedItem(BookingValue(item, m_value));
}

std::vector<BookingItem> &BookingLines::changeRow(qsizetype n)
{
    Line &line = read(n);
    if (line.trimmed >= 0) {
        line.items.resize(size_t(line.trimmed));
    } else {
        const std::span<const BookingItem> trimmed = row(n);
        line.items.assign(trimmed.begin(), trimmed.end());
    }
    for (BookingItem &item : line.items)
        makeJoined(item);
    line.changed = true;
    return line.items;
}

void BookingLines::endItems(std::vector<BookingItem> &items)
{
    // One empty item would otherwise give the empty text, which reads back as no items.
    // Its quotes are due to its being alone: in a longer line it is written without.
    if (items.size() == 1 && items.front().bareEmpty()) {
        items.front().quoted = true;
        items.front().joined = false;
    }
}

void BookingLines::endChange(qsizetype n, bool known)
{
    Line &line = m_items[size_t(n)];
    line.read = true;
    line.changed = true;
    line.trimmed = trimmedCount(line.items);
    if (!known)
        writeText(n); // read again from the text, as the line reads
}

void BookingLines::setText(qsizetype n, QString text)
{
    m_lines[n] = std::move(text);
    Line &line = m_items[size_t(n)];
    line.read = false;
    line.changed = false;
    line.items.clear();
}

void BookingLines::write(qsizetype n, BookingLineWriter &writer)
{
    if (n == size()) {
        m_lines.append(QString());
        m_items.emplace_back();
    }
    Line &line = m_items[size_t(n)];
    const bool known = writer.itemsKnown();
    writer.take(line.items);
    line.read = true;
    line.changed = true;
    line.trimmed = trimmedCount(line.items);
    if (!known)
        writeText(n); // read again from the text, as the line reads
}

void BookingLines::retain(const std::vector<bool> &keep)
{
    QStringList kept;
    kept.reserve(m_lines.size());
    size_t count = 0;
    for (size_t n = 0; n < m_items.size(); ++n) {
        if (!keep[n])
            continue;
        kept.append(std::move(m_lines[qsizetype(n)])); // the characters stay where they are
        if (count != n)
            m_items[count] = std::move(m_items[n]);
        ++count;
    }
    m_items.resize(count);
    m_lines = std::move(kept);
}

const char16_t *BookingLineWriter::keep(QStringView text)
{
    char16_t *room = m_lines.room(text.size());
    std::copy(text.utf16(), text.utf16() + text.size(), room);
    return room;
}

void BookingLineWriter::add(QStringView value)
{
    m_items.push_back(m_lines.joinedItem(value));
}

void BookingLineWriter::add(const BookingItem &item)
{
    m_items.push_back(m_lines.joinedItem(item));
}

void BookingLineWriter::add(std::span<const BookingItem> items)
{
    for (const BookingItem &item : items)
        add(item);
}

void BookingLineWriter::addEmpty(qsizetype count)
{
    BookingItem item;
    item.joined = true;
    for (qsizetype k = 0; k < count; ++k)
        m_items.push_back(item);
}

void BookingLineWriter::endItems()
{
    if (!m_itemsEnded)
        BookingLines::endItems(m_items);
    m_itemsEnded = true;
}

void BookingLineWriter::addCommas(qsizetype count)
{
    endItems();
    // Bare commas after no item at all read as one empty item more.
    if (m_items.empty() && count > 0)
        m_items.emplace_back();
    for (qsizetype k = 0; k < count; ++k)
        m_items.emplace_back();
}

void BookingLineWriter::addQuoted(QStringView value)
{
    endItems();
    if (m_items.empty())
        m_items.emplace_back(); // the comma follows an empty item
    BookingItem item;
    item.quoted = true;
    item.chars = keep(value);
    item.size = value.size();
    m_items.push_back(item);
    m_itemsKnown = m_itemsKnown && !value.contains(u'"');
}

void BookingLineWriter::take(std::vector<BookingItem> &items)
{
    endItems();
    items.swap(m_items);
    m_items.clear();
    m_itemsEnded = false;
    m_itemsKnown = true;
}
