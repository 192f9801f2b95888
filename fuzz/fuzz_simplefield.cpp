// Both variants of ReadSimpleField over arbitrary registry record lines.
// Checks: each call on a non-empty line consumes part of it, so a record is read in at
// most as many calls as it has characters; a field is never longer than what it came from.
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
    const QString text = DecodeExternalText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const RegistryKind kind : {RegistryKind::Australia, RegistryKind::NewZealand}) {
        for (QString line : SplitLines(text)) {
            const qsizetype length = line.size();
            qsizetype calls = 0;
            while (!line.isEmpty()) {
                const qsizetype before = line.size();
                const QString field = ReadSimpleField(line, kind);
                check(line.size() < before && field.size() <= before);
                check(++calls <= length);
            }
            QString empty;
            check(ReadSimpleField(empty, kind).isEmpty());
        }
    }
    return 0;
}
