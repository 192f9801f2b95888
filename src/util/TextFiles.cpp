// Text from outside: its encoding decoded, and text files read and written as lines.
#include "mrvaUtils.h"

#include "platform/TollwardError.h"

#include <QFile>
#include <QStringDecoder>

#include <cstring>
#include <functional>

namespace {

// Windows-1252: Latin-1 except for 0x80-0x9F; its five unassigned codes keep their C1
// control meaning, as Windows itself maps them.
QString decodeWindows1252(QByteArrayView bytes)
{
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return text;
}

bool isAscii(QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype n = bytes.size();
    quint64 any = 0;
    for (; n >= 8; p += 8, n -= 8) { // eight bytes at a time: this runs for every registry field
        quint64 word;
        std::memcpy(&word, p, 8);
        any |= word;
    }
    for (; n > 0; ++p, --n)
        any |= static_cast<unsigned char>(*p);
    return (any & 0x8080808080808080ull) == 0;
}

void openForReading(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw TollwardError(QStringLiteral("Cannot open file \"%1\". %2").arg(file.fileName(), file.errorString()));
}

[[noreturn]] void throwReadError(const QFile &file)
{
    throw TollwardError(QStringLiteral("Cannot read file \"%1\". %2").arg(file.fileName(), file.errorString()));
}

} // namespace

QString DecodeExternalText(const QByteArray &bytes)
{
    // Stateless, so a sequence cut off at the end counts as invalid; drops a leading
    // byte-order mark.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    return utf8.hasError() ? decodeWindows1252(bytes) : text;
}

QString DecodeExternalField(QByteArrayView bytes)
{
    QString text;
    DecodeExternalField(bytes, text);
    return text;
}

void DecodeExternalField(QByteArrayView bytes, QString &text)
{
    if (isAscii(bytes)) { // nearly every field: no sequences to look for, and no new storage
        text = QLatin1StringView(bytes.data(), bytes.size());
        return;
    }
    // A byte-order mark inside a text is a character like any other.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    text = utf8(bytes);
    if (utf8.hasError())
        text = decodeWindows1252(bytes);
}

namespace {

QByteArrayView withoutByteOrderMark(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

// Splits bytes into lines as SplitLines splits text, a block at a time, so that a large
// file need not be held whole; a line may run over several blocks. Each line is handed on
// as a view that lasts until the next one.
class ByteLineSplitter {
public:
    template <typename OnLine>
    void add(QByteArrayView block, OnLine &&onLine)
    {
        const char *s = block.data();
        const qsizetype n = block.size();
        qsizetype start = 0;
        if (m_afterCr && n > 0 && s[0] == '\n')
            start = 1; // the LF of a CR LF that the previous block ended in
        m_afterCr = false;
        // The next CR and the next LF, each looked for again only once passed, so a block
        // is scanned about once whichever break its lines use.
        qsizetype cr = -1, lf = -1;
        auto next = [s, n](qsizetype from, char ch) {
            const void *at = from < n ? std::memchr(s + from, ch, size_t(n - from)) : nullptr;
            return at ? static_cast<const char *>(at) - s : n;
        };
        while (start < n) {
            if (cr < start)
                cr = next(start, '\r');
            if (lf < start)
                lf = next(start, '\n');
            const qsizetype i = std::min(cr, lf);
            if (i == n)
                break;
            emitLine(QByteArrayView(s + start, i - start), onLine);
            if (s[i] == '\r' && i + 1 == n)
                m_afterCr = true;
            start = s[i] == '\r' && i + 1 < n && s[i + 1] == '\n' ? i + 2 : i + 1;
        }
        m_partial.append(s + start, n - start);
    }

    // A final break makes no extra line.
    template <typename OnLine>
    void finish(OnLine &&onLine)
    {
        if (!m_partial.isEmpty())
            emitLine(QByteArrayView(), onLine);
    }

private:
    template <typename OnLine>
    void emitLine(QByteArrayView end, OnLine &&onLine)
    {
        if (m_partial.isEmpty()) {
            onLine(end);
            return;
        }
        m_partial.append(end);
        onLine(QByteArrayView(m_partial));
        m_partial.truncate(0); // keeps its room for the next line that runs over blocks
    }

    QByteArray m_partial; // the start of a line that the previous blocks did not end
    bool m_afterCr = false;
};

} // namespace

QByteArrayList SplitByteLines(QByteArrayView bytes)
{
    QByteArrayList lines;
    ByteLineSplitter splitter;
    auto append = [&lines](QByteArrayView line) { lines.append(line.toByteArray()); };
    splitter.add(withoutByteOrderMark(bytes), append);
    splitter.finish(append);
    return lines;
}

void ReadByteFileLines(const QString &fileName, const std::function<void(const QByteArray &line)> &onLine)
{
    QFile file(fileName);
    openForReading(file);
    ByteLineSplitter splitter;
    // One line's bytes at a time in the same storage, new storage only when the receiver
    // keeps a line.
    QByteArray line;
    auto pass = [&onLine, &line](QByteArrayView view) {
        line.truncate(0);
        line.append(view);
        onLine(line);
    };
    QByteArray block(1 << 16, Qt::Uninitialized);
    bool first = true;
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0)
            throwReadError(file);
        if (got == 0)
            break;
        // A file's first block holds its first three bytes whenever it has them.
        const QByteArrayView view(block.constData(), got);
        splitter.add(first ? withoutByteOrderMark(view) : view, pass);
        first = false;
    }
    splitter.finish(pass);
}

QStringList ReadTextFileLines(const QString &fileName)
{
    QFile file(fileName);
    openForReading(file);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throwReadError(file);
    return SplitLines(DecodeExternalText(bytes));
}

void WriteTextFileLines(const QString &fileName, const QStringList &lines, FileAccess access)
{
    WriteFileAtomically(fileName, JoinLines(lines).toUtf8(), access);
}
