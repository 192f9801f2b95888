// TClientDataSet's stream forms: our binary form, and reading the XML data packet.
//
// Binary form, all integers little-endian:
//   "TWTB", u32 version (1)
//   u32 field count; per field: u32 name length, name (UTF-8), u8 type, u32 width
//   u32 record count; per record in natural order: u8 flags (1 = deleted, kept for the
//       change log), a presence bitmap (one bit per field, set = has a value), then each
//       present value: text u32 length + UTF-8, integer i32, boolean u8, others f64
//   u32 change count; per change: u8 kind (0 inserted, 1 changed, 2 deleted), u32 record
//       number, and for a change the record's values before it (bitmap + values)
// Every count is checked against the bytes left before anything is allocated.
//
// XML data packet: METADATA/FIELDS/FIELD gives the structure, ROWDATA/ROW the records,
// each non-empty field an attribute named by its attrname. Values in ROW attributes:
// i4 decimal; string and bin.hex the text as is; boolean "TRUE"/"FALSE" (any case);
// date "yyyymmdd"; dateTime "yyyymmddThh:nn:ss" with optional milliseconds (".zzz" or
// "zzz"); r8 decimal with ".". Attributes we do not know (RowState, ...) are ignored.
#include "TableImpl.h"

#include "platform/TollwardError.h"

#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QtEndian>
#include <cstring>

using namespace table;

namespace {

const char kMagic[4] = {'T', 'W', 'T', 'B'};
constexpr quint32 kVersion = 1;
constexpr quint32 kMaxFields = 4096;
constexpr quint32 kMaxWidth = 1u << 20;

[[noreturn]] void damaged(const QString &detail = QString())
{
    QString message = QStringLiteral("The table data is damaged or incomplete");
    if (!detail.isEmpty())
        message += QStringLiteral(" (%1)").arg(detail);
    throw TollwardError(message);
}

// ---- writing ----

class Writer {
public:
    QByteArray out;
    void u8(quint8 v) { out.append(char(v)); }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }
    void i32(qint32 v) { u32(quint32(v)); }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        out.append(b, 8);
    }
    void text(QStringView s)
    {
        const QByteArray utf8 = s.toUtf8();
        u32(quint32(utf8.size()));
        out.append(utf8);
    }
};

void writeBody(Writer &w, const Rec &rec, const std::vector<TFieldType> &types)
{
    const size_t n = types.size();
    QByteArray bitmap((qsizetype(n) + 7) / 8, '\0');
    std::vector<Ref> refs(n);
    for (size_t i = 0; i < n; ++i) {
        refs[i] = refOf(rec, int(i), types[i]);
        if (!refs[i].null)
            bitmap[qsizetype(i / 8)] = char(quint8(bitmap[qsizetype(i / 8)]) | (1u << (i % 8)));
    }
    w.out.append(bitmap);
    for (size_t i = 0; i < n; ++i) {
        const Ref &r = refs[i];
        if (r.null)
            continue;
        switch (types[i]) {
        case TFieldType::ftString:
        case TFieldType::ftMemo: w.text(r.s); break;
        case TFieldType::ftInteger: w.i32(qint32(r.i)); break;
        case TFieldType::ftBoolean: w.u8(r.i ? 1 : 0); break;
        default: w.f64(r.f); break;
        }
    }
}

// ---- reading the binary form ----

class Reader {
public:
    Reader(const char *p, qsizetype size) : m_p(p), m_left(size) {}
    qsizetype left() const { return m_left; }
    const char *take(qsizetype n)
    {
        if (n < 0 || n > m_left)
            damaged();
        const char *p = m_p;
        m_p += n;
        m_left -= n;
        return p;
    }
    quint8 u8() { return quint8(*take(1)); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4)); }
    qint32 i32() { return qint32(u32()); }
    double f64()
    {
        const quint64 bits = qFromLittleEndian<quint64>(take(8));
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    QString text()
    {
        // A leading U+FEFF is part of the value, not a byte-order mark.
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return utf8.decode(textBytes());
    }
    QByteArrayView textBytes()
    {
        const quint32 n = u32();
        if (n > quint32(m_left))
            damaged();
        return QByteArrayView(take(qsizetype(n)), qsizetype(n));
    }

private:
    const char *m_p;
    qsizetype m_left;
};

