// TClientDataSet: editing (Append, Insert, Edit, Post, Cancel, Delete) and the change log.
#include "TableImpl.h"

#include "platform/TollwardError.h"

#include <algorithm>

using namespace table;

namespace {

void requireActive(const TClientDataSet &t)
{
    if (!t.Active())
        throw TollwardError(QStringLiteral("%1: the table is not open").arg(t.Name));
}

// Every value of the edit buffer empty. The texts keep their storage, so that a run of
// appends does not allocate it again for every record.
void emptyBuffer(TClientDataSet::Impl &d)
{
    d.buf.resize(d.types.size());
    for (Value &v : d.buf) {
        v.null = true;
        v.i = 0;
        v.f = 0;
        if (!v.s.isEmpty())
            emptyKeepingStorage(v.s);
    }
}

// Where a posted record went: what placing it in the view and telling listeners need.
struct Posted {
    Rec *rec = nullptr;
    bool layout = false;     // the order around the record changed
    int orderPos = -1;       // the record's new place in order, when it moved
    bool newVisible = false; // a new record that the filter lets through
    int announced = -1;      // row announced for a new record
};

// A natural-order place just before anchor; the records are numbered afresh when there is
// no room left between the anchor and its predecessor.
quint64 seqBefore(TClientDataSet::Impl &d, Rec *anchor)
{
    const quint64 anchorSeq = anchor->seq;
    quint64 prev = 0;
    for (const auto &r : d.pool) {
        if (r->seq < anchorSeq && r->seq > prev)
            prev = r->seq;
    }
    if (anchorSeq - prev < 2) {
        std::vector<Rec *> all;
        for (const auto &r : d.pool)
            all.push_back(r.get());
        std::sort(all.begin(), all.end(), [](const Rec *a, const Rec *b) { return a->seq < b->seq; });
        quint64 seq = 0;
        for (Rec *r : all) {
            seq += kSeqStep;
            if (r == anchor)
                seq += kSeqStep; // leave room
            r->seq = seq;
        }
        d.lastSeq = seq;
        prev = anchor->seq - kSeqStep;
    }
    return prev + (anchor->seq - prev) / 2;
}

// The edit buffer as a new record in the pool and the order.
Posted insertRecord(TClientDataSet::Impl &d, bool filtered, bool logChanges)
{
    Posted posted;
    auto made = std::make_unique<Rec>();
    packRecord(*made, d.buf, d.types);
    Rec *rec = posted.rec = made.get();
    if (d.insertBefore && !d.insertBefore->deleted) {
        // Between the anchor and its natural predecessor.
        rec->seq = seqBefore(d, d.insertBefore);
    } else {
        d.lastSeq += kSeqStep;
        rec->seq = d.lastSeq;
    }
    d.pool.push_back(std::move(made));
    // Listeners hear of the new row before it appears, as item views need.
    posted.newVisible = !filtered || d.accepts(rec);
    if (d.listening() && posted.newVisible) {
        d.compactAll();
        auto &r = d.rows();
        posted.announced = int(
            std::upper_bound(r.begin(), r.end(), rec, [&d](const Rec *a, const Rec *b) { return d.less(a, b); })
            - r.begin());
        d.notify(TDataChange::RecordAboutToBeAdded, posted.announced);
    }
    posted.orderPos = int(d.insertSorted(d.order, rec));
    ++d.liveOrder;
    if (logChanges) {
        d.log.push_back({LogEntry::Inserted, rec, nullptr});
        ++rec->logRefs;
    }
    return posted;
}

// The edit buffer into the record being edited; it moves in the order when its key changed.
Posted updateRecord(TClientDataSet::Impl &d, bool filtered, bool logChanges)
{
    Posted posted;
    Rec *rec = posted.rec = d.editRec;
    if (logChanges) {
        d.log.push_back({LogEntry::Modified, rec, copyRecord(*rec, int(d.types.size()))});
        ++rec->logRefs;
    }
    const bool keyChanged = d.indexSlot >= 0 && [&] {
        const Value &nv = d.buf[size_t(d.indexSlot)];
        const Ref old = refOf(*rec, d.indexSlot, d.indexType);
        if (nv.null != old.null)
            return true;
        return isText(d.indexType) ? QStringView(nv.s) != old.s : nv.i != old.i || nv.f != old.f;
    }();
    packRecord(*rec, d.buf, d.types);
    if (keyChanged) {
        const int pos = d.findIn(d.order, rec);
        if (pos >= 0) {
            d.order.erase(d.order.begin() + pos);
            if (!filtered && d.cur > pos)
                --d.cur;
            else if (!filtered && d.cur == pos)
                d.cur = -1;
        }
        posted.orderPos = int(d.insertSorted(d.order, rec));
        posted.layout = true;
    }
    return posted;
}

// The filtered view takes the posted record in, moves it or lets it go, and the cursor follows.
void placeInView(TClientDataSet::Impl &d, Posted &posted, bool inserting)
{
    Rec *rec = posted.rec;
    const bool visible = inserting ? posted.newVisible : d.accepts(rec);
    const int pos = inserting ? -1 : d.findIn(d.view, rec);
    if (pos >= 0 && (!visible || posted.layout)) {
        d.view.erase(d.view.begin() + pos);
        --d.liveView;
        if (d.cur > pos)
            --d.cur;
        else if (d.cur == pos)
            d.cur = -1;
        posted.layout = true;
    }
    if (visible && (inserting || pos < 0 || posted.layout)) {
        d.cur = int(d.insertSorted(d.view, rec));
        ++d.liveView;
    } else if (visible) {
        d.cur = pos;
    } else {
        // Hidden by the filter now: the record at its place becomes current.
        posted.layout = true;
        auto it = std::upper_bound(d.view.begin(), d.view.end(), rec,
                                   [&d](const Rec *a, const Rec *b) { return d.less(a, b); });
        d.cur = d.firstLive(int(it - d.view.begin()));
        if (d.cur < 0)
            d.cur = d.lastLive(int(d.view.size()) - 1);
    }
}

// Listeners hear of the posted record: a new row, a new layout, or a changed row.
void announcePosted(TClientDataSet::Impl &d, const Posted &posted, bool inserting)
{
    const int row = d.rowOf(d.cur); // also takes the holes out of the rows, before any notice
    if (posted.announced >= 0)
        d.notify(TDataChange::RecordAdded, posted.announced);
    else if (posted.layout || inserting)
        d.notifyLayout();
    else
        d.notify(TDataChange::RecordChanged, row);
    d.notifyCurrent();
}

} // namespace

