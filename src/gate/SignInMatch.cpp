// The Booking ID and name rule that links a booking to its gate record, over rendered
// records, and an index that answers it without scanning every rendering.
#include "SignInMatch.h"

#include "util/mrvaUtils.h"

#include <QHash>
#include <algorithm>
#include <optional>

QString GateRecordRendering(const QStringList &values)
{
    qsizetype size = 0;
    for (const QString &value : values)
        size += value.size() + 3;
    QString line;
    line.reserve(size);
    for (const QString &value : values) {
        if (!line.isEmpty())
            line += u',';
        line += u'"';
        line += value;
        line += u'"';
    }
    return line;
}

BookingPatterns::BookingPatterns(const QString &name, const QString &bookingId)
{
    m_never = TrimSpaces(name).isEmpty();
    m_plainName = name;
    m_plainName.remove(u'"');
    m_idPattern = QStringLiteral(",\"") + bookingId + u'"';
    m_namePattern = QStringLiteral("\",\"") + m_plainName + u'"';
}

bool BookingPatterns::Matches(const QString &rendering) const
{
    return !m_never && rendering.contains(m_idPattern) && rendering.contains(m_namePattern);
}

GateSignInIndex::GateSignInIndex(std::vector<QStringList> records) : m_values(std::move(records))
{
    const int count = int(m_values.size());
    for (int row = 0; row < count; ++row) {
        const QStringList &values = m_values[size_t(row)];
        const bool quoted = std::any_of(values.begin(), values.end(),
                                        [](const QString &v) { return v.contains(u'"'); });
        if (quoted) {
            m_withQuotes.push_back(row);
            m_quotedRenderings.push_back(GateRecordRendering(values));
            continue;
        }
        for (qsizetype k = 1; k < values.size(); ++k)
            m_byHash.push_back(key(values[k], row));
    }
    // About one key per bucket, at most 2^16 buckets. The keys are dealt into their buckets
    // and each bucket's few are sorted: a sort of all of them costs several times as much.
    m_bucketBits = 1;
    while (m_bucketBits < 16 && (size_t(1) << m_bucketBits) < m_byHash.size())
        ++m_bucketBits;
    const size_t buckets = size_t(1) << m_bucketBits;
    const auto bucketOf = [this](quint64 key) { return size_t(key >> (64 - m_bucketBits)); };
    m_buckets.assign(buckets + 1, 0);
    for (quint64 key : m_byHash)
        ++m_buckets[bucketOf(key) + 1];
    for (size_t bucket = 0; bucket < buckets; ++bucket)
        m_buckets[bucket + 1] += m_buckets[bucket];
    std::vector<quint64> dealt(m_byHash.size());
    std::vector<quint32> next(m_buckets.begin(), m_buckets.end() - 1);
    for (quint64 key : m_byHash)
        dealt[next[bucketOf(key)]++] = key;
    for (size_t bucket = 0; bucket < buckets; ++bucket)
        std::sort(dealt.begin() + m_buckets[bucket], dealt.begin() + m_buckets[bucket + 1]);
    m_byHash = std::move(dealt);
}

bool GateSignInIndex::matches(int row, const BookingPatterns &patterns, QString &scratch) const
{
    const auto quoted = std::lower_bound(m_withQuotes.begin(), m_withQuotes.end(), row);
    if (quoted != m_withQuotes.end() && *quoted == row)
        return patterns.Matches(m_quotedRenderings[size_t(quoted - m_withQuotes.begin())]);
    scratch = GateRecordRendering(m_values[size_t(row)]);
    return patterns.Matches(scratch);
}

bool GateSignInIndex::holdsBoth(int row, QStringView name, QStringView bookingId) const
{
    const QStringList &values = m_values[size_t(row)];
    bool hasName = false, hasId = false;
    for (qsizetype k = 1; k < values.size() && !(hasName && hasId); ++k) {
        hasName = hasName || values[k] == name;
        hasId = hasId || values[k] == bookingId;
    }
    return hasName && hasId;
}

