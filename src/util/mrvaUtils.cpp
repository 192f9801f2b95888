#include "mrvaUtils.h"

#include "CommaText.h"
#include "ProgramFolders.h"
#include "platform/Shell.h"
#include "platform/TollwardError.h"
#include "table/TClientDataSet.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <bit>
#include <cstring>
#include <functional>
#include <utility>

namespace {

// ASCII-only folding: the filter calls this a million times per keystroke, so no
// locale, no allocation.
inline char16_t foldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

inline bool sameNoCaseAt(QStringView text, qsizetype at, QStringView pattern)
{
    for (qsizetype j = 0; j < pattern.size(); ++j)
        if (foldAscii(text[at + j].unicode()) != foldAscii(pattern[j].unicode()))
            return false;
    return true;
}

// Zero-based position of the first occurrence from 'from', or -1.
qsizetype indexOfNoCase(QStringView pattern, QStringView text, qsizetype from = 0)
{
    const qsizetype n = text.size(), m = pattern.size();
    if (m == 0 || m > n - from)
        return -1;
    const char16_t first = foldAscii(pattern[0].unicode());
    const qsizetype last = n - m;
    for (qsizetype i = from; i <= last; ++i) {
        if (foldAscii(text[i].unicode()) != first)
            continue;
        if (sameNoCaseAt(text, i + 1, pattern.mid(1)))
            return i;
    }
    return -1;
}

QStringList &commandLine()
{
    static QStringList arguments;
    return arguments;
}

} // namespace

std::optional<int> FindTextNoCase(QStringView pattern, QStringView text)
{
    const qsizetype at = indexOfNoCase(pattern, text);
    if (at < 0)
        return std::nullopt;
    return int(at) + 1;
}

bool ContainsTextNoCase(QStringView pattern, QStringView text)
{
    return indexOfNoCase(pattern, text) >= 0;
}

bool SameTextNoCase(QStringView a, QStringView b)
{
    return a.size() == b.size() && sameNoCaseAt(a, 0, b);
}

bool StartsWithNoCase(QStringView text, QStringView prefix)
{
    return prefix.size() <= text.size() && sameNoCaseAt(text, 0, prefix);
}

bool SplitAtText(const QString &text, const QString &separator, QString &before, QString &after)
{
    const qsizetype at = indexOfNoCase(separator, text);
    if (at < 0) {
        before = text;
        after.clear();
        return false;
    }
    // Copies first: text may be one of the outputs.
    QString head = text.left(at);
    QString tail = text.mid(at + separator.size());
    before = std::move(head);
    after = std::move(tail);
    return true;
}

bool SplitThree(const QString &text, const QString &separator, QString &first, QString &second, QString &rest)
{
    QString after;
    if (!SplitAtText(text, separator, first, after)) {
        second.clear();
        rest.clear();
        return false;
    }
    return SplitAtText(after, separator, second, rest);
}

bool SplitFour(const QString &text, const QString &separator, QString &first, QString &second, QString &third,
               QString &rest)
{
    QString after;
    if (!SplitAtText(text, separator, first, after)) {
        second.clear();
        third.clear();
        rest.clear();
        return false;
    }
    return SplitThree(after, separator, second, third, rest);
}

QString ReplaceAllNoCase(const QString &text, const QString &pattern, const QString &replacement)
{
    if (pattern.isEmpty())
        return text;
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = indexOfNoCase(pattern, text, from);
        if (at < 0)
            break;
        result += QStringView(text).mid(from, at - from);
        result += replacement;
        from = at + pattern.size();
    }
    if (from == 0)
        return text;
    result += QStringView(text).mid(from);
    return result;
}

QString RemoveFirstNoCase(const QString &text, const QString &pattern)
{
    const qsizetype at = indexOfNoCase(pattern, text);
    if (at < 0)
        return text;
    QString result = text;
    result.remove(at, pattern.size());
    return result;
}

QString TrimSpaces(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

QString StripTrailingCommas(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u',')
        --end;
    return text.left(end);
}

