// TClientDataSet: order, filter, navigation, Locate, notifications and grid access.
#include "TableImpl.h"

#include "platform/TollwardError.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <optional>

using namespace table;

namespace {

// Restores the record in view on every exit.
class OverrideScope {
public:
    OverrideScope(TClientDataSet::Impl &d, Rec *rec) : OverrideScope(d, rec, rec ? rec->stamp : 0) {}
    // With the record's stamp known already, so that the record itself is not read for it.
    OverrideScope(TClientDataSet::Impl &d, Rec *rec, quint64 stamp)
        : m_d(d), m_prevOn(d.overriding), m_prevRec(d.overrideRec), m_prevStamp(d.overrideStamp)
    {
        d.overriding = true;
        d.overrideRec = rec;
        d.overrideStamp = stamp;
    }
    ~OverrideScope()
    {
        m_d.overriding = m_prevOn;
        m_d.overrideRec = m_prevRec;
        m_d.overrideStamp = m_prevStamp;
    }

private:
    TClientDataSet::Impl &m_d;
    bool m_prevOn;
    Rec *m_prevRec;
    quint64 m_prevStamp;
};

bool asciiStartsWith(QStringView text, QStringView prefix, bool ci)
{
    if (text.size() < prefix.size())
        return false;
    if (!ci)
        return text.startsWith(prefix);
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        char16_t a = text[i].unicode(), b = prefix[i].unicode();
        if (a >= 'A' && a <= 'Z')
            a += 32;
        if (b >= 'A' && b <= 'Z')
            b += 32;
        if (a != b)
            return false;
    }
    return true;
}

// One key of a Locate: the value it wants from its field.
struct LocateKey {
    TField *field;
    int slot;     // the field's storage slot; -1 for a calculated field, read through the field
    bool textual; // text, compared as text
    QString text;
    bool numeric; // a number, compared with the value as a number
    double number;
    bool wantNull; // an empty value is wanted
};

// The key for one value; nothing when the value can match no record.
std::optional<LocateKey> locateKey(TField &field, int slot, const QVariant &v)
{
    LocateKey key{&field, slot, false, QString(), false, 0, false};
    const bool textField = isText(field.DataType());
    if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
        key.wantNull = true;
    } else if (!textField
               && (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double
                   || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::Bool)) {
        key.numeric = true;
        key.number = v.toDouble();
    } else if (field.DataType() == TFieldType::ftInteger) {
        bool ok = false;
        key.number = v.toString().trimmed().toDouble(&ok);
        key.numeric = true;
        if (!ok)
            return std::nullopt; // nothing can match
    } else {
        key.textual = true;
        key.text = v.toString();
    }
    return key;
}

// Whether a record holds the values of all the keys.
class LocateMatch {
public:
    LocateMatch(TClientDataSet::Impl &d, const std::vector<LocateKey> &keys, TLocateOptions options)
        : m_d(d), m_keys(keys), m_ci(options & loCaseInsensitive), m_partial(options & loPartialKey)
    {}

    bool operator()(Rec *rec)
    {
        OverrideScope scope(m_d, rec);
        for (const LocateKey &key : m_keys) {
            const Ref v = valueOf(key, rec);
            bool match = true;
            if (key.wantNull) {
                match = v.null;
            } else if (key.numeric) {
                match = !v.null && v.f == key.number;
            } else {
                const QStringView text = v.null ? QStringView() : v.s;
                if (text.isEmpty())
                    match = false;
                else if (m_partial)
                    match = asciiStartsWith(text, key.text, m_ci);
                else
                    match = text.size() == key.text.size() && asciiStartsWith(text, key.text, m_ci);
            }
            if (!match)
                return false;
        }
        return true;
    }

private:
    // A stored value is read from the record itself; a calculated one through its field.
    Ref valueOf(const LocateKey &key, Rec *rec)
    {
        if (key.slot >= 0)
            return refOf(*rec, key.slot, m_d.types[size_t(key.slot)]);
        const TField &f = *key.field;
        Ref v;
        v.null = f.IsNull();
        if (!v.null) {
            if (isText(f.DataType()))
                v.s = f.TextView(m_scratch);
            else
                v.f = f.AsFloat();
        }
        return v;
    }

