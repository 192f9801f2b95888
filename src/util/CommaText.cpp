#include "CommaText.h"

#include "mrvaUtils.h"

#include <algorithm>

namespace {

inline bool isBlank(QChar c) // the comma-text blanks: codes 1 to 32
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// Ends an unquoted item: a blank or a comma. Every character above the comma is plain,
// which settles most characters with one comparison.
inline bool endsUnquoted(QChar ch)
{
    const char16_t c = ch.unicode();
    return c <= u',' && (c == u',' || (c >= 1 && c <= 32));
}

bool needsQuotes(QStringView value)
{
    for (const QChar ch : value)
        if (endsUnquoted(ch) || ch == u'"')
            return true;
    return false;
}

// Copies an item's value: every quote among its characters is the first of a pair.
void copyValue(QChar *out, QStringView text, const CommaTextItem &item)
{
    const QChar *s = text.data() + item.begin;
    const qsizetype size = item.valueSize();
    if (item.doubled == 0) {
        std::copy(s, s + size, out);
        return;
    }
    for (qsizetype k = 0; k < size; ++k, ++s) {
        out[k] = *s;
        if (*s == u'"')
            ++s;
    }
}

} // namespace

void ReadCommaText(QStringView text, std::vector<CommaTextItem> &items)
{
    size_t count = 0; // items found; the list grows in steps and is cut to count at the end
    auto newItem = [&]() -> CommaTextItem & {
        if (count == items.size())
            items.resize(std::max<size_t>(16, 2 * count));
        return items[count++] = CommaTextItem();
    };
    const QChar *const s = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isBlank(s[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        CommaTextItem &item = newItem();
        if (s[i] == u'"') {
            // Up to the closing quote, a quote not followed by another; without one, to the end.
            item.quoted = true;
            item.begin = ++i;
            item.end = n;
            item.unclosed = true;
            while ((i = std::find(s + i, s + n, u'"') - s) < n) {
                if (i + 1 < n && s[i + 1] == u'"') {
                    ++item.doubled;
                    i += 2;
                    continue;
                }
                item.end = i++;
                item.unclosed = false;
                break;
            }
        } else {
            // Up to the first blank or comma; after a closing quote this starts a new item.
            item.begin = i;
            while (i < n && !endsUnquoted(s[i]))
                ++i;
            item.end = i;
        }
        skipBlanks();
        if (i < n && s[i] == u',') {
            if (i == n - 1) {
                CommaTextItem &last = newItem();
                last.begin = last.end = n;
            }
            ++i;
            skipBlanks();
        }
    }
    items.resize(count);
}

QString CommaTextValue(QStringView text, const CommaTextItem &item)
{
    const qsizetype size = item.valueSize();
    if (size == 0)
        return QString();
    QString value(size, Qt::Uninitialized);
    copyValue(value.data(), text, item);
    return value;
}

void CommaTextWriter::add(QStringView value)
{
    separate();
    CommaTextItem &item = newItem();
    item.joined = true;
    item.quoted = needsQuotes(value);
    if (!item.quoted) {
        item.begin = m_size;
        append(value.utf16(), value.size());
        item.end = m_size;
        return;
    }
    append(u"\"", 1);
    item.begin = m_size;
    const char16_t *p = value.utf16(), *end = p + value.size();
    for (;;) {
        const char16_t *quote = std::find(p, end, u'"');
        append(p, quote - p);
        if (quote == end)
            break;
        append(u"\"\"", 2);
        ++item.doubled;
        p = quote + 1;
    }
    item.end = m_size;
    append(u"\"", 1);
}

void CommaTextWriter::add(QStringView text, const CommaTextItem &item)
{
    // Written as they stand: the characters of a value that needs no quotes, or of a
    // quoted item, whose own quotes are doubled already.
    const char16_t *characters = text.utf16() + item.begin;
    const qsizetype size = item.end - item.begin;
    bool asTheyStand = false, quote = false;
    if (item.joined) {
        asTheyStand = true;
        quote = item.quoted;
    } else if (item.quoted && !item.unclosed) {
        asTheyStand = true;
        quote = item.doubled > 0 || needsQuotes(QStringView(characters, size));
    } else if (!item.quoted) {
        asTheyStand = std::find(characters, characters + size, u'"') == characters + size;
    }
    if (!asTheyStand) {
        m_value.resize(item.valueSize());
        copyValue(m_value.data(), text, item);
        add(m_value);
        return;
    }
    char16_t *out = room(size + 3);
    if (m_count > 0)
        *out++ = u',';
    if (quote)
        *out++ = u'"';
    CommaTextItem &written = newItem();
    written.joined = true;
    written.quoted = quote;
    written.doubled = item.doubled;
    written.begin = out - m_buffer.data();
    out = std::copy(characters, characters + size, out);
    written.end = out - m_buffer.data();
    if (quote)
        *out++ = u'"';
    m_size = out - m_buffer.data();
}

void CommaTextWriter::add(QStringView text, std::span<const CommaTextItem> items)
{
    for (size_t k = 0; k < items.size();) {
        size_t end = k;
        while (end < items.size() && items[end].joined)
            ++end;
        if (end == k) {
            add(text, items[k++]);
            continue;
        }
        // Joined items stand one comma apart: their characters, commas and quotes are
        // copied as one, and the items move with them.
        const qsizetype from = items[k].begin - (items[k].quoted ? 1 : 0);
        const qsizetype to = items[end - 1].end + (items[end - 1].quoted ? 1 : 0);
        separate();
        const qsizetype offset = m_size - from;
        append(text.utf16() + from, to - from);
        for (; k < end; ++k) {
            CommaTextItem &item = newItem() = items[k];
            item.begin += offset;
            item.end += offset;
        }
    }
}

void CommaTextWriter::addEmpty(qsizetype count)
{
    for (qsizetype k = 0; k < count; ++k) {
        separate();
        CommaTextItem &item = newItem();
        item.joined = true;
        item.begin = item.end = m_size;
    }
}

void CommaTextWriter::endItems()
{
    // One empty item would otherwise give the empty text, which reads back as no items.
    // Its quotes are due to its being alone: in a longer line it is written without.
    if (!m_itemsEnded && m_count == 1 && m_size == 0) {
        append(u"\"\"", 2);
        CommaTextItem &item = m_items.front();
        item.begin = item.end = 1;
        item.quoted = true;
        item.joined = false;
    }
    m_itemsEnded = true;
}

void CommaTextWriter::addCommas(qsizetype count)
{
    endItems();
    // Bare commas after no item at all read as one empty item more.
    if (m_count == 0 && count > 0)
        newItem();
    for (qsizetype k = 0; k < count; ++k) {
        append(u",", 1);
        CommaTextItem &item = newItem();
        item.begin = item.end = m_size;
    }
}

void CommaTextWriter::addQuoted(QStringView value)
{
    endItems();
    if (m_count == 0)
        newItem(); // the comma follows an empty item
    append(u",\"", 2);
    CommaTextItem &item = newItem();
    item.quoted = true;
    item.begin = m_size;
    append(value.utf16(), value.size());
    item.end = m_size;
    append(u"\"", 1);
    m_itemsKnown = m_itemsKnown && !value.contains(u'"');
}

std::vector<CommaTextItem> &CommaTextWriter::items()
{
    endItems();
    m_items.resize(m_count);
    return m_items;
}

QString CommaTextWriter::take()
{
    endItems();
    QString line(reinterpret_cast<const QChar *>(m_buffer.data()), m_size);
    m_size = 0; // the buffer keeps its room for the next line
    m_count = 0;
    m_itemsEnded = false;
    m_itemsKnown = true;
    return line;
}

QStringList SplitCommaText(QStringView text)
{
    std::vector<CommaTextItem> items;
    ReadCommaText(text, items);
    QStringList values;
    values.reserve(qsizetype(items.size()));
    for (const CommaTextItem &item : items)
        values.append(CommaTextValue(text, item));
    return values;
}

QString JoinCommaText(const QStringList &items)
{
    CommaTextWriter writer;
    for (const QString &item : items)
        writer.add(item);
    return writer.take();
}
