// TClientDataSet::LoadFromStream over arbitrary bytes, in both the binary and the XML form.
// Checks: bad input fails with TollwardError only and leaves the table closed; a table
// that loads can be read, saved and loaded again to the same bytes, and its change log
// can be reverted.
#include "platform/TollwardError.h"
#include "table/TClientDataSet.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

static void check(bool condition)
{
    if (!condition)
        std::abort();
}

static QByteArray save(TClientDataSet &t)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    t.SaveToStream(buffer);
    return buffer.data();
}

static bool load(TClientDataSet &t, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        t.LoadFromStream(buffer);
    } catch (const TollwardError &) {
        check(!t.Active());
        return false;
    }
    check(t.Active());
    return true;
}

static void readAll(TClientDataSet &t)
{
    int seen = 0;
    for (t.First(); !t.Eof(); t.Next()) {
        for (TField *f : t.Fields())
            (void)f->AsString();
        ++seen;
    }
    check(seen == t.RecordCount());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TClientDataSet t;
    if (!load(t, bytes))
        return 0;
    readAll(t);
    const QByteArray first = save(t);
    TClientDataSet copy;
    check(load(copy, first));
    check(save(copy) == first);
    copy.CancelUpdates();
    check(copy.ChangeCount() == 0);
    readAll(copy);
    return 0;
}