    TClientDataSet::Impl &m_d;
    const std::vector<LocateKey> &m_keys;
    const bool m_ci;
    const bool m_partial;
    QString m_scratch;
};

// An exact value of a stored field: its lookup names the few records that hold it, and the
// first of those in the current order is the one. Nothing when the lookup cannot answer and
// the rows must be scanned; -1 when no visible record matches.
std::optional<int> locateByLookup(TClientDataSet::Impl &d, const LocateKey &first, LocateMatch &matches,
                                  TLocateOptions options)
{
    const bool ci = options & loCaseInsensitive;
    const TField &firstField = *first.field;
    const bool exactFirst = !first.wantNull
                            && ((first.textual && isText(firstField.DataType()))
                                || (first.numeric && !isText(firstField.DataType())));
    if ((options & loPartialKey) || first.slot < 0 || !exactFirst)
        return std::nullopt;
    TClientDataSet::Impl::KeyLookup *lookup = d.lookupFor(first.slot, ci && first.textual);
    if (!lookup)
        return std::nullopt;
    Ref want;
    want.null = false;
    if (first.textual) {
        want.s = first.text;
    } else if (isIntLike(firstField.DataType())) {
        // Only a whole number can equal an integer field.
        if (!(std::trunc(first.number) == first.number && std::abs(first.number) < 9.0e18))
            return -1;
        want.i = qint64(first.number);
    } else {
        want.f = first.number;
    }
    const quint64 hash = valueHash(want, firstField.DataType(), ci && first.textual);
    const auto byHash = [](const auto &a, const auto &b) { return a.first < b.first; };
    const auto range = std::equal_range(lookup->entries.begin(), lookup->entries.end(),
                                        std::pair<quint64, Rec *>(hash, nullptr), byHash);
    std::vector<Rec *> hits;
    for (auto it = range.first; it != range.second; ++it)
        if (!it->second->deleted && matches(it->second))
            hits.push_back(it->second);
    if (hits.empty())
        return -1;
    std::sort(hits.begin(), hits.end());
    const auto &r = d.rows();
    for (size_t i = 0; i < r.size(); ++i)
        if (std::binary_search(hits.begin(), hits.end(), r[i]))
            return int(i);
    return -1; // none of them visible
}

// The first of the rows that matches, or -1.
int locateByScan(const std::vector<Rec *> &r, LocateMatch &matches)
{
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < r.size(); ++i) {
        // Records lie scattered over the heap: fetch a few ahead.
        if (i + kAhead < r.size())
            __builtin_prefetch(r[i + kAhead]);
        if (i + kAhead / 2 < r.size())
            __builtin_prefetch(r[i + kAhead / 2]->cells.get());
        Rec *rec = r[i];
        if (!rec->deleted && matches(rec))
            return int(i);
    }
    return -1;
}

} // namespace

bool TClientDataSet::Impl::accepts(Rec *rec)
{
    if (!q->OnFilterRecord)
        return true;
    OverrideScope scope(*this, rec);
    bool accept = true;
    q->OnFilterRecord(*q, accept);
    return accept;
}

