// TClientDataSet: navigation, editing, order, filter, change log and notifications.
#include "TableImpl.h"

#include "platform/TollwardError.h"

#include <QCollatorSortKey>
#include <algorithm>

using namespace table;

namespace {

// Restores the record in view on every exit.
class OverrideScope {
public:
    OverrideScope(TClientDataSet::Impl &d, Rec *rec) : m_d(d), m_prevOn(d.overriding), m_prevRec(d.overrideRec)
    {
        d.overriding = true;
        d.overrideRec = rec;
    }
    ~OverrideScope()
    {
        m_d.overriding = m_prevOn;
        m_d.overrideRec = m_prevRec;
    }

private:
    TClientDataSet::Impl &m_d;
    bool m_prevOn;
    Rec *m_prevRec;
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

} // namespace

// ---- order ----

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

void TClientDataSet::Impl::sortOrder()
{
    std::vector<Rec *> live;
    live.reserve(liveOrder);
    for (Rec *r : order) {
        if (!r->deleted)
            live.push_back(r);
    }
    if (indexSlot < 0) {
        std::sort(live.begin(), live.end(), [](const Rec *a, const Rec *b) { return a->seq < b->seq; });
    } else if (isText(indexType)) {
        // Collation keys once per record, then plain byte compares.
        struct Keyed {
            QCollatorSortKey key;
            Rec *rec;
        };
        const QCollator &collator = tableCollator();
        std::vector<Keyed> keyed;
        keyed.reserve(live.size());
        std::vector<Rec *> empties;
        for (Rec *r : live) {
            const Ref v = refOf(*r, indexSlot, indexType);
            if (v.null)
                empties.push_back(r);
            else
                keyed.push_back({collator.sortKey(v.s.toString()), r});
        }
        const bool desc = indexDesc;
        std::sort(keyed.begin(), keyed.end(), [desc](const Keyed &a, const Keyed &b) {
            const int c = a.key.compare(b.key);
            if (c != 0)
                return desc ? c > 0 : c < 0;
            return a.rec->seq < b.rec->seq;
        });
        std::sort(empties.begin(), empties.end(), [](const Rec *a, const Rec *b) { return a->seq < b->seq; });
        live.clear();
        if (!desc)
            live.insert(live.end(), empties.begin(), empties.end());
        for (const Keyed &k : keyed)
            live.push_back(k.rec);
        if (desc)
            live.insert(live.end(), empties.begin(), empties.end());
    } else {
        std::vector<std::pair<double, Rec *>> keyed;
        keyed.reserve(live.size());
        for (Rec *r : live) {
            const Ref v = refOf(*r, indexSlot, indexType);
            keyed.push_back({v.null ? -std::numeric_limits<double>::infinity() : v.f, r});
        }
        const bool desc = indexDesc;
        std::sort(keyed.begin(), keyed.end(), [desc](const auto &a, const auto &b) {
            if (a.first != b.first)
                return desc ? a.first > b.first : a.first < b.first;
            return a.second->seq < b.second->seq;
        });
        for (size_t i = 0; i < keyed.size(); ++i)
            live[i] = keyed[i].second;
    }
    order = std::move(live);
    liveOrder = order.size();
}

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
    view.reserve(liveOrder);
    // Records are scattered over the heap; fetching a few ahead hides most of the wait.
    constexpr size_t kAhead = 16;
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            __builtin_prefetch(order[i + kAhead]);
        if (i + kAhead / 2 < n) {
            const Rec *soon = order[i + kAhead / 2];
            const char *cells = reinterpret_cast<const char *>(soon->cells.get());
            const char *text = reinterpret_cast<const char *>(soon->text.constData());
            __builtin_prefetch(cells);
            __builtin_prefetch(cells + 64);
            __builtin_prefetch(text);
            __builtin_prefetch(text + 64);
            __builtin_prefetch(text + 128);
            __builtin_prefetch(text + 192);
        }
        Rec *r = order[i];
        if (!r->deleted && accepts(r))
            view.push_back(r);
    }
    liveView = view.size();
}

