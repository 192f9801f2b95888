// TClientDataSet: structure, records, the record in view and the table's life cycle.
#include "TableImpl.h"

#include "platform/TollwardError.h"

#include <QBuffer>
#include <QLocale>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>

using namespace table;

QStringView table::cutView(QStringView text, int width)
{
    if (width <= 0 || text.size() <= width)
        return text;
    qsizetype n = width;
    // Never leave half of a surrogate pair behind.
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

QString table::cutText(const QString &text, int width)
{
    const QStringView cut = cutView(text, width);
    return cut.size() == text.size() ? text : cut.toString();
}

QString FieldTypeName(TFieldType type)
{
    switch (type) {
    case TFieldType::ftString: return QStringLiteral("ftString");
    case TFieldType::ftInteger: return QStringLiteral("ftInteger");
    case TFieldType::ftBoolean: return QStringLiteral("ftBoolean");
    case TFieldType::ftDate: return QStringLiteral("ftDate");
    case TFieldType::ftDateTime: return QStringLiteral("ftDateTime");
    case TFieldType::ftCurrency: return QStringLiteral("ftCurrency");
    case TFieldType::ftMemo: return QStringLiteral("ftMemo");
    }
    return QString();
}

int TFieldDefs::IndexOf(const QString &name) const
{
    for (size_t i = 0; i < m_defs.size(); ++i) {
        if (m_defs[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

const TIndexDef *TIndexDefs::Find(const QString &name) const
{
    for (const TIndexDef &def : m_defs) {
        if (def.Name == name)
            return &def;
    }
    return nullptr;
}

// ---- records ----

namespace table {

const QCollator &tableCollator()
{
    static const QCollator collator = [] {
        QLocale locale = QLocale::system();
        if (locale.language() == QLocale::C)
            locale = QLocale(QStringLiteral("en_AU"));
        QCollator c(locale);
        c.setCaseSensitivity(Qt::CaseSensitive);
        c.setNumericMode(false);
        return c;
    }();
    return collator;
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecordSlabs = false; // the sanitizer watches each record on its own
#else
constexpr bool kRecordSlabs = true;
#endif

struct RecordSlabs {
    static constexpr size_t kPerSlab = 1024;
    std::mutex lock;
    void *free = nullptr; // freed records, each holding the next
    std::vector<std::unique_ptr<std::byte[]>> slabs;
};

RecordSlabs &recordSlabs()
{
    // Never destroyed: tables with static storage may end after it would.
    static RecordSlabs *slabs = new RecordSlabs;
    return *slabs;
}

} // namespace

void *Rec::operator new(size_t size)
{
    if (!kRecordSlabs || size != sizeof(Rec))
        return ::operator new(size);
    RecordSlabs &s = recordSlabs();
    const std::lock_guard<std::mutex> hold(s.lock);
    if (!s.free) {
        auto slab = std::make_unique<std::byte[]>(sizeof(Rec) * RecordSlabs::kPerSlab);
        for (size_t i = RecordSlabs::kPerSlab; i-- > 0;) {
            void *p = slab.get() + i * sizeof(Rec);
            *static_cast<void **>(p) = s.free;
            s.free = p;
        }
        s.slabs.push_back(std::move(slab));
    }
    void *p = s.free;
    s.free = *static_cast<void **>(p);
    return p;
}

void Rec::operator delete(void *p, size_t size)
{
    if (!p)
        return;
    if (!kRecordSlabs || size != sizeof(Rec)) {
        ::operator delete(p);
        return;
    }
    RecordSlabs &s = recordSlabs();
    const std::lock_guard<std::mutex> hold(s.lock);
    *static_cast<void **>(p) = s.free;
    s.free = p;
}

quint64 newStamp()
{
    static std::atomic<quint64> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void packRecord(Rec &rec, const std::vector<Value> &values, const std::vector<TFieldType> &types)
{
    rec.stamp = newStamp();
    const size_t n = types.size();
    qsizetype total = 0;
    for (size_t i = 0; i < n; ++i) {
        if (isText(types[i]) && !values[i].null)
            total += values[i].s.size();
    }
    // Sized once and filled in place: appending value by value costs more than the copying.
    QString text(total, Qt::Uninitialized);
    QChar *out = total > 0 ? text.data() : nullptr;
    quint32 used = 0;
    if (!rec.cells)
        rec.cells.reset(new Cell[n]);
    for (size_t i = 0; i < n; ++i) {
        Cell &c = rec.cells[i];
        const Value &v = values[i];
        if (isText(types[i])) {
            c.t.off = used;
            c.t.len = v.null ? 0 : quint32(v.s.size());
            if (c.t.len != 0)
                std::copy_n(v.s.constData(), c.t.len, out + used);
            used += c.t.len;
        } else if (isIntLike(types[i])) {
            c.i = v.null ? kNullInt : v.i;
        } else {
            c.f = v.null ? nullFloat() : v.f;
        }
    }
    rec.text = std::move(text);
}

std::vector<Value> unpackRecord(const Rec &rec, const std::vector<TFieldType> &types)
{
    std::vector<Value> values(types.size());
    for (size_t i = 0; i < types.size(); ++i) {
        const Ref r = refOf(rec, int(i), types[i]);
        Value &v = values[i];
        v.null = r.null;
        v.i = r.i;
        v.f = r.f;
        if (!r.null && isText(types[i]))
            v.s = r.s.toString();
    }
    return values;
}

std::unique_ptr<Rec> copyRecord(const Rec &rec, int cellCount)
{
    auto copy = std::make_unique<Rec>();
    copy->text = rec.text;
    copy->cells.reset(new Cell[size_t(cellCount)]);
    std::copy(rec.cells.get(), rec.cells.get() + cellCount, copy->cells.get());
    copy->seq = rec.seq;
    copy->stamp = newStamp();
    return copy;
}

Ref refOf(const Rec &rec, int slot, TFieldType type)
{
    Ref r;
    const Cell &c = rec.cells[size_t(slot)];
    if (isText(type)) {
        r.null = c.t.len == 0;
        if (!r.null)
            r.s = QStringView(rec.text).mid(c.t.off, c.t.len);
    } else if (isIntLike(type)) {
        r.null = c.i == kNullInt;
        if (!r.null) {
            r.i = c.i;
            r.f = double(c.i);
        }
    } else {
        r.null = std::isnan(c.f);
        if (!r.null)
            r.f = c.f;
    }
    return r;
}

} // namespace table

// ---- reading the record in view ----

Ref TClientDataSet::Impl::ref(const TField &field)
{
    if (field.m_kind == TFieldKind::fkCalculated) {
        ensureCalc();
        if (field.m_slot < 0 || field.m_slot >= int(calc.size()))
            return Ref();
        const Value &v = calc[size_t(field.m_slot)];
        Ref r;
        r.null = v.null;
        r.i = v.i;
        r.f = v.f;
        r.s = v.s;
        return r;
    }
    if (field.m_slot < 0 || field.m_slot >= int(types.size()))
        return Ref();
    if (overriding) {
        if (!overrideRec)
            return Ref();
        return refOf(*overrideRec, field.m_slot, types[size_t(field.m_slot)]);
    }
    if (editing()) {
        const Value &v = buf[size_t(field.m_slot)];
        Ref r;
        r.null = v.null;
        r.i = v.i;
        r.f = v.f;
        r.s = v.s;
        return r;
    }
    if (Rec *rec = current())
        return refOf(*rec, field.m_slot, types[size_t(field.m_slot)]);
    return Ref();
}

void TClientDataSet::Impl::ensureCalc()
{
    if (inCalc)
        return;
    const void *key = overriding  ? static_cast<const void *>(overrideRec)
                      : editing() ? static_cast<const void *>(&buf)
                                  : static_cast<const void *>(current());
    if (calcValid && calcKey == key)
        return;
    calc.assign(size_t(calcCount), Value());
    calcKey = key;
    calcValid = true;
    if (!key || !q->OnCalcFields)
        return;
    inCalc = true;
    auto onFailure = qScopeGuard([this] {
        inCalc = false;
        calcValid = false;
    });
    q->OnCalcFields(*q);
    onFailure.dismiss();
    inCalc = false;
}

// ---- structure ----

TClientDataSet::TClientDataSet() : d(std::make_unique<Impl>())
{
    d->q = this;
}

TClientDataSet::~TClientDataSet() = default;

TField &TClientDataSet::AddField(const QString &name, TFieldType type, int size, TFieldKind kind)
{
    if (Active())
        throw TollwardError(QStringLiteral("%1: fields cannot be added to an open table").arg(Name));
    for (const auto &f : m_declared) {
        if (f->m_name.compare(name, Qt::CaseInsensitive) == 0)
            throw TollwardError(QStringLiteral("Duplicate field name '%1'").arg(name));
    }
    auto field = std::unique_ptr<TField>(new TField);
    field->m_dataSet = this;
    field->m_name = name;
    field->m_type = type;
    field->m_size = isText(type) || type == TFieldType::ftString ? size : 0;
    field->m_kind = kind;
    m_declared.push_back(std::move(field));
    return *m_declared.back();
}

void TClientDataSet::ClearFields()
{
    if (Active())
        throw TollwardError(QStringLiteral("%1: fields cannot be removed from an open table").arg(Name));
    m_fieldList.clear();
    d->defaults.clear();
    m_declared.clear();
}

TField *TClientDataSet::FindField(const QString &name) const
{
    for (TField *f : m_fieldList) {
        if (f->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    if (m_fieldList.empty()) {
        for (const auto &f : m_declared) {
            if (f->m_name.compare(name, Qt::CaseInsensitive) == 0)
                return f.get();
        }
    }
    return nullptr;
}

TField &TClientDataSet::FieldByName(const QString &name) const
{
    if (TField *f = FindField(name))
        return *f;
    throw TollwardError(QStringLiteral("%1: Field '%2' not found").arg(Name, name));
}

void TClientDataSet::Impl::bindFields()
{
    TClientDataSet &t = *q;
    const TFieldDefs &defs = t.m_fieldDefs;
    std::vector<std::unique_ptr<TField>> newDefaults;
    std::vector<TField *> list;
    std::vector<bool> used(t.m_declared.size(), false);
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef &def = defs[i];
        TField *field = nullptr;
        for (size_t k = 0; k < t.m_declared.size(); ++k) {
            TField *cand = t.m_declared[k].get();
            if (cand->m_kind == TFieldKind::fkData && !used[k]
                && cand->m_name.compare(def.Name, Qt::CaseInsensitive) == 0) {
                if (cand->m_type != def.DataType)
                    throw TollwardError(
                        QStringLiteral("%1: field '%2' is stored as %3, not as %4")
                            .arg(t.Name, def.Name, FieldTypeName(def.DataType), FieldTypeName(cand->m_type)));
                used[k] = true;
                field = cand;
                break;
            }
        }
        if (!field) {
            auto made = std::unique_ptr<TField>(new TField);
            made->m_dataSet = q;
            made->m_name = def.Name;
            made->m_type = def.DataType;
            made->m_size = def.Size;
            field = made.get();
            newDefaults.push_back(std::move(made));
        } else if (isText(field->m_type) && field->m_size <= 0) {
            field->m_size = def.Size;
        }
        field->m_slot = i;
        field->m_index = int(list.size());
        list.push_back(field);
    }
    for (size_t k = 0; k < t.m_declared.size(); ++k) {
        TField *f = t.m_declared[k].get();
        if (f->m_kind == TFieldKind::fkData && !used[k])
            throw TollwardError(QStringLiteral("%1: field '%2' not found in the table data").arg(t.Name, f->m_name));
    }
    int calcSlot = 0;
    for (const auto &f : t.m_declared) {
        if (f->m_kind == TFieldKind::fkCalculated) {
            f->m_slot = calcSlot++;
            f->m_index = int(list.size());
            list.push_back(f.get());
        }
    }
    defaults = std::move(newDefaults);
    t.m_fieldList = std::move(list);
    calcCount = calcSlot;
    types.clear();
    for (int i = 0; i < defs.Count(); ++i)
        types.push_back(defs[i].DataType);
    invalidateCalc();
}

// ---- lifecycle ----

void TClientDataSet::Impl::clearData()
{
    recordsChanged();
    order.clear();
    orderPending = false;
    pendingFirst = nullptr;
    view.clear();
    log.clear();
    pool.clear();
    liveOrder = liveView = deadInPool = 0;
    cur = -1;
    lastSeq = 0;
    buf.clear();
    editRec = nullptr;
    insertBefore = nullptr;
    overriding = false;
    overrideRec = nullptr;
    overrideStamp = 0;
    invalidateCalc();
}

void TClientDataSet::CreateDataSet()
{
    if (Active())
        Close();
    if (m_fieldDefs.Count() == 0) {
        for (const auto &f : m_declared) {
            if (f->m_kind == TFieldKind::fkData)
                m_fieldDefs.Add(f->m_name, f->m_type, isText(f->m_type) ? f->m_size : 0);
        }
    }
    d->clearData();
    d->bindFields();
    m_state = TDataSetState::dsBrowse;
    d->resolveIndex();
    m_eof = m_bof = true;
    d->notifyLayout();
}

void TClientDataSet::SetActive(bool active)
{
    if (active == Active())
        return;
    if (!active) {
        Close();
        return;
    }
    throw TollwardError(QStringLiteral("%1: the table has no data to open").arg(Name));
}

void TClientDataSet::Close()
{
    if (!Active())
        return;
    d->clearData();
    m_state = TDataSetState::dsInactive;
    m_eof = m_bof = true;
    d->notifyLayout();
}

void TClientDataSet::EmptyDataSet()
{
    if (!Active())
        throw TollwardError(QStringLiteral("%1: the table is not open").arg(Name));
    d->clearData();
    m_state = TDataSetState::dsBrowse;
    m_eof = m_bof = true;
    d->notifyLayout();
}

void TClientDataSet::SaveToStream(QIODevice &device) const
{
    if (!Active())
        throw TollwardError(QStringLiteral("%1: the table is not open").arg(Name));
    std::vector<Rec *> natural;
    natural.reserve(d->pool.size());
    for (const auto &r : d->pool) {
        if (!r->deleted || r->logRefs > 0)
            natural.push_back(r.get());
    }
    std::sort(natural.begin(), natural.end(), [](const Rec *a, const Rec *b) { return a->seq < b->seq; });
    const QByteArray data = writeTable(m_fieldDefs, d->types, natural, d->log);
    if (device.write(data) != data.size())
        throw TollwardError(QStringLiteral("%1: could not write the table: %2").arg(Name, device.errorString()));
}

void TClientDataSet::LoadFromStream(QIODevice &device)
{
    // A buffer's bytes are read where they lie: a registry file holds tens of megabytes.
    auto *buffer = qobject_cast<QBuffer *>(&device);
    const QByteArray data = buffer && buffer->isReadable() && buffer->pos() == 0 ? buffer->data() : device.readAll();
    if (buffer)
        buffer->seek(buffer->size());
    const TFieldDefs previousDefs = m_fieldDefs; // the structure the field objects are bound to
    // A failed load changes nothing but closing the table.
    auto closeOnFailure = qScopeGuard([&] {
        m_fieldDefs = previousDefs;
        if (previousDefs.Count() > 0) {
            try {
                d->bindFields();
            } catch (const TollwardError &) {
                // Never bound before either: they wait for a good load.
            }
        }
        d->clearData();
        m_state = TDataSetState::dsInactive;
        m_eof = m_bof = true;
        d->notifyLayout();
    });
    LoadedTable loaded = readTable(data);
    Close();
    m_fieldDefs = loaded.defs;
    d->bindFields();
    // A file may hold longer texts than the fields keep: cut them as assigning would.
    std::vector<int> widths(loaded.types.size(), 0);
    for (const TField *field : m_fieldList)
        if (field->m_kind == TFieldKind::fkData && field->m_type == TFieldType::ftString)
            widths[size_t(field->m_slot)] = field->m_size;
    cutLoadedTexts(loaded, widths);
    d->pool = std::move(loaded.records);
    d->log = std::move(loaded.log);
    quint64 seq = 0;
    for (auto &r : d->pool) {
        seq += kSeqStep;
        r->seq = seq;
    }
    d->lastSeq = seq;
    m_state = TDataSetState::dsBrowse;
    d->collectGarbage(true);
    d->resolveIndex();
    d->rebuild(nullptr, true);
    closeOnFailure.dismiss();
}
