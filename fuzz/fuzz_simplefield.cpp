// Both variants of ReadSimpleField over arbitrary registry record lines.
// Checks: each call on a non-empty line consumes part of it, so a record is read in at
// most as many calls as it has characters; a field is never longer than what it came from;
// ReadSimpleFieldAt reads the same fields from the line's bytes.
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
    // Latin-1 gives one character per byte, so the fields must match byte for character.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const RegistryKind kind : {RegistryKind::Australia, RegistryKind::NewZealand}) {
        QString line = QString::fromLatin1(bytes);
        qsizetype pos = 0;
        while (!line.isEmpty()) {
            const QString field = ReadSimpleField(line, kind);
            const QByteArrayView fromBytes = ReadSimpleFieldAt(bytes, pos, kind);
            check(QString::fromLatin1(fromBytes) == field && pos == bytes.size() - line.size());
        }
        check(pos == bytes.size() && ReadSimpleFieldAt(bytes, pos, kind).isEmpty());
    }
    return 0;
}