size_t TClientDataSet::Impl::insertSorted(std::vector<Rec *> &vec, Rec *rec)
{
    auto it = std::upper_bound(vec.begin(), vec.end(), rec, [this](const Rec *a, const Rec *b) { return less(a, b); });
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

void TClientDataSet::Impl::rebuild(Rec *keepCurrent)
{
    order.clear();
    order.reserve(pool.size());
    for (const auto &r : pool) {
        if (!r->deleted)
            order.push_back(r.get());
    }
    liveOrder = order.size();
    sortOrder();
    applyFilter();
    auto &r = rows();
    cur = keepCurrent ? findIn(r, keepCurrent) : -1;
    if (cur < 0)
        cur = firstLive(0);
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
    d->cur = d->firstLive(0);
    m_eof = d->cur < 0;
    m_bof = true;
    d->invalidateCalc();
    d->notifyCurrent();
}

void TClientDataSet::Last()
{
    d->checkBrowse();
    d->cur = d->lastLive(int(d->rows().size()) - 1);
    m_eof = true;
    m_bof = d->cur < 0;
    d->invalidateCalc();
    d->notifyCurrent();
}

void TClientDataSet::Next()
{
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
    if (!Active())
        return false;
    d->checkBrowse();
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.isEmpty() || names.size() != keyValues.size())
        throw TollwardError(QStringLiteral("%1: Locate needs one value per key field").arg(Name));
    struct Key {
        TField *field;
        bool textual;
        QString text;
        bool numeric;
        double number;
        bool wantNull;
    };
    std::vector<Key> keys;
    for (int k = 0; k < names.size(); ++k) {
        TField &field = FieldByName(names[k].trimmed());
        const QVariant &v = keyValues[k];
        Key key{&field, false, QString(), false, 0, false};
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
                return false; // nothing can match
        } else {
            key.textual = true;
            key.text = v.toString();
        }
        keys.push_back(std::move(key));
    }
    const bool ci = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    auto &r = d->rows();
    QString scratch;
    for (size_t i = 0; i < r.size(); ++i) {
        Rec *rec = r[i];
        if (rec->deleted)
            continue;
        bool match = true;
        {
            OverrideScope scope(*d, rec);
            for (const Key &key : keys) {
                TField &f = *key.field;
                if (key.wantNull) {
                    match = f.IsNull();
                } else if (key.numeric) {
                    match = !f.IsNull() && f.AsFloat() == key.number;
                } else {
                    const QStringView text = f.TextView(scratch);
                    if (text.isEmpty()) {
                        match = false;
                    } else if (partial) {
                        match = asciiStartsWith(text, key.text, ci);
                    } else {
                        match = text.size() == key.text.size() && asciiStartsWith(text, key.text, ci);
                    }
                }
                if (!match)
                    break;
            }
        }
        if (match) {
            d->cur = int(i);
            m_eof = false;
            m_bof = false;
            d->invalidateCalc();
            d->notifyCurrent();
            return true;
        }
    }
    return false;
}

// ---- editing ----

namespace {

void requireActive(const TClientDataSet &t)
{
    if (!t.Active())
        throw TollwardError(QStringLiteral("%1: the table is not open").arg(t.Name));
}

} // namespace

void TClientDataSet::Append()
{
    requireActive(*this);
    d->checkBrowse();
    d->buf.assign(d->types.size(), Value());
    d->editRec = nullptr;
    d->insertBefore = nullptr;
    m_state = TDataSetState::dsInsert;
    d->invalidateCalc();
    d->notifyCurrent();
    if (AfterInsert)
        AfterInsert(*this);
}

void TClientDataSet::Insert()
{
    requireActive(*this);
    d->checkBrowse();
    Rec *anchor = d->current();
    d->buf.assign(d->types.size(), Value());
    d->editRec = nullptr;
    d->insertBefore = anchor;
    m_state = TDataSetState::dsInsert;
    d->invalidateCalc();
    d->notifyCurrent();
    if (AfterInsert)
        AfterInsert(*this);
}

void TClientDataSet::Edit()
{
    requireActive(*this);
    if (d->editing())
        return;
    Rec *rec = d->current();
    if (!rec)
        throw TollwardError(QStringLiteral("%1: there is no record to edit").arg(Name));
    d->buf = unpackRecord(*rec, d->types);
    d->editRec = rec;
    m_state = TDataSetState::dsEdit;
    d->invalidateCalc();
}

void TClientDataSet::Cancel()
{
    if (!d->editing())
        return;
    d->buf.clear();
    d->editRec = nullptr;
    d->insertBefore = nullptr;
    m_state = TDataSetState::dsBrowse;
    m_eof = d->liveRows() == 0;
    d->invalidateCalc();
    d->notifyCurrent();
}