// Reads a record straight into its packed form: the numbers into its cells, its texts
// decoded one after another into its one text buffer, made once at its full size.
class BodyReader {
public:
    BodyReader(const std::vector<TFieldType> &types, std::vector<quint32> &longest) : m_types(types), m_longest(longest)
    {
        m_longest.assign(types.size(), 0);
    }

    std::unique_ptr<Rec> read(Reader &r)
    {
        const size_t n = m_types.size();
        const char *bitmap = r.take(qsizetype((n + 7) / 8));
        auto rec = std::make_unique<Rec>();
        rec->stamp = newStamp();
        rec->cells.reset(new Cell[n]);
        m_texts.clear();
        qsizetype room = 0;
        for (size_t i = 0; i < n; ++i) {
            Cell &c = rec->cells[i];
            const bool present = quint8(bitmap[i / 8]) & (1u << (i % 8));
            switch (m_types[i]) {
            case TFieldType::ftString:
            case TFieldType::ftMemo:
                m_texts.push_back(present ? r.textBytes() : QByteArrayView());
                room += m_utf8.requiredSpace(m_texts.back().size());
                break;
            case TFieldType::ftInteger: c.i = present ? r.i32() : kNullInt; break;
            case TFieldType::ftBoolean: c.i = present ? (r.u8() ? 1 : 0) : kNullInt; break;
            case TFieldType::ftCurrency:
                c.f = present ? r.f64() : nullFloat();
                if (!std::isfinite(c.f))
                    c.f = nullFloat();
                break;
            case TFieldType::ftDate:
            case TFieldType::ftDateTime:
                c.f = present ? r.f64() : nullFloat();
                if (!std::isnan(c.f) && !IsValidDateTime(c.f))
                    damaged(QStringLiteral("a date out of range"));
                break;
            }
        }
        QString &text = rec->text;
        text.resize(room);
        QChar *const start = text.data();
        QChar *out = start;
        size_t next = 0;
        for (size_t i = 0; i < n; ++i) {
            if (!isText(m_types[i]))
                continue;
            QChar *const from = out;
            const QByteArrayView bytes = m_texts[next++];
            // Most values are plain ASCII, each byte a character: widened without the decoder.
            char any = 0;
            for (const char c : bytes)
                any |= c;
            if (any & 0x80) {
                out = m_utf8.appendToBuffer(out, bytes);
            } else {
                for (const char c : bytes)
                    *out++ = QLatin1Char(c);
            }
            const quint32 length = quint32(out - from);
            rec->cells[i].t.off = quint32(from - start);
            rec->cells[i].t.len = length; // an empty text is an empty field
            m_longest[i] = std::max(m_longest[i], length);
        }
        text.truncate(out - start);
        return rec;
    }

private:
    const std::vector<TFieldType> &m_types;
    std::vector<quint32> &m_longest;
    std::vector<QByteArrayView> m_texts;
    // A leading U+FEFF is part of the value, not a byte-order mark.
    QStringDecoder m_utf8{QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
};

LoadedTable readBinary(const QByteArray &data)
{
    Reader r(data.constData(), data.size());
    r.take(4);
    if (r.u32() != kVersion)
        damaged(QStringLiteral("unknown version"));
    LoadedTable t;
    const quint32 fieldCount = r.u32();
    if (fieldCount == 0 || fieldCount > kMaxFields || fieldCount > quint32(r.left() / 9))
        damaged();
    for (quint32 i = 0; i < fieldCount; ++i) {
        const QString name = r.text();
        const quint8 type = r.u8();
        const quint32 width = r.u32();
        if (name.isEmpty() || type > quint8(TFieldType::ftMemo) || width > kMaxWidth)
            damaged();
        if (t.defs.IndexOf(name) >= 0)
            damaged(QStringLiteral("field '%1' twice").arg(name));
        const TFieldType ft = TFieldType(type);
        t.defs.Add(name, ft, ft == TFieldType::ftString ? int(width) : 0);
        t.types.push_back(ft);
    }
    const qsizetype minRecord = 1 + qsizetype((fieldCount + 7) / 8);
    const quint32 recordCount = r.u32();
    if (recordCount > quint64(r.left()) / quint64(minRecord))
        damaged();
    t.records.reserve(recordCount);
    BodyReader body(t.types, t.longest);
    for (quint32 i = 0; i < recordCount; ++i) {
        const quint8 flags = r.u8();
        if (flags > 1)
            damaged();
        auto rec = body.read(r);
        rec->deleted = flags & 1;
        t.records.push_back(std::move(rec));
    }
    const quint32 changeCount = r.u32();
    if (changeCount > quint64(r.left()) / 5)
        damaged();
    t.log.reserve(changeCount);
    for (quint32 i = 0; i < changeCount; ++i) {
        const quint8 kind = r.u8();
        const quint32 index = r.u32();
        if (kind > LogEntry::Deleted || index >= recordCount)
            damaged();
        LogEntry e{LogEntry::Kind(kind), t.records[index].get(), nullptr};
        if (e.kind == LogEntry::Modified)
            e.before = body.read(r);
        ++e.rec->logRefs;
        t.log.push_back(std::move(e));
    }
    if (r.left() != 0)
        damaged(QStringLiteral("data after the end"));
    return t;
}

// ---- reading the XML data packet ----

QString decodeText(const QByteArray &data)
{
    QByteArrayView bytes(data);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Older files were written in the Windows code page.
    static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    text.clear();
    text.reserve(bytes.size());
    for (char c : bytes) {
        const quint8 b = quint8(c);
        text += QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
    }
    return text;
}

bool parseDigits(QStringView s, int &value)
{
    if (s.isEmpty())
        return false;
    int v = 0;
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    value = v;
    return true;
}

bool parseXmlDate(QStringView s, double &value)
{
    int y, m, d;
    if (s.size() != 8 || !parseDigits(s.mid(0, 4), y) || !parseDigits(s.mid(4, 2), m) || !parseDigits(s.mid(6, 2), d))
        return false;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    value = DateTimeFromQDate(date);
    return true;
}

bool parseXmlDateTime(QStringView s, double &value)
{
    double day = 0;
    if (!parseXmlDate(s.left(8), day))
        return false;
    if (s.size() == 8) {
        value = day;
        return true;
    }
    if (s.size() < 17 || (s[8] != QLatin1Char('T') && s[8] != QLatin1Char('t')) || s[11] != QLatin1Char(':')
        || s[14] != QLatin1Char(':'))
        return false;
    int h, n, sec, ms = 0;
    if (!parseDigits(s.mid(9, 2), h) || !parseDigits(s.mid(12, 2), n) || !parseDigits(s.mid(15, 2), sec))
        return false;
    QStringView rest = s.mid(17);
    if (rest.startsWith(QLatin1Char('.')) || rest.startsWith(QLatin1Char(',')))
        rest = rest.mid(1);
    if (!rest.isEmpty()) {
        if (rest.size() > 3 || !parseDigits(rest, ms))
            return false;
        ms *= rest.size() == 1 ? 100 : rest.size() == 2 ? 10 : 1;
    }
    if (h > 23 || n > 59 || sec > 59)
        return false;
    const double time = EncodeTime(h, n, sec, ms);
    value = day < 0 ? day - time : day + time;
    return true;
}

bool parseXmlValue(QStringView s, TFieldType type, Value &v)
{
    v.null = false;
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        v.s = s.toString();
        v.null = v.s.isEmpty();
        return true;
    case TFieldType::ftInteger: {
        bool ok = false;
        v.i = s.trimmed().toInt(&ok);
        return ok;
    }
    case TFieldType::ftBoolean:
        if (s.compare(u"TRUE", Qt::CaseInsensitive) == 0)
            v.i = 1;
        else if (s.compare(u"FALSE", Qt::CaseInsensitive) == 0)
            v.i = 0;
        else
            return false;
        return true;
    case TFieldType::ftDate: return parseXmlDate(s, v.f);
    case TFieldType::ftDateTime: return parseXmlDateTime(s, v.f);
    case TFieldType::ftCurrency: {
        bool ok = false;
        v.f = s.trimmed().toDouble(&ok);
        return ok && std::isfinite(v.f);
    }
    }
    return false;
}

