// TClientDataSet: what it keeps while its records do not change, so that a large table
// that is read far more than it changes answers fast: the orders of earlier indexes, the
// lookups of exact values that Locate uses, and the stamps beside the order that a filter
// working from stamps reads.
#include "TableImpl.h"

#include <algorithm>
#include <cstring>

using namespace table;

namespace {

constexpr size_t kKeptOrders = 4;
// Below this many records a Locate scans: building a lookup would cost more than it saves.
constexpr size_t kLookupMinRecords = 2048;

quint64 mixBits(quint64 x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    return x ^ (x >> 33);
}

} // namespace

quint64 table::valueHash(const Ref &value, TFieldType type, bool caseInsensitive)
{
    if (isText(type)) {
        quint64 h = 1469598103934665603ULL;
        for (QChar c : value.s) {
            char16_t u = c.unicode();
            if (caseInsensitive && u >= 'A' && u <= 'Z')
                u += 32;
            h = (h ^ u) * 1099511628211ULL;
        }
        return mixBits(h);
    }
    if (isIntLike(type))
        return mixBits(quint64(value.i));
    const double f = value.f == 0 ? 0.0 : value.f; // -0 and 0 are one value
    quint64 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return mixBits(bits);
}

void TClientDataSet::Impl::keepOrder()
{
    if (orderPending || order.size() != liveOrder)
        return; // unsorted, or holes that a kept copy would need taken out first
    const int slot = indexSlot;
    const bool desc = slot >= 0 && indexDesc;
    keptOrders.erase(std::remove_if(keptOrders.begin(), keptOrders.end(),
                                    [&](const KeptOrder &k) { return k.slot == slot && k.desc == desc; }),
                     keptOrders.end());
    if (keptOrders.size() >= kKeptOrders)
        keptOrders.erase(keptOrders.begin());
    keptOrders.push_back({slot, desc, order});
}

bool TClientDataSet::Impl::takeKeptOrder()
{
    const int slot = indexSlot;
    const bool desc = slot >= 0 && indexDesc;
    auto it = std::find_if(keptOrders.begin(), keptOrders.end(),
                           [&](const KeptOrder &k) { return k.slot == slot && k.desc == desc; });
    if (it == keptOrders.end())
        return false;
    order = std::move(it->order);
    liveOrder = order.size();
    orderPending = false;
    pendingFirst = nullptr;
    orderChanged();
    keptOrders.erase(it);
    return true;
}

TClientDataSet::Impl::KeyLookup *TClientDataSet::Impl::lookupFor(int slot, bool caseInsensitive)
{
    if (liveOrder < kLookupMinRecords)
        return nullptr;
    auto it = std::find_if(lookups.begin(), lookups.end(),
                           [&](const KeyLookup &l) { return l.slot == slot && l.caseInsensitive == caseInsensitive; });
    if (it == lookups.end()) {
        lookups.push_back({slot, caseInsensitive, 0, false, {}});
        it = lookups.end() - 1;
    }
    KeyLookup &lookup = *it;
    if (++lookup.uses < 2)
        return nullptr; // one Locate since the last change: the scan is cheaper than a build
    if (!lookup.built) {
        const TFieldType type = types[size_t(slot)];
        lookup.entries.reserve(liveOrder);
        for (Rec *r : order) {
            if (r->deleted)
                continue;
            const Ref v = refOf(*r, slot, type);
            if (!v.null)
                lookup.entries.push_back({valueHash(v, type, caseInsensitive), r});
        }
        std::sort(lookup.entries.begin(), lookup.entries.end());
        lookup.built = true;
    }
    return &lookup;
}

const std::vector<quint64> &TClientDataSet::Impl::currentOrderStamps()
{
    settleOrder();
    if (orderStampsVersion != orderVersion || orderStamps.size() != order.size()) {
        constexpr size_t kAhead = 16;
        const size_t n = order.size();
        orderStamps.resize(n);
        for (size_t i = 0; i < n; ++i) {
            if (i + kAhead < n)
                __builtin_prefetch(order[i + kAhead]);
            orderStamps[i] = order[i]->deleted ? 0 : order[i]->stamp;
        }
        orderStampsVersion = orderVersion;
    }
    return orderStamps;
}
