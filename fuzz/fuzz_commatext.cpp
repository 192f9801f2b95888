// SplitCommaText and JoinCommaText.
// Property 1: any text splits without fault, and the items it gives survive a join and
// a split unchanged: SplitCommaText(JoinCommaText(SplitCommaText(t))) == SplitCommaText(t).
// Property 2: every list of items round-trips: SplitCommaText(JoinCommaText(items)) ==
// items. This covers the lists that need care: the empty list (the empty text), a list
// of one empty item (written «""»), leading, inner and trailing empty items (bare
// commas), and items holding blanks, quotes or commas (quoted, quotes doubled). The
// items come from the input: its first character is the separator the rest is cut at.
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
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const QStringList split = SplitCommaText(text);
    check(SplitCommaText(JoinCommaText(split)) == split);

    if (!text.isEmpty()) {
        const QStringList items = text.mid(1).split(text.front());
        check(SplitCommaText(JoinCommaText(items)) == items);
    }
    check(SplitCommaText(JoinCommaText({})).isEmpty());
    return 0;
}