void TClientDataSet::Impl::applyFilter()
{
    view.clear();
    liveView = 0;
    if (!q->m_filtered)
        return;
    settleOrder();
    view.reserve(liveOrder);
    if (!q->FilterReadsValues && q->OnFilterRecord) {
        // The filter decides from the stamps, which lie side by side; the records lie scattered
        // over the heap, and one read of each would cost more than the whole decision.
        const std::vector<quint64> &stamps = currentOrderStamps();
        stampAnswers.assign(stamps.size(), TClientDataSet::FilterAsk);
        if (q->OnFilterStamps)
            q->OnFilterStamps(stamps, stampAnswers);
        for (size_t i = 0; i < stamps.size(); ++i) {
            if (stamps[i] == 0)
                continue; // a hole
            bool accept = stampAnswers[i] == TClientDataSet::FilterShow;
            if (stampAnswers[i] == TClientDataSet::FilterAsk) {
                OverrideScope scope(*this, order[i], stamps[i]);
                accept = true;
                q->OnFilterRecord(*q, accept);
            }
            if (accept)
                view.push_back(order[i]);
        }
        liveView = view.size();
        return;
    }
    // Records are scattered over the heap; fetching a few ahead hides most of the wait.
    constexpr size_t kAhead = 16;
    const size_t n = order.size();
    const bool values = q->FilterReadsValues;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            __builtin_prefetch(order[i + kAhead]);
        if (values && i + kAhead / 2 < n) {
            const Rec *soon = order[i + kAhead / 2];
            const char *cells = reinterpret_cast<const char *>(soon->cells.get());
            const char *text = reinterpret_cast<const char *>(soon->text.constData());
            __builtin_prefetch(cells);
            __builtin_prefetch(cells + 64);
            __builtin_prefetch(cells + 128);
            __builtin_prefetch(text);
            __builtin_prefetch(text + 64);
            __builtin_prefetch(text + 128);
            __builtin_prefetch(text + 192);
            // A wide record's values reach past its first 256 bytes of text.
            __builtin_prefetch(text + 256);
            __builtin_prefetch(text + 320);
        }
        Rec *r = order[i];
        if (!r->deleted && accepts(r))
            view.push_back(r);
    }
    liveView = view.size();
}

size_t TClientDataSet::Impl::insertSorted(std::vector<Rec *> &vec, Rec *rec)
{
    // Records added in the order's own order, as a load or an import adds them, go last
    // without a search.
    auto it = !vec.empty() && less(rec, vec.back()) ? std::upper_bound(
                  vec.begin(), vec.end(), rec, [this](const Rec *a, const Rec *b) { return less(a, b); })
                                                    : vec.end();
    const size_t pos = size_t(it - vec.begin());
    vec.insert(it, rec);
    if (&vec == &rows() && cur >= int(pos))
        ++cur;
    return pos;
}

int TClientDataSet::Impl::findIn(const std::vector<Rec *> &vec, const Rec *rec) const
{
    auto it = std::find(vec.begin(), vec.end(), rec);
    return it == vec.end() ? -1 : int(it - vec.begin());
}

void TClientDataSet::Impl::compact(std::vector<Rec *> &vec, bool isRows)
{
    if (&vec == &order)
        orderChanged();
    size_t out = 0;
    int newCur = -1;
    for (size_t i = 0; i < vec.size(); ++i) {
        if (isRows && int(i) == cur)
            newCur = int(out); // a deleted current record leaves the cursor at its follower
        if (!vec[i]->deleted)
            vec[out++] = vec[i];
    }
    if (isRows && cur >= int(vec.size()))
        newCur = int(out);
    vec.resize(out);
    if (isRows) {
        cur = newCur;
        if (cur >= int(out))
            cur = int(out) - 1;
    }
}

void TClientDataSet::Impl::compactAll()
{
    const bool filtered = q->m_filtered;
    if (order.size() != liveOrder)
        compact(order, !filtered);
    if (filtered && view.size() != liveView)
        compact(view, true);
    collectGarbage();
}

void TClientDataSet::Impl::maybeCompact()
{
    const size_t holes = order.size() - liveOrder;
    if (holes > liveOrder + 1024)
        compactAll();
}

void TClientDataSet::Impl::collectGarbage(bool force)
{
    if (!force && deadInPool == 0)
        return;
    // Only records no list and no log entry points to may go.
    size_t dead = 0;
    for (const auto &r : pool) {
        if (r->deleted && r->logRefs == 0)
            ++dead;
    }
    if (!dead)
        return;
    if (order.size() != liveOrder || (q->m_filtered && view.size() != liveView)) {
        const bool filtered = q->m_filtered;
        if (order.size() != liveOrder)
            compact(order, !filtered);
        if (filtered && view.size() != liveView)
            compact(view, true);
    }
    pool.erase(std::remove_if(pool.begin(), pool.end(), [](const auto &r) { return r->deleted && r->logRefs == 0; }),
               pool.end());
    deadInPool = 0;
    invalidateCalc();
}