quint64 GateSignInIndex::key(QStringView value, int row)
{
    const size_t hash = qHash(value);
    return quint64(quint32(hash ^ (hash >> 32))) << 32 | quint32(row);
}

// Same answer as the scan over rendered lines. In a record whose values hold no double quote
// every quote of its rendering stands at a value's edge, so ","NAME" (NAME without quotes)
// occurs exactly when NAME is a whole value after the first, whatever commas it holds, and
// so does ,"ID" for an ID without commas or quotes. Records with quotes, and Booking IDs
// with commas or quotes, are tested on their rendering as the scan would.
int GateSignInIndex::FindRow(const QString &name, const QString &bookingId) const
{
    // Asked for every booking of an event of every other gate: the patterns are only made
    // once a record may hold both values, which most of those never do.
    // A name of spaces (TrimSpaces leaves nothing) is never signed in.
    if (std::all_of(name.begin(), name.end(), [](QChar c) { return c == u' '; }))
        return -1;
    std::optional<BookingPatterns> made;
    const auto patterns = [&]() -> const BookingPatterns & {
        if (!made)
            made.emplace(name, bookingId);
        return *made;
    };
    QString scratch;
    auto matches = [&](int row) { return this->matches(row, patterns(), scratch); };
    if (bookingId.contains(u'"') || bookingId.contains(u',')) {
        for (int row = 0; row < int(m_values.size()); ++row)
            if (matches(row))
                return row;
        return -1;
    }
    // The clean records holding a value of the name's hash and one of the ID's, in table
    // order; the rendering tells a true match from a shared hash.
    auto withHash = [this](QStringView value) {
        const quint64 from = key(value, 0);
        const size_t bucket = m_buckets.empty() ? 0 : size_t(from >> (64 - m_bucketBits));
        const auto first = m_buckets.empty() ? m_byHash.begin() : m_byHash.begin() + m_buckets[bucket];
        const auto last = m_buckets.empty() ? m_byHash.end() : m_byHash.begin() + m_buckets[bucket + 1];
        const auto begin = std::lower_bound(first, last, from);
        auto end = begin;
        while (end != m_byHash.end() && *end >> 32 == from >> 32)
            ++end;
        return std::make_pair(begin, end);
    };
    auto rowOf = [](quint64 key) { return int(quint32(key)); };
    auto [b, bEnd] = withHash(bookingId);
    int clean = -1;
    if (b != bEnd) {
        const QString plainName = name.contains(u'"') ? QString(name).remove(u'"') : name;
        auto [a, aEnd] = withHash(plainName);
        while (a != aEnd && b != bEnd && clean < 0) {
            if (rowOf(*a) < rowOf(*b)) {
                ++a;
            } else if (rowOf(*b) < rowOf(*a)) {
                ++b;
            } else {
                if (holdsBoth(rowOf(*a), plainName, bookingId))
                    clean = rowOf(*a);
                ++a;
                ++b;
            }
        }
    }
    // First row in table order among: clean rows holding both, and rows with quotes that match.
    for (size_t k = 0; k < m_withQuotes.size(); ++k) {
        const int row = m_withQuotes[k];
        if (clean >= 0 && row > clean)
            break;
        if (patterns().Matches(m_quotedRenderings[k]))
            return row;
    }
    return clean;
}

QString GateSignInIndex::FindFirstValue(const QString &name, const QString &bookingId) const
{
    const int row = FindRow(name, bookingId);
    if (row < 0)
        return QString();
    // The Gate ID as the scan reads it from the rendering: a value without quotes as it is.
    const QStringList &values = m_values[size_t(row)];
    QString first = values.isEmpty() ? QString() : values[0];
    if (first.contains(u'"')) {
        const QString rendering = GateRecordRendering(values);
        qsizetype position = 0;
        bool quoteState = false;
        ReadCsvFieldAt(rendering, position, quoteState, first);
    }
    return first.isNull() ? QStringLiteral("") : first;
}