QString TextBeforeComma(const QString &text)
{
    const qsizetype at = text.indexOf(u',');
    return at < 0 ? text : text.left(at);
}

QString QuotesToApostrophes(const QString &text)
{
    QString result = text;
    result.replace(u'"', u'\'');
    return result;
}

QString StripQuotePairs(const QString &text)
{
    QString s = text;
    qsizetype i = 0;
    while (i < s.size()) {
        // The final quote goes with the quote met; when they are the same character it
        // goes alone, so a value ending in an unpaired quote loses that quote.
        if (s[i] == u'"' && s.back() == u'"') {
            s.chop(1);
            if (i < s.size())
                s.remove(i, 1);
            continue; // the character that moved into place i is met next
        }
        ++i;
    }
    return s;
}

QString StripOuterQuotes(const QString &text)
{
    QString s = text;
    if (s.startsWith(u'"'))
        s.remove(0, 1);
    if (s.endsWith(u'"'))
        s.chop(1);
    return s;
}

QString PadToFourDigits(const QString &text)
{
    if (text.size() >= 4)
        return text;
    return QString(4 - text.size(), u'0') + text;
}

QString TidyColumnTitle(const QString &text)
{
    QString s = TrimSpaces(text);
    s = RemoveFirstNoCase(s, QStringLiteral("(REQUIRED)"));
    s = RemoveFirstNoCase(s, QStringLiteral("(OPTIONAL)"));
    s = RemoveFirstNoCase(s, QStringLiteral("(OPTIONAL ONLY IF BOOKING A BUNK )"));
    if (s.size() > 45)
        s = s.left(42) + QStringLiteral("...");
    return s;
}