void TClientDataSet::Impl::rebuild(Rec *keepCurrent, bool atLoad)
{
    order.clear();
    order.reserve(pool.size());
    for (const auto &r : pool) {
        if (!r->deleted)
            order.push_back(r.get());
    }
    liveOrder = order.size();
    const bool waiting = atLoad && !keepCurrent && leaveOrderPending();
    if (!waiting)
        sortOrder();
    applyFilter(); // a waiting order is unfiltered: this sorts nothing
    if (waiting) {
        cur = 0;
    } else {
        auto &r = rows();
        cur = keepCurrent ? findIn(r, keepCurrent) : -1;
        if (cur < 0)
            cur = firstLive(0);
    }
    q->m_eof = cur < 0;
    q->m_bof = true;
    invalidateCalc();
    notifyLayout();
}

// ---- cursor ----

int TClientDataSet::Impl::firstLive(int from) const
{
    const auto &r = q->m_filtered ? view : order;
    for (int i = std::max(from, 0); i < int(r.size()); ++i) {
        if (!r[size_t(i)]->deleted)
            return i;
    }
    return -1;
}

int TClientDataSet::Impl::lastLive(int from) const
{
    const auto &r = q->m_filtered ? view : order;
    for (int i = std::min(from, int(r.size()) - 1); i >= 0; --i) {
        if (!r[size_t(i)]->deleted)
            return i;
    }
    return -1;
}

int TClientDataSet::Impl::rowOf(int pos)
{
    if (pos < 0)
        return -1;
    if (orderPending)
        return pos; // a waiting order has no holes
    auto &r = rows();
    if (r.size() != liveRows()) {
        Rec *rec = r[size_t(pos)];
        compactAll();
        return findIn(rows(), rec);
    }
    return pos;
}

void TClientDataSet::Impl::checkBrowse()
{
    if (editing())
        q->Post();
}

// ---- notifications ----

void TClientDataSet::Impl::notify(TDataChange change, int row)
{
    if (observers.empty())
        return;
    if (q->m_disableCount > 0) {
        pendingLayout = true;
        return;
    }
    const auto copy = observers; // an observer may remove itself
    for (TDataSetObserver *o : copy)
        o->dataSetChanged(*q, change, row);
}

void TClientDataSet::Impl::notifyLayout()
{
    notify(TDataChange::LayoutChanged, -1);
}

void TClientDataSet::Impl::notifyCurrent()
{
    if (observers.empty())
        return;
    if (q->m_disableCount > 0) {
        pendingLayout = true;
        return;
    }
    notify(TDataChange::CurrentMoved, rowOf(cur));
}

// ---- navigation ----

void TClientDataSet::First()
{
    d->checkBrowse();
    // A waiting order is at its first record already, and the record is known without it.
    d->cur = d->orderPending ? 0 : d->firstLive(0);
    m_eof = d->cur < 0;
    m_bof = true;
    d->invalidateCalc();
    d->notifyCurrent();
}

void TClientDataSet::Last()
{
    d->settleOrder();
    d->checkBrowse();
    d->cur = d->lastLive(int(d->rows().size()) - 1);
    m_eof = true;
    m_bof = d->cur < 0;
    d->invalidateCalc();
    d->notifyCurrent();
}

void TClientDataSet::Next()
{
    d->settleOrder();
    d->checkBrowse();
    const int next = d->cur < 0 ? -1 : d->firstLive(d->cur + 1);
    if (next < 0) {
        if (!d->current())
            d->cur = d->lastLive(d->cur);
        m_eof = true;
    } else {
        d->cur = next;
        m_eof = false;
    }
    m_bof = false;
    d->invalidateCalc();
    d->notifyCurrent();
}