bool xmlFieldType(QStringView type, QStringView subtype, TFieldType &out)
{
    if (type == u"i4" || type == u"i2" || type == u"i1" || type == u"ui1" || type == u"ui2")
        out = TFieldType::ftInteger;
    else if (type == u"string" || type == u"string.uni")
        out = TFieldType::ftString;
    else if (type == u"boolean")
        out = TFieldType::ftBoolean;
    else if (type == u"date")
        out = TFieldType::ftDate;
    else if (type == u"dateTime")
        out = TFieldType::ftDateTime;
    else if (type == u"r8" || type == u"fixed")
        out = TFieldType::ftCurrency;
    else if (type == u"bin.hex" && (subtype == u"Text" || subtype == u"WideText"))
        out = TFieldType::ftMemo;
    else
        return false;
    return true;
}

void readFields(QXmlStreamReader &xml, LoadedTable &t, QHash<QString, int> &slotOf)
{
    while (xml.readNextStartElement()) {
        if (xml.name() != u"FIELD") {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        QString attrName = a.value(QLatin1StringView("attrname")).toString();
        QString name = a.value(QLatin1StringView("fieldname")).toString();
        if (name.isEmpty())
            name = attrName;
        if (attrName.isEmpty())
            attrName = name;
        TFieldType type;
        if (name.isEmpty())
            damaged(QStringLiteral("a field without a name"));
        if (!xmlFieldType(a.value(QLatin1StringView("fieldtype")), a.value(QLatin1StringView("SUBTYPE")), type))
            damaged(QStringLiteral("field '%1' has an unknown type").arg(name));
        if (t.defs.IndexOf(name) >= 0 || slotOf.contains(attrName))
            damaged(QStringLiteral("field '%1' twice").arg(name));
        if (t.defs.Count() >= int(kMaxFields))
            damaged();
        int width = 0;
        if (type == TFieldType::ftString) {
            bool ok = false;
            width = a.value(QLatin1StringView("WIDTH")).toInt(&ok);
            if (!ok || width < 0 || width > int(kMaxWidth))
                damaged(QStringLiteral("field '%1' has no valid width").arg(name));
        }
        slotOf.insert(attrName, t.defs.Count());
        t.defs.Add(name, type, width);
        t.types.push_back(type);
        xml.skipCurrentElement();
    }
}

void readRows(QXmlStreamReader &xml, LoadedTable &t, const QHash<QString, int> &slotOf)
{
    while (xml.readNextStartElement()) {
        if (xml.name() != u"ROW") {
            xml.skipCurrentElement();
            continue;
        }
        std::vector<Value> values(t.types.size());
        for (const QXmlStreamAttribute &attr : xml.attributes()) {
            const auto it = slotOf.constFind(attr.name().toString());
            if (it == slotOf.constEnd())
                continue;
            const TFieldType type = t.types[size_t(*it)];
            if (!parseXmlValue(attr.value(), type, values[size_t(*it)]))
                damaged(QStringLiteral("'%1' is not a valid value for field '%2'")
                            .arg(attr.value().left(40).toString(), t.defs[*it].Name));
        }
        auto rec = std::make_unique<Rec>();
        packRecord(*rec, values, t.types);
        t.records.push_back(std::move(rec));
        xml.skipCurrentElement();
    }
}

bool isBinary(const QByteArray &data)
{
    return data.size() >= 4 && std::memcmp(data.constData(), kMagic, 4) == 0;
}

bool startsLikeXml(const QByteArray &data)
{
    qsizetype i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return i < data.size() && data[i] == '<';
}

QString xmlText(const QByteArray &data)
{
    // A declaration must come first for the reader: drop what precedes it.
    QString text = decodeText(data);
    qsizetype start = 0;
    while (start < text.size() && (text[start].isSpace() || text[start] == QChar(0xFEFF)))
        ++start;
    text.remove(0, start);
    return text;
}

bool opensDataPacket(QXmlStreamReader &xml)
{
    return xml.readNextStartElement() && xml.name() == u"DATAPACKET";
}

LoadedTable readXml(const QByteArray &data)
{
    QXmlStreamReader xml(xmlText(data));
    LoadedTable t;
    QHash<QString, int> slotOf;
    bool haveFields = false;
    if (!opensDataPacket(xml))
        damaged(QStringLiteral("not a data packet"));
    while (xml.readNextStartElement()) {
        if (xml.name() == u"METADATA") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"FIELDS" && !haveFields) {
                    readFields(xml, t, slotOf);
                    haveFields = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
        } else if (xml.name() == u"ROWDATA" && haveFields) {
            readRows(xml, t, slotOf);
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        damaged(xml.errorString());
    if (!haveFields || t.defs.Count() == 0)
        damaged(QStringLiteral("no field definitions"));
    return t;
}

} // namespace

namespace table {

QByteArray writeTable(const TFieldDefs &defs, const std::vector<TFieldType> &types, const std::vector<Rec *> &natural,
                      const std::vector<LogEntry> &log)
{
    Writer w;
    w.out.append(kMagic, 4);
    w.u32(kVersion);
    w.u32(quint32(defs.Count()));
    for (int i = 0; i < defs.Count(); ++i) {
        w.text(defs[i].Name);
        w.u8(quint8(defs[i].DataType));
        w.u32(quint32(std::max(0, defs[i].Size)));
    }
    QHash<const Rec *, quint32> numbers;
    numbers.reserve(qsizetype(natural.size()));
    w.u32(quint32(natural.size()));
    for (size_t i = 0; i < natural.size(); ++i) {
        numbers.insert(natural[i], quint32(i));
        w.u8(natural[i]->deleted ? 1 : 0);
        writeBody(w, *natural[i], types);
    }
    w.u32(quint32(log.size()));
    for (const LogEntry &e : log) {
        w.u8(e.kind);
        w.u32(numbers.value(e.rec));
        if (e.kind == LogEntry::Modified)
            writeBody(w, *e.before, types);
    }
    return w.out;
}

LoadedTable readTable(const QByteArray &data)
{
    if (isBinary(data))
        return readBinary(data);
    if (startsLikeXml(data))
        return readXml(data);
    damaged(QStringLiteral("not a table"));
}

bool isTableData(const QByteArray &data)
{
    if (isBinary(data))
        return true;
    if (!startsLikeXml(data))
        return false;
    QXmlStreamReader xml(xmlText(data));
    return opensDataPacket(xml);
}

void cutLoadedTexts(LoadedTable &t, const std::vector<int> &widths)
{
    // Usually no text is too long, and the reading knows it: no pass over every record.
    if (!t.longest.empty()) {
        bool tooLong = false;
        for (size_t i = 0; i < widths.size() && i < t.longest.size() && !tooLong; ++i)
            tooLong = widths[i] > 0 && t.longest[i] > quint32(widths[i]);
        if (!tooLong)
            return;
    }
    auto cutRecord = [&](Rec &rec) {
        bool tooLong = false;
        for (size_t i = 0; i < widths.size() && !tooLong; ++i)
            tooLong = widths[i] > 0 && rec.cells[i].t.len > quint32(widths[i]);
        if (!tooLong)
            return; // the usual case: nothing to repack
        std::vector<Value> values = unpackRecord(rec, t.types);
        for (size_t i = 0; i < widths.size(); ++i)
            if (widths[i] > 0 && !values[i].null)
                values[i].s = cutText(values[i].s, widths[i]);
        packRecord(rec, values, t.types);
    };
    for (auto &rec : t.records)
        cutRecord(*rec);
    for (LogEntry &e : t.log)
        if (e.before)
            cutRecord(*e.before);
}

} // namespace table

bool TClientDataSet::IsTableData(const QByteArray &data)
{
    return isTableData(data);
}