namespace {

QStringView trimSpaces(QStringView text)
{
    while (!text.isEmpty() && text.front() == u' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

// The field that starts at position, as ReadCsvField reads it, and moves position to
// the rest of the line. The field is a view into the line when it is one run of the
// line's characters, as most fields are; otherwise it is put together in scratch.
QStringView nextCsvField(QStringView line, qsizetype &position, bool &quoteState, QString &scratch)
{
    const qsizetype n = line.size();
    qsizetype i = position;
    if (i >= n)
        return {};

    const QChar *s = line.data();
    qsizetype runStart = i; // first character of the run being read
    if (quoteState) {
        if (s[i] == u'"') {
            // The closing quote of a field begun on an earlier line, and its separator.
            position = std::min(i + 2, n);
            quoteState = false;
            return {};
        }
    } else if (s[i] == u',') {
        position = i + 1;
        return {};
    } else if (s[i] == u'"') {
        quoteState = true;
        runStart = i + 1;
    }

    // A quote taken into the field drops a quote right behind it: inside quotes that is
    // a doubled quote; outside, «a""b» reads «a"b». Inside quotes any other quote closes
    // the field; outside, a comma ends it.
    bool pieced = false; // a character was dropped, so the field is put together in scratch
    auto dropAt = [&](qsizetype at) {
        if (!pieced)
            scratch.truncate(0);
        scratch.append(s + runStart, at - runStart);
        pieced = true;
        runStart = at + 1;
    };
    qsizetype end = n, stop = n; // end of the field's characters, and where reading stopped
    for (++i; i < n;) {
        if (quoteState) {
            i = std::find(s + i, s + n, u'"') - s;
        } else {
            while (i < n && (s[i] > u',' || (s[i] != u'"' && s[i] != u',')))
                ++i;
        }
        if (i == n)
            break;
        if (s[i] == u',') {
            end = stop = i;
            break;
        }
        if (i + 1 < n && s[i + 1] == u'"') {
            dropAt(i + 1);
            i += 2;
        } else if (quoteState) {
            quoteState = false;
            end = i;
            stop = i + 1;
            break;
        } else {
            ++i;
        }
    }
    if (stop < n - 1 && s[stop] == u',')
        ++stop;
    position = stop;

    QStringView field(s + runStart, end - runStart);
    if (!pieced)
        return trimSpaces(field);
    scratch.append(field);
    const QStringView trimmed = trimSpaces(scratch);
    scratch.truncate(trimmed.end() - scratch.constBegin());
    scratch.remove(0, trimmed.begin() - scratch.constBegin());
    return scratch;
}

void normaliseCsvLines(QStringList &lines, std::vector<std::vector<CommaTextItem>> *items, UnclosedQuote *unclosed)
{
    // Built into a new list: taking continuation lines out of the middle of the old
    // one would move the rest of the list each time.
    QStringList result;
    result.reserve(lines.size());
    if (items) {
        items->clear();
        items->reserve(size_t(lines.size()));
    }
    bool quoteState = false;
    std::u16string output, joined; // reused from line to line
    QString scratch;
    std::vector<CommaTextItem> lineItems;
    const qsizetype lineCount = lines.size();
    qsizetype fieldLine = -1; // where the last field read began
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = std::move(lines[i]);
        qsizetype position = 0;
        output.clear();
        lineItems.clear();
        while (position < line.size()) {
            if (!quoteState)
                fieldLine = i;
            QStringView field = nextCsvField(line, position, quoteState, scratch);
            // A quoted field running over line breaks: its lines join it, one space per break.
            if (quoteState && i + 1 < lines.size()) {
                joined.assign(field.utf16(), size_t(field.size()));
                while (quoteState && i + 1 < lines.size()) {
                    line = std::move(lines[++i]);
                    position = 0;
                    joined += u' ';
                    AppendText(joined, nextCsvField(line, position, quoteState, scratch));
                }
                field = QStringView(joined.data(), qsizetype(joined.size()));
            }
            // «"field",» with every double quote of the field doubled.
            CommaTextItem item;
            item.quoted = true;
            output += u'"';
            item.begin = qsizetype(output.size());
            item.doubled = AppendDoublingQuotes(output, field);
            item.end = qsizetype(output.size());
            output.append(u"\",", 2);
            lineItems.push_back(item);
        }
        result.append(output.empty()
                          ? QString()
                          : QString(reinterpret_cast<const QChar *>(output.data()), qsizetype(output.size())));
        if (items) {
            if (!lineItems.empty()) { // and the empty item behind the final comma
                CommaTextItem last;
                last.begin = last.end = qsizetype(output.size());
                lineItems.push_back(last);
            }
            items->push_back(lineItems);
        }
    }
    lines = std::move(result);
    if (unclosed) {
        *unclosed = UnclosedQuote();
        if (quoteState && fieldLine >= 0) {
            unclosed->line = fieldLine;
            unclosed->lines = lineCount - fieldLine;
        }
    }
}

} // namespace

void ReadCsvFieldAt(QStringView line, qsizetype &position, bool &quoteState, QString &field)
{
    const QStringView read = nextCsvField(line, position, quoteState, field);
    if (read.data() == field.constData() && read.size() == field.size())
        return; // put together in field
    if (!field.isEmpty())
        field.truncate(0); // keeps the buffer for the next field
    field.append(read);
}

QString ReadCsvField(QString &line, bool &quoteState)
{
    QString field;
    qsizetype position = 0;
    ReadCsvFieldAt(line, position, quoteState, field);
    line.remove(0, position);
    return field;
}

void NormaliseCsvLines(QStringList &lines)
{
    normaliseCsvLines(lines, nullptr, nullptr);
}

void NormaliseCsvLines(QStringList &lines, std::vector<std::vector<CommaTextItem>> &items, UnclosedQuote *unclosed)
{
    normaliseCsvLines(lines, &items, unclosed);
}

namespace {

inline char16_t codeOf(QChar c)
{
    return c.unicode();
}

inline char16_t codeOf(char c)
{
    return static_cast<unsigned char>(c);
}

// ReadSimpleField on a view of characters or of bytes: the registry formats' quotes, commas
// and trimmed characters are all ASCII, so both read the same fields.
template <typename View>
View readSimpleField(View line, qsizetype &pos, RegistryKind kind)
{
    const qsizetype n = line.size();
    if (pos >= n)
        return View();
    // A leading comma is an empty unquoted field, in both registries' formats.
    if (codeOf(line[pos]) == u',') {
        ++pos;
        return View();
    }
    const bool quoted = codeOf(line[pos]) == u'"';
    qsizetype begin = quoted ? pos + 1 : pos;
    qsizetype end = n, stop = n;
    const char16_t closing = quoted ? u'"' : u',';
    for (qsizetype i = pos + 1; i < n; ++i) {
        if (codeOf(line[i]) == closing) {
            end = i;
            stop = quoted ? i + 1 : i;
            break;
        }
    }
    if (stop < n - 1 && codeOf(line[stop]) == u',')
        ++stop;
    pos = stop;

    if (kind == RegistryKind::NewZealand) {
        while (begin < end && codeOf(line[begin]) == u' ')
            ++begin;
        while (end > begin && codeOf(line[end - 1]) == u' ')
            --end;
    } else {
        while (begin < end && codeOf(line[begin]) <= 32)
            ++begin;
        while (end > begin && codeOf(line[end - 1]) <= 32)
            --end;
    }
    return line.sliced(begin, end - begin);
}

// The first ch from position from on, or n. Most registry fields are short: their first
// eight bytes are tested at once, the rest by memchr.
qsizetype findByte(const char *s, qsizetype from, qsizetype n, char ch)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (n - from >= 8) {
            constexpr quint64 ones = 0x0101010101010101ull;
            quint64 word;
            std::memcpy(&word, s + from, 8);
            word ^= ones * static_cast<unsigned char>(ch); // a zero byte where ch is
            // The lowest bit set is the first zero byte (a borrow marks only bytes after one).
            const quint64 zeros = (word - ones) & ~word & (ones << 7);
            if (zeros)
                return from + (std::countr_zero(zeros) >> 3);
            from += 8;
        }
    }
    const void *at = from < n ? std::memchr(s + from, ch, size_t(n - from)) : nullptr;
    return at ? static_cast<const char *>(at) - s : n;
}

} // namespace