void TClientDataSet::Prior()
{
    d->settleOrder();
    d->checkBrowse();
    const int prev = d->cur < 0 ? -1 : d->lastLive(d->cur - 1);
    if (prev < 0) {
        if (!d->current())
            d->cur = d->firstLive(0);
        m_bof = true;
    } else {
        d->cur = prev;
        m_bof = false;
    }
    m_eof = d->cur < 0;
    d->invalidateCalc();
    d->notifyCurrent();
}

int TClientDataSet::RecordCount() const
{
    return Active() ? int(d->liveRows()) : 0;
}

int TClientDataSet::RecNo() const
{
    if (!Active() || !d->current())
        return 0;
    return d->rowOf(d->cur) + 1;
}

void TClientDataSet::SetRecNo(int recNo)
{
    d->settleOrder();
    if (!Active())
        return;
    d->checkBrowse();
    if (d->rows().size() != d->liveRows())
        d->compactAll();
    const int n = int(d->rows().size());
    if (n == 0)
        return;
    const int pos = std::clamp(recNo, 1, n) - 1;
    if (pos == d->cur)
        return;
    d->cur = pos;
    m_eof = false;
    m_bof = pos == 0;
    d->invalidateCalc();
    d->notifyCurrent();
}

bool TClientDataSet::Locate(const QString &keyFields, const QVariantList &keyValues, TLocateOptions options)
{
    d->settleOrder();
    if (!Active())
        return false;
    d->checkBrowse();
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.isEmpty() || names.size() != keyValues.size())
        throw TollwardError(QStringLiteral("%1: Locate needs one value per key field").arg(Name));
    std::vector<LocateKey> keys;
    for (int k = 0; k < names.size(); ++k) {
        TField &field = FieldByName(names[k].trimmed());
        const bool stored = field.FieldKind() == TFieldKind::fkData && field.m_slot >= 0
                            && field.m_slot < int(d->types.size());
        std::optional<LocateKey> key = locateKey(field, stored ? field.m_slot : -1, keyValues[k]);
        if (!key)
            return false;
        keys.push_back(std::move(*key));
    }
    LocateMatch matches(*d, keys, options);
    const std::optional<int> looked = locateByLookup(*d, keys.front(), matches, options);
    const int pos = looked ? *looked : locateByScan(d->rows(), matches);
    if (pos < 0)
        return false;
    d->cur = pos;
    m_eof = false;
    m_bof = false;
    d->invalidateCalc();
    d->notifyCurrent();
    return true;
}

// ---- order ----

void TClientDataSet::SetIndexName(const QString &name)
{
    if (!name.isEmpty() && !m_indexDefs.Find(name))
        throw TollwardError(QStringLiteral("%1: index '%2' not found").arg(Name, name));
    if (Active()) {
        d->checkBrowse();
        if (!name.isEmpty()) {
            const TField *f = FindField(m_indexDefs.Find(name)->Field);
            if (!f || f->FieldKind() != TFieldKind::fkData)
                throw TollwardError(QStringLiteral("%1: index '%2' names no stored field").arg(Name, name));
        }
    }
    // Every change keeps the order of the index in force: naming it again moves nothing.
    const bool inForce = name == m_indexName;
    m_indexName = name;
    if (!Active() || inForce)
        return;
    Rec *keep = d->current();
    d->keepOrder();
    d->resolveIndex();
    if (!d->takeKeptOrder())
        d->sortOrder();
    if (m_filtered) {
        // The visible set is unchanged: keep it, in the new order.
        for (Rec *r : d->view)
            r->mark = !r->deleted;
        std::vector<Rec *> visible;
        visible.reserve(d->liveView);
        for (Rec *r : d->order) {
            if (r->mark) {
                visible.push_back(r);
                r->mark = false;
            }
        }
        d->view = std::move(visible);
        d->liveView = d->view.size();
    }
    d->cur = keep ? d->findIn(d->rows(), keep) : -1;
    if (d->cur < 0)
        d->cur = d->firstLive(0);
    m_eof = d->cur < 0;
    d->invalidateCalc();
    d->notifyLayout();
}