void TClientDataSet::Post()
{
    if (!d->editing())
        throw TollwardError(QStringLiteral("%1: not in edit or insert mode").arg(Name));
    if (BeforePost)
        BeforePost(*this); // a SilentAbort or error leaves the record in edit or insert
    for (TField *f : m_fieldList) {
        if (f->Required && f->m_kind == TFieldKind::fkData && d->buf[size_t(f->m_slot)].null)
            throw TollwardError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayLabel()));
    }
    const bool inserting = m_state == TDataSetState::dsInsert;
    const bool filtered = m_filtered;
    Rec *rec = nullptr;
    bool layout = false;
    int orderPos = -1; // the record's new place in order, when it moved
    bool newVisible = false;
    int announced = -1; // row announced for a new record
    if (inserting) {
        auto made = std::make_unique<Rec>();
        packRecord(*made, d->buf, d->types);
        rec = made.get();
        if (d->insertBefore && !d->insertBefore->deleted) {
            // Between the anchor and its natural predecessor.
            const quint64 anchor = d->insertBefore->seq;
            quint64 prev = 0;
            for (const auto &r : d->pool) {
                if (r->seq < anchor && r->seq > prev)
                    prev = r->seq;
            }
            if (anchor - prev < 2) {
                std::vector<Rec *> all;
                for (const auto &r : d->pool)
                    all.push_back(r.get());
                std::sort(all.begin(), all.end(), [](const Rec *a, const Rec *b) { return a->seq < b->seq; });
                quint64 seq = 0;
                for (Rec *r : all) {
                    seq += kSeqStep;
                    if (r == d->insertBefore)
                        seq += kSeqStep; // leave room
                    r->seq = seq;
                }
                d->lastSeq = seq;
                prev = d->insertBefore->seq - kSeqStep;
            }
            rec->seq = prev + (d->insertBefore->seq - prev) / 2;
        } else {
            d->lastSeq += kSeqStep;
            rec->seq = d->lastSeq;
        }
        d->pool.push_back(std::move(made));
        // Listeners hear of the new row before it appears, as item views need.
        newVisible = !filtered || d->accepts(rec);
        if (d->listening() && newVisible) {
            d->compactAll();
            auto &r = d->rows();
            announced = int(std::upper_bound(r.begin(), r.end(), rec,
                                             [this](const Rec *a, const Rec *b) { return d->less(a, b); })
                            - r.begin());
            d->notify(TDataChange::RecordAboutToBeAdded, announced);
        }
        orderPos = int(d->insertSorted(d->order, rec));
        ++d->liveOrder;
        if (m_logChanges) {
            d->log.push_back({LogEntry::Inserted, rec, nullptr});
            ++rec->logRefs;
        }
    } else {
        rec = d->editRec;
        if (m_logChanges) {
            d->log.push_back({LogEntry::Modified, rec, copyRecord(*rec, int(d->types.size()))});
            ++rec->logRefs;
        }
        const bool keyChanged = d->indexSlot >= 0 && [&] {
            const Value &nv = d->buf[size_t(d->indexSlot)];
            const Ref old = refOf(*rec, d->indexSlot, d->indexType);
            if (nv.null != old.null)
                return true;
            return isText(d->indexType) ? QStringView(nv.s) != old.s : nv.i != old.i || nv.f != old.f;
        }();
        packRecord(*rec, d->buf, d->types);
        if (keyChanged) {
            const int pos = d->findIn(d->order, rec);
            if (pos >= 0) {
                d->order.erase(d->order.begin() + pos);
                if (!filtered && d->cur > pos)
                    --d->cur;
                else if (!filtered && d->cur == pos)
                    d->cur = -1;
            }
            orderPos = int(d->insertSorted(d->order, rec));
            layout = true;
        }
    }
    d->buf.clear();
    d->editRec = nullptr;
    d->insertBefore = nullptr;
    m_state = TDataSetState::dsBrowse;
    d->invalidateCalc();

    int row = -1;
    if (filtered) {
        const bool visible = inserting ? newVisible : d->accepts(rec);
        const int pos = inserting ? -1 : d->findIn(d->view, rec);
        if (pos >= 0 && (!visible || layout)) {
            d->view.erase(d->view.begin() + pos);
            --d->liveView;
            if (d->cur > pos)
                --d->cur;
            else if (d->cur == pos)
                d->cur = -1;
            layout = true;
        }
        if (visible && (inserting || pos < 0 || layout)) {
            d->cur = int(d->insertSorted(d->view, rec));
            ++d->liveView;
        } else if (visible) {
            d->cur = pos;
        } else {
            // Hidden by the filter now: the record at its place becomes current.
            layout = true;
            auto it = std::upper_bound(d->view.begin(), d->view.end(), rec,
                                       [this](const Rec *a, const Rec *b) { return d->less(a, b); });
            d->cur = d->firstLive(int(it - d->view.begin()));
            if (d->cur < 0)
                d->cur = d->lastLive(int(d->view.size()) - 1);
        }
    } else if (orderPos >= 0) {
        d->cur = orderPos;
    }
    m_eof = d->liveRows() == 0;
    if (!d->listening()) {
        if (!d->observers.empty())
            d->pendingLayout = true;
        return;
    }
    row = d->rowOf(d->cur);
    if (announced >= 0)
        d->notify(TDataChange::RecordAdded, announced);
    else if (layout || inserting)
        d->notifyLayout();
    else
        d->notify(TDataChange::RecordChanged, row);
    d->notifyCurrent();
}

