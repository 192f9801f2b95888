// TClientDataSet: the order of its records under the index in force, and the order a load
// leaves waiting until something reads it.
#include "TableImpl.h"

#include <QCollatorSortKey>
#include <algorithm>
#include <limits>
#include <system_error>
#include <thread>

using namespace table;

namespace {

// The key an index of numbers or dates orders by: an empty value comes before every number.
double numericKey(const Rec &rec, int slot, TFieldType type)
{
    const Ref v = refOf(rec, slot, type);
    return v.null ? -std::numeric_limits<double>::infinity() : v.f;
}

// Equal keys (dates without a time) keep the natural order.
bool keyedBefore(double a, quint64 aSeq, double b, quint64 bSeq, bool desc)
{
    if (a != b)
        return desc ? a > b : a < b;
    return aSeq < bSeq;
}

// The collation keys of many values, built on a few threads at once, each with a collator
// of its own (one collator is not to be used by two threads). Few values take one thread.
std::vector<QCollatorSortKey> sortKeysOf(const std::vector<QStringView> &values, const QCollator &collator)
{
    constexpr size_t kPerThread = 4096;
    const size_t threads = std::min<size_t>(
        {values.size() / kPerThread + 1, 4, std::max(1u, std::thread::hardware_concurrency())});
    const size_t chunk = (values.size() + threads - 1) / std::max<size_t>(threads, 1);
    std::vector<std::vector<QCollatorSortKey>> parts(threads);
    auto build = [&values, chunk, &parts](size_t part, const QCollator &c) {
        const size_t from = part * chunk, to = std::min(values.size(), from + chunk);
        parts[part].reserve(to > from ? to - from : 0);
        for (size_t i = from; i < to; ++i) // the records' own text, not a copy of it
            parts[part].push_back(c.sortKey(QString::fromRawData(values[i].data(), values[i].size())));
    };
    std::vector<std::jthread> helpers; // joined also when a part fails
    std::vector<size_t> here{0};       // the parts built on this thread
    for (size_t part = 1; part < threads; ++part) {
        try {
            helpers.emplace_back([&build, &collator, part] {
                QCollator own(collator.locale());
                own.setCaseSensitivity(collator.caseSensitivity());
                own.setNumericMode(collator.numericMode());
                own.setIgnorePunctuation(collator.ignorePunctuation());
                build(part, own);
            });
        } catch (const std::system_error &) {
            here.push_back(part); // no thread to be had: slower, not wrong
        }
    }
    for (size_t part : here)
        build(part, collator);
    for (std::jthread &helper : helpers)
        helper.join();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(values.size());
    for (std::vector<QCollatorSortKey> &part : parts)
        for (QCollatorSortKey &key : part)
            keys.push_back(std::move(key));
    return keys;
}

} // namespace

int TClientDataSet::Impl::compareKeys(const Rec *a, const Rec *b) const
{
    const Ref ra = refOf(*a, indexSlot, indexType);
    const Ref rb = refOf(*b, indexSlot, indexType);
    int c = 0;
    if (ra.null || rb.null) {
        c = ra.null == rb.null ? 0 : ra.null ? -1 : 1; // empty values first
    } else if (isText(indexType)) {
        c = tableCollator().compare(ra.s, rb.s);
    } else if (isIntLike(indexType)) {
        c = ra.i < rb.i ? -1 : ra.i > rb.i ? 1 : 0;
    } else {
        c = ra.f < rb.f ? -1 : ra.f > rb.f ? 1 : 0;
    }
    return indexDesc ? -c : c;
}

bool TClientDataSet::Impl::less(const Rec *a, const Rec *b) const
{
    if (indexSlot >= 0) {
        const int c = compareKeys(a, b);
        if (c != 0)
            return c < 0;
    }
    return a->seq < b->seq;
}

void TClientDataSet::Impl::resolveIndex()
{
    indexSlot = -1;
    if (!q->m_indexName.isEmpty()) {
        const TIndexDef *def = q->m_indexDefs.Find(q->m_indexName);
        const TField *field = def ? q->FindField(def->Field) : nullptr;
        // Calculated fields are not stored, so they cannot order the table.
        if (field && field->m_kind == TFieldKind::fkData) {
            indexSlot = field->m_slot;
            indexType = types[size_t(indexSlot)];
            indexDesc = def->Descending;
        }
    }
}