void TClientDataSet::Append()
{
    d->settleOrder();
    requireActive(*this);
    d->checkBrowse();
    emptyBuffer(*d);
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
    d->settleOrder();
    requireActive(*this);
    d->checkBrowse();
    Rec *anchor = d->current();
    emptyBuffer(*d);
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
    d->settleOrder();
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
    d->settleOrder();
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
    d->settleOrder();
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
    Posted posted = inserting ? insertRecord(*d, filtered, m_logChanges) : updateRecord(*d, filtered, m_logChanges);
    d->recordsChanged();
    d->editRec = nullptr; // the buffer is not read out of editing, and keeps its storage
    d->insertBefore = nullptr;
    m_state = TDataSetState::dsBrowse;
    d->invalidateCalc();

    if (filtered)
        placeInView(*d, posted, inserting);
    else if (posted.orderPos >= 0)
        d->cur = posted.orderPos;
    m_eof = d->liveRows() == 0;
    if (!d->listening()) {
        if (!d->observers.empty())
            d->pendingLayout = true;
        return;
    }
    announcePosted(*d, posted, inserting);
}

void TClientDataSet::Delete()
{
    d->settleOrder();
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
    d->recordsChanged();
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
            rec->stamp = newStamp();
            break;
        }
        rec->logRefs = 0;
    }
    d->log.clear();
    d->recordsChanged();
    d->order.clear();
    d->view.clear();
    d->liveOrder = d->liveView = 0;
    d->cur = -1;
    d->collectGarbage(true);
    d->rebuild(nullptr);
}