QString ReadSimpleField(QString &line, RegistryKind kind)
{
    qsizetype pos = 0;
    QString field = readSimpleField(QStringView(line), pos, kind).toString();
    line.remove(0, pos);
    return field;
}

QByteArrayView ReadSimpleFieldAt(QByteArrayView line, qsizetype &pos, RegistryKind kind)
{
    // readSimpleField on bytes, the end of the field found with memchr: every field of a
    // registry download passes through here.
    const qsizetype n = line.size();
    if (pos >= n)
        return {};
    const char *s = line.data();
    if (s[pos] == ',') {
        ++pos;
        return {};
    }
    const bool quoted = s[pos] == '"';
    qsizetype begin = quoted ? pos + 1 : pos;
    qsizetype end = findByte(s, pos + 1, n, quoted ? '"' : ',');
    qsizetype stop = end < n && quoted ? end + 1 : end;
    if (stop < n - 1 && s[stop] == ',')
        ++stop;
    pos = stop;

    // New Zealand trims spaces, Australia every code up to 32.
    const bool spacesOnly = kind == RegistryKind::NewZealand;
    auto trimmed = [spacesOnly](char c) { return spacesOnly ? c == ' ' : static_cast<unsigned char>(c) <= 32; };
    while (begin < end && trimmed(s[begin]))
        ++begin;
    while (end > begin && trimmed(s[end - 1]))
        --end;
    return QByteArrayView(s + begin, end - begin);
}

namespace {

// Each field's text in double quotes, unchanged, joined by commas.
template <typename TextOf>
QString quotedFieldsLine(const TClientDataSet &table, TextOf textOf)
{
    std::u16string line;
    QString scratch;
    for (const TField *field : table.Fields()) {
        if (!line.empty())
            line += u',';
        line += u'"';
        AppendText(line, textOf(*field, scratch));
        line += u'"';
    }
    return QString(reinterpret_cast<const QChar *>(line.data()), qsizetype(line.size()));
}

} // namespace