// ---- filter ----

void TClientDataSet::SetFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    d->settleOrder();
    if (!Active()) {
        m_filtered = filtered;
        return;
    }
    d->checkBrowse();
    Rec *keep = d->current();
    if (d->order.size() != d->liveOrder)
        d->compactAll();
    m_filtered = filtered;
    // A filter that fails leaves the table unfiltered, at the record it was on.
    auto unfilteredOnFailure = qScopeGuard([&] {
        m_filtered = false;
        d->view.clear();
        d->liveView = 0;
        d->cur = keep ? d->findIn(d->order, keep) : d->firstLive(0);
        d->invalidateCalc();
        d->notifyLayout();
    });
    d->applyFilter();
    unfilteredOnFailure.dismiss();
    if (filtered) {
        d->cur = d->firstLive(0);
    } else {
        d->cur = keep ? d->findIn(d->order, keep) : -1;
        if (d->cur < 0)
            d->cur = d->firstLive(0);
    }
    m_eof = d->cur < 0;
    m_bof = true;
    d->invalidateCalc();
    d->notifyLayout();
}

// ---- grids ----

void TClientDataSet::DisableControls()
{
    ++m_disableCount;
}

void TClientDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && d->pendingLayout) {
        d->pendingLayout = false;
        d->notifyLayout();
    }
}

void TClientDataSet::AddObserver(TDataSetObserver *observer)
{
    if (observer && std::find(d->observers.begin(), d->observers.end(), observer) == d->observers.end())
        d->observers.push_back(observer);
}

void TClientDataSet::RemoveObserver(TDataSetObserver *observer)
{
    d->observers.erase(std::remove(d->observers.begin(), d->observers.end(), observer), d->observers.end());
}

quint64 TClientDataSet::RecordStamp() const
{
    if (d->overriding)
        return d->overrideRec ? d->overrideStamp : 0;
    if (d->editing())
        return 0;
    const Rec *rec = d->current();
    return rec ? rec->stamp : 0;
}

void TClientDataSet::WithRecordAt(int row, const std::function<void()> &fn)
{
    d->settleOrder();
    if (!Active())
        return;
    if (d->rows().size() != d->liveRows())
        d->compactAll();
    auto &r = d->rows();
    if (row < 0 || row >= int(r.size()))
        return;
    if (m_state == TDataSetState::dsEdit && r[size_t(row)] == d->editRec && !d->overriding) {
        fn(); // the record being edited shows its pending values
        return;
    }
    OverrideScope scope(*d, r[size_t(row)]);
    fn();
}

void TClientDataSet::Impl::visit(Rec *rec, const std::function<void()> &fn)
{
    if (q->m_state == TDataSetState::dsEdit && rec == editRec && !overriding) {
        fn(); // the record being edited shows its pending values
        return;
    }
    OverrideScope scope(*this, rec);
    fn();
}

void TClientDataSet::ForEachRecord(const std::function<void()> &fn)
{
    d->settleOrder();
    if (!Active())
        return;
    for (Rec *rec : d->order) {
        if (!rec->deleted)
            d->visit(rec, fn);
    }
}

void TClientDataSet::ForEachRecordUnordered(const std::function<void()> &fn)
{
    if (!Active())
        return;
    for (const auto &owned : d->pool) {
        Rec *rec = owned.get();
        if (!rec->deleted)
            d->visit(rec, fn);
    }
}

QString TClientDataSet::CellText(int row, int fieldIndex, bool displayText)
{
    if (fieldIndex < 0 || fieldIndex >= int(m_fieldList.size()))
        return QString();
    QString text;
    TField *field = m_fieldList[size_t(fieldIndex)];
    WithRecordAt(row, [&] { text = displayText ? field->DisplayText() : field->AsString(); });
    return text;
}
