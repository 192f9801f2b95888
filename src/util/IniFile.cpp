#include "util/IniFile.h"

#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// "[name]" with optional spaces around; the name is what lies between the brackets.
bool parseHeader(const QString &line, QString &name)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return false;
    const qsizetype close = trimmed.indexOf(u']');
    if (close < 0)
        return false;
    name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

bool isComment(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

QString trimBlanks(QStringView text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

QString keyOf(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    return trimBlanks(eq < 0 ? QStringView(line) : QStringView(line).left(eq));
}

QString valueOf(const QString &line)
{
    return trimBlanks(QStringView(line).mid(line.indexOf(u'=') + 1));
}

const QByteArray utf8Bom("\xEF\xBB\xBF");
const QByteArray utf16LEBom("\xFF\xFE");
const QByteArray utf16BEBom("\xFE\xFF");

// Strict: a sequence cut off at the end is an error, and a mark at the start is content
// (the file's own mark has been taken off already).
bool decodeStrictly(QStringConverter::Encoding encoding, QByteArrayView bytes, QString &text)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    text = decoder(bytes);
    return !decoder.hasError();
}

bool decodeSettings(const QByteArray &bytes, QString &text, IniFile::Encoding &encoding)
{
    const QByteArrayView view(bytes);
    bool ok = true;
    if (bytes.startsWith(utf16LEBom) || bytes.startsWith(utf16BEBom)) {
        const bool little = bytes.startsWith(utf16LEBom);
        encoding = little ? IniFile::Encoding::Utf16LE : IniFile::Encoding::Utf16BE;
        const QByteArrayView body = view.sliced(2);
        ok = body.size() % 2 == 0
             && decodeStrictly(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, body, text);
    } else if (bytes.startsWith(utf8Bom) && decodeStrictly(QStringConverter::Utf8, view.sliced(3), text)) {
        encoding = IniFile::Encoding::Utf8WithBom;
    } else if (decodeStrictly(QStringConverter::Utf8, bytes, text)) {
        encoding = IniFile::Encoding::Utf8;
    } else {
        encoding = IniFile::Encoding::Windows1252;
        text = DecodeExternalText(bytes);
    }
    // No settings text holds a NUL: such bytes are UTF-16 without its mark, or no text at all.
    return ok && !text.contains(QChar(u'\0'));
}

// Windows-1252 as DecodeExternalText reads it, so a file read that way is written back byte for byte.
bool encodeWindows1252(const QString &text, QByteArray &bytes)
{
    static const QString high = DecodeExternalText(
        QByteArray::fromHex("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f"));
    bytes.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            bytes[i] = char(c);
            continue;
        }
        const qsizetype at = high.indexOf(QChar(c));
        if (at < 0)
            return false;
        bytes[i] = char(0x80 + at);
    }
    return true;
}

QByteArray encodeUtf16(QStringConverter::Encoding encoding, const QString &text)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    return encoder(text);
}

} // namespace

IniFile IniFile::load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return IniFile();
    const auto failed = [&file] {
        IniFile unreadable;
        unreadable.m_loadError = file.errorString();
        return unreadable;
    };
    if (!file.open(QIODevice::ReadOnly))
        return failed();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failed();
    return fromBytes(bytes);
}

IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    QString text;
    Encoding encoding = Encoding::Utf8;
    if (!decodeSettings(bytes, text, encoding)) {
        IniFile unreadable;
        unreadable.m_loadError = QStringLiteral(
            "its text is neither UTF-8, Windows-1252 nor UTF-16 with a byte-order mark");
        return unreadable;
    }
    IniFile ini = fromText(text);
    ini.m_encoding = encoding;
    return ini;
}

IniFile IniFile::fromText(const QString &text)
{
    IniFile ini;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            ini.m_lineEnd = QStringView(text).mid(i, 2) == u"\r\n" ? QStringLiteral("\r\n") : text.mid(i, 1);
            break;
        }
    }
    ini.m_endsWithLineEnd = text.isEmpty() || text.endsWith(u'\r') || text.endsWith(u'\n');
    Section current;
    for (const QString &line : SplitLines(text)) {
        QString name;
        if (parseHeader(line, name)) {
            if (current.headed || !current.lines.isEmpty())
                ini.m_sections.append(current);
            current = Section();
            current.name = name;
            current.headed = true;
            // The header line as read stays the section's first line.
            current.lines.append(line);
            continue;
        }
        current.lines.append(line);
    }
    if (current.headed || !current.lines.isEmpty())
        ini.m_sections.append(current);
    return ini;
}

