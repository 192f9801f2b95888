// IniFile::fromBytes and toBytes, the settings file's reading and writing.
// Property 1: any bytes read without fault; readable ones, written back once, read again
// to the same bytes and the same encoding: the write-back of an unchanged file is stable.
// Property 2: a key written into a readable file reads back as written, and the file
// stays readable in its encoding (Windows-1252 turning UTF-8 only for a character it lacks).
#include "util/IniFile.h"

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
    IniFile ini = IniFile::fromBytes(bytes);
    if (!ini.isReadable()) {
        check(ini.sectionNames().isEmpty());
        return 0;
    }
    const QByteArray once = ini.toBytes();
    const IniFile again = IniFile::fromBytes(once);
    check(again.isReadable());
    check(again.encoding() == ini.encoding());
    check(again.toBytes() == once);

    const QString value = QStringLiteral("v\u00e9 \u20ac");
    ini.writeString(QStringLiteral("S"), QStringLiteral("K"), value);
    const IniFile written = IniFile::fromBytes(ini.toBytes());
    check(written.isReadable());
    check(written.readString(QStringLiteral("S"), QStringLiteral("K")) == value);
    return 0;
}
