// ReadCsvField and NormaliseCsvLines over arbitrary booking-file text.
// Checks: every ReadCsvField call on a non-empty line consumes part of it (so reading
// a line ends); NormaliseCsvLines never adds lines and writes each line either blank or
// as «"f1",...,"fn",»; reading such a line back ends outside quotes with the empty
// field behind the final comma.
#include "util/mrvaUtils.h"

#include <cstdint>
#include <cstdlib>

static void check(bool condition)
{
    if (!condition)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = SplitLines(DecodeExternalText(bytes));

    bool quoteState = false;
    for (QString line : lines) {
        while (!line.isEmpty()) {
            const qsizetype before = line.size();
            const QString field = ReadCsvField(line, quoteState);
            check(line.size() < before);
            check(field.size() <= before);
        }
    }

    QStringList normalised = lines;
    NormaliseCsvLines(normalised);
    check(normalised.size() <= lines.size());
    for (const QString &line : std::as_const(normalised)) {
        if (line.isEmpty())
            continue;
        check(line.startsWith(u'"') && line.endsWith(QLatin1String("\",")));
        QString rest = line;
        bool state = false;
        QString last = QStringLiteral("x");
        int fields = 0;
        while (!rest.isEmpty()) {
            last = ReadCsvField(rest, state);
            ++fields;
        }
        check(!state && fields >= 2 && last.isEmpty());
    }
    return 0;
}