QString RecordToCsvLine(const TClientDataSet &table)
{
    return quotedFieldsLine(table, [](const TField &field, QString &scratch) { return field.TextView(scratch); });
}

QString LabelsToCsvLine(const TClientDataSet &table)
{
    return quotedFieldsLine(table, [](const TField &field, QString &scratch) {
        scratch = field.DisplayLabel();
        return QStringView(scratch);
    });
}

QStringList SplitLines(QStringView text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (ch != u'\r' && ch != u'\n')
            continue;
        lines.append(text.mid(start, i - start).toString());
        if (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start).toString());
    return lines;
}

QString JoinLines(const QStringList &lines)
{
    QString result;
    qsizetype total = 0;
    for (const QString &line : lines)
        total += line.size() + 2;
    result.reserve(total);
    for (const QString &line : lines) {
        result += line;
        result += QLatin1String("\r\n");
    }
    return result;
}

bool IsRelativePath(const QString &name)
{
    return !name.contains(u':') && !name.startsWith(u'\\') && !name.startsWith(u'/');
}

QString ResolvePath(const QString &folder, const QString &name)
{
    // Settings files are written on desktops that separate folders with "\": a relative
    // name like "events\Midwinter.ini" must name a folder here too.
    if (!IsRelativePath(name))
        return name;
    QString relative = name;
    relative.replace(u'\\', u'/');
    return folder + relative;
}

namespace {
qsizetype lastSeparator(const QString &name)
{
    return std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
}
} // namespace

QString ExtractFilePath(const QString &name)
{
    return name.left(lastSeparator(name) + 1);
}

QString ExtractFileName(const QString &name)
{
    return name.mid(lastSeparator(name) + 1);
}

QString ChangeFileExt(const QString &name, const QString &extension)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= lastSeparator(name))
        return name + extension;
    return name.left(dot) + extension;
}

void SetCommandLine(const QStringList &arguments)
{
    commandLine() = arguments;
}

const QStringList &CommandLineArguments()
{
    return commandLine();
}

bool HasCommandSwitch(const QString &upperCaseWord)
{
    for (const QString &argument : std::as_const(commandLine()))
        if (argument.toUpper().contains(upperCaseWord))
            return true;
    return false;
}

ShellResult ShellOpen(Shell &shell, const QString &nameOrAddress)
{
    const bool webAddress = nameOrAddress.contains(QLatin1String("://")) || StartsWithNoCase(nameOrAddress, u"www.")
                            || StartsWithNoCase(nameOrAddress, u"mailto:");
    if (webAddress)
        return shell.open(nameOrAddress, QString());
    const QString folder = ExtractFilePath(nameOrAddress);
    if (folder.isEmpty())
        return shell.open(nameOrAddress, ProgramFolder());
    return shell.open(ExtractFileName(nameOrAddress), folder);
}

int OpenWithShell(Shell &shell, const QString &nameOrAddress)
{
    return ShellOpen(shell, nameOrAddress) == ShellResult::Opened ? 33 : 0;
}

QString ProgramFolder()
{
    const QString executable = QCoreApplication::instance()
                                   ? QCoreApplication::applicationFilePath()
                                   : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return ProgramFoldersOf(executable).program;
}

TDateTime LastDayOfMonth(TDateTime date)
{
    const QDate day = QDateFromDateTime(DateOf(date));
    if (!day.isValid())
        return DateOf(date);
    const QDate firstOfMonth(day.year(), day.month(), 1);
    return DateTimeFromQDate(firstOfMonth.addMonths(1).addDays(-1));
}

QString Utf8ToAnsi(const QByteArray &utf8)
{
    // Our 8-bit text is UTF-8 held as QString; invalid sequences become U+FFFD.
    return QString::fromUtf8(utf8);
}