// Names repeat: one collation key per distinct value, the values ranked by their keys, and
// the records dealt out by rank in their natural order, which keeps the order of equal values
// with no second sort.
void TClientDataSet::Impl::orderByText(std::vector<Rec *> &live, std::vector<quint64> &stamps) const
{
    // Walked in natural order, so that each rank's records come out in it.
    if (!std::is_sorted(live.begin(), live.end(), [](const Rec *a, const Rec *b) { return a->seq < b->seq; }))
        std::sort(live.begin(), live.end(), [](const Rec *a, const Rec *b) { return a->seq < b->seq; });
    constexpr quint32 kEmpty = std::numeric_limits<quint32>::max();
    const size_t n = live.size();
    QHash<QStringView, quint32> distinct;
    distinct.reserve(qsizetype(n / 2 + 1));
    std::vector<QStringView> values;
    std::vector<quint32> valueOf(n); // per record; kEmpty for an empty value
    size_t empties = 0;
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < n; ++i) {
        // Records lie scattered over the heap: fetch a few ahead.
        if (i + kAhead < n)
            __builtin_prefetch(live[i + kAhead]);
        if (i + kAhead / 2 < n) {
            __builtin_prefetch(live[i + kAhead / 2]->cells.get() + indexSlot);
            __builtin_prefetch(live[i + kAhead / 2]->text.constData());
        }
        const Ref v = refOf(*live[i], indexSlot, indexType);
        if (v.null) {
            valueOf[i] = kEmpty;
            ++empties;
            continue;
        }
        quint32 &number = distinct[v.s]; // one more than the value's number; 0 for a value not met yet
        if (number == 0) {
            values.push_back(v.s);
            number = quint32(values.size());
        }
        valueOf[i] = number - 1;
    }
    const std::vector<QCollatorSortKey> keys = sortKeysOf(values, tableCollator());
    // The values' numbers sorted by key: the keys themselves stay where they are.
    std::vector<quint32> byKey(values.size());
    for (quint32 value = 0; value < quint32(byKey.size()); ++value)
        byKey[value] = value;
    std::sort(byKey.begin(), byKey.end(), [&keys](quint32 a, quint32 b) { return keys[a].compare(keys[b]) < 0; });
    // Values the collator holds equal share a rank, so their records keep their natural order.
    std::vector<quint32> rank(values.size());
    quint32 ranks = 0;
    for (size_t i = 0; i < byKey.size(); ++i) {
        if (i > 0 && keys[byKey[i]].compare(keys[byKey[i - 1]]) != 0)
            ++ranks;
        rank[byKey[i]] = ranks;
    }
    if (!byKey.empty())
        ++ranks;
    // Empty values first, or last when descending; then each rank's place from the counts.
    const bool desc = indexDesc;
    std::vector<size_t> next(size_t(ranks) + 1, 0);
    for (size_t i = 0; i < n; ++i)
        if (valueOf[i] != kEmpty) {
            const quint32 r = rank[valueOf[i]];
            ++next[(desc ? ranks - 1 - r : r) + 1];
        }
    next[0] = desc ? 0 : empties;
    for (size_t r = 1; r <= ranks; ++r)
        next[r] += next[r - 1];
    size_t emptyAt = desc ? n - empties : 0;
    std::vector<Rec *> ordered(n);
    stamps.resize(n);
    for (size_t i = 0; i < n; ++i) {
        size_t at = 0;
        if (valueOf[i] == kEmpty) {
            at = emptyAt++;
        } else {
            const quint32 r = rank[valueOf[i]];
            at = next[desc ? ranks - 1 - r : r]++;
        }
        ordered[at] = live[i];
        stamps[at] = live[i]->stamp;
    }
    live = std::move(ordered);
}

void TClientDataSet::Impl::sortOrder()
{
    orderPending = false; // sorted from the records themselves, whatever order held
    pendingFirst = nullptr;
    // The order follows from the keys and the natural order alone, so the records are read
    // as they lie in memory, not in the order in force, where they lie scattered.
    std::vector<Rec *> live;
    live.reserve(liveOrder);
    for (const auto &r : pool) {
        if (!r->deleted)
            live.push_back(r.get());
    }
    // The stamps a filter pass reads are taken as the records are, not by a later walk over
    // records that the new order scatters.
    std::vector<quint64> stamps;
    if (indexSlot < 0) {
        std::sort(live.begin(), live.end(), [](const Rec *a, const Rec *b) { return a->seq < b->seq; });
        stamps.reserve(live.size());
        for (const Rec *r : live)
            stamps.push_back(r->stamp);
    } else if (isText(indexType)) {
        orderByText(live, stamps);
    } else {
        // The natural order beside the key: ties (dates without a time) compare without
        // reading the records.
        struct Keyed {
            double key;
            quint64 seq;
            Rec *rec;
            quint64 stamp;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(live.size());
        for (Rec *r : live)
            keyed.push_back({numericKey(*r, indexSlot, indexType), r->seq, r, r->stamp});
        const bool desc = indexDesc;
        std::sort(keyed.begin(), keyed.end(),
                  [desc](const Keyed &a, const Keyed &b) { return keyedBefore(a.key, a.seq, b.key, b.seq, desc); });
        stamps.resize(keyed.size());
        for (size_t i = 0; i < keyed.size(); ++i) {
            live[i] = keyed[i].rec;
            stamps[i] = keyed[i].stamp;
        }
    }
    order = std::move(live);
    liveOrder = order.size();
    orderChanged();
    orderStamps = std::move(stamps);
    orderStampsVersion = orderVersion;
}

void TClientDataSet::Impl::sortPending()
{
    Rec *const first = pendingFirst;
    sortOrder();
    cur = findIn(order, first); // 0: the order starts with it
}

bool TClientDataSet::Impl::leaveOrderPending()
{
    if (indexSlot < 0 || isText(indexType) || q->m_filtered || order.empty() || order.size() != liveOrder)
        return false;
    // The record the sort would put first, by the sort's own comparison.
    const bool desc = indexDesc;
    Rec *first = order.front();
    double firstKey = numericKey(*first, indexSlot, indexType);
    for (Rec *r : order) {
        const double key = numericKey(*r, indexSlot, indexType);
        if (keyedBefore(key, r->seq, firstKey, first->seq, desc)) {
            first = r;
            firstKey = key;
        }
    }
    orderPending = true;
    pendingFirst = first;
    orderChanged();
    return true;
}