void TClientDataSet::Delete()
{
    requireActive(*this);
    if (m_state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (m_state == TDataSetState::dsEdit)
        Cancel();
    Rec *rec = d->current();
    if (!rec)
        throw TollwardError(QStringLiteral("%1: there is no record to delete").arg(Name));
    const bool listening = d->listening();
    const int row = listening ? d->rowOf(d->cur) : -1; // leaves rows() without holes
    if (listening)
        d->notify(TDataChange::RecordAboutToBeRemoved, row);
    rec->deleted = true;
    --d->liveOrder;
    if (m_filtered)
        --d->liveView;
    if (m_logChanges) {
        d->log.push_back({LogEntry::Deleted, rec, nullptr});
        ++rec->logRefs;
    } else {
        ++d->deadInPool;
    }
    d->invalidateCalc();
    if (listening) {
        // Someone counts rows: take the entry out at once so positions stay rows.
        auto &r = d->rows();
        r.erase(r.begin() + d->cur);
        if (m_filtered) {
            const int pos = d->findIn(d->order, rec);
            if (pos >= 0)
                d->order.erase(d->order.begin() + pos);
        }
        d->cur = r.empty() ? -1 : std::min(d->cur, int(r.size()) - 1);
        m_eof = d->liveRows() == 0;
        d->notify(TDataChange::RecordRemoved, row);
        d->notifyCurrent();
    } else {
        int next = d->firstLive(d->cur + 1);
        if (next < 0)
            next = d->lastLive(d->cur - 1);
        d->cur = next;
        m_eof = d->liveRows() == 0;
        if (!d->observers.empty())
            d->pendingLayout = true;
        d->maybeCompact();
    }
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
    m_indexName = name;
    if (!Active())
        return;
    Rec *keep = d->current();
    d->resolveIndex();
    d->sortOrder();
    if (m_filtered) {
        // The visible set is unchanged: keep it, in the new order.
        std::vector<Rec *> visible;
        visible.reserve(d->liveView);
        for (Rec *r : d->view) {
            if (!r->deleted)
                visible.push_back(r);
        }
        std::sort(visible.begin(), visible.end(), [this](const Rec *a, const Rec *b) { return d->less(a, b); });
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
    if (!Active()) {
        m_filtered = filtered;
        return;
    }
    d->checkBrowse();
    Rec *keep = d->current();
    if (d->order.size() != d->liveOrder)
        d->compactAll();
    m_filtered = filtered;
    try {
        d->applyFilter();
    } catch (...) {
        m_filtered = false;
        d->view.clear();
        d->liveView = 0;
        d->cur = keep ? d->findIn(d->order, keep) : d->firstLive(0);
        d->invalidateCalc();
        d->notifyLayout();
        throw;
    }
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

// ---- change log ----

void TClientDataSet::SetLogChanges(bool log)
{
    m_logChanges = log;
}

int TClientDataSet::ChangeCount() const
{
    return int(d->log.size());
}

void TClientDataSet::MergeChangeLog()
{
    for (LogEntry &e : d->log)
        e.rec->logRefs = 0;
    d->log.clear();
    d->collectGarbage(true);
}

void TClientDataSet::CancelUpdates()
{
    if (!Active())
        return;
    Cancel();
    for (auto it = d->log.rbegin(); it != d->log.rend(); ++it) {
        Rec *rec = it->rec;
        switch (it->kind) {
        case LogEntry::Inserted: rec->deleted = true; break;
        case LogEntry::Deleted: rec->deleted = false; break;
        case LogEntry::Modified:
            std::swap(rec->text, it->before->text);
            std::swap(rec->cells, it->before->cells);
            break;
        }
        rec->logRefs = 0;
    }
    d->log.clear();
    d->order.clear();
    d->view.clear();
    d->liveOrder = d->liveView = 0;
    d->cur = -1;
    d->collectGarbage(true);
    d->rebuild(nullptr);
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

void TClientDataSet::WithRecordAt(int row, const std::function<void()> &fn)
{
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

QString TClientDataSet::CellText(int row, int fieldIndex, bool displayText)
{
    if (fieldIndex < 0 || fieldIndex >= int(m_fieldList.size()))
        return QString();
    QString text;
    TField *field = m_fieldList[size_t(fieldIndex)];
    WithRecordAt(row, [&] { text = displayText ? field->DisplayText() : field->AsString(); });
    return text;
}