QString IniFile::toText() const
{
    QStringList all;
    for (const Section &section : m_sections)
        all += section.lines;
    QString text = all.join(m_lineEnd);
    if (!all.isEmpty() && m_endsWithLineEnd)
        text += m_lineEnd;
    return text;
}

QByteArray IniFile::toBytes() const
{
    const QString text = toText();
    switch (m_encoding) {
    case Encoding::Utf16LE: return utf16LEBom + encodeUtf16(QStringConverter::Utf16LE, text);
    case Encoding::Utf16BE: return utf16BEBom + encodeUtf16(QStringConverter::Utf16BE, text);
    case Encoding::Windows1252: {
        QByteArray bytes;
        if (encodeWindows1252(text, bytes))
            return bytes;
        // The mark tells editors that took the file for Windows-1252 that it is UTF-8 now.
        return utf8Bom + text.toUtf8();
    }
    case Encoding::Utf8WithBom: return utf8Bom + text.toUtf8();
    case Encoding::Utf8: break;
    }
    return text.toUtf8();
}

void IniFile::save(const QString &fileName) const
{
    // What could not be read holds nothing of the file: writing it would destroy the file.
    if (!isReadable())
        throw TollwardError(QStringLiteral("The settings file \"%1\" could not be read (%2), so it was not changed.")
                                .arg(fileName, m_loadError));
    WriteFileAtomically(fileName, toBytes(), FileAccess::Shared);
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &section : m_sections)
        if (section.headed && SameTextNoCase(section.name, name))
            return &section;
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

bool IniFile::isEntry(const QString &line)
{
    return !line.trimmed().isEmpty() && !isComment(line);
}

// Index in section.lines (0 is the header), or -1.
qsizetype IniFile::findKeyLine(const Section &section, const QString &key)
{
    for (qsizetype i = 1; i < section.lines.size(); ++i) {
        const QString &line = section.lines[i];
        if (isEntry(line) && line.contains(u'=') && SameTextNoCase(keyOf(line), key))
            return i;
    }
    return -1;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findKeyLine(*s, key) >= 0;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *s = findSection(section);
    if (!s)
        return defaultValue;
    const qsizetype i = findKeyLine(*s, key);
    if (i < 0)
        return defaultValue;
    return valueOf(s->lines[i]);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    const int value = readString(section, key).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString entry = key + u'=' + value;
    Section *s = findSection(section);
    if (!s) {
        // A blank line keeps a hand-read file tidy between sections.
        if (!m_sections.isEmpty() && !m_sections.last().lines.isEmpty()
            && !m_sections.last().lines.last().trimmed().isEmpty())
            m_sections.last().lines.append(QString());
        Section added;
        added.name = section;
        added.headed = true;
        added.lines = {u'[' + section + u']', entry};
        m_sections.append(added);
        return;
    }
    const qsizetype i = findKeyLine(*s, key);
    if (i >= 0) {
        s->lines[i] = entry;
        return;
    }
    // After the last entry, so blank lines and comments that close the section stay below it.
    qsizetype last = 0;
    for (qsizetype j = 1; j < s->lines.size(); ++j)
        if (isEntry(s->lines[j]))
            last = j;
    s->lines.insert(last + 1, entry);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

QStringList IniFile::sectionLines(const QString &section) const
{
    QStringList result;
    const Section *s = findSection(section);
    if (!s)
        return result;
    for (qsizetype i = 1; i < s->lines.size(); ++i) {
        const QString &line = s->lines[i];
        if (isEntry(line))
            result.append(line.contains(u'=') ? keyOf(line) + u'=' + valueOf(line) : keyOf(line));
    }
    return result;
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const Section &section : m_sections)
        if (section.headed)
            names.append(section.name);
    return names;
}
