// TClientDataSet: structure, field objects and value conversions.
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

namespace {

[[noreturn]] void conversionError(const TField &field, const QString &text)
{
    throw TollwardError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(text, field.FieldName()));
}

bool parseBoolean(QStringView text, bool &value)
{
    if (text.isEmpty())
        return false;
    if (QStringView(u"False").startsWith(text, Qt::CaseInsensitive)) {
        value = false;
        return true;
    }
    if (QStringView(u"True").startsWith(text, Qt::CaseInsensitive)) {
        value = true;
        return true;
    }
    return false;
}

QString formatDateTimeValue(double value)
{
    QString s = FormatDateTime(ShortDateFormat(), value);
    // From the value itself: a local date-time would shift a midnight that a daylight-saving
    // change skips, and ask the zone once per value.
    if (HasTimeOfDay(value))
        s += QLatin1Char(' ') + FormatDateTime(LongTimeFormat(), value);
    return s;
}

} // namespace

QString FloatToPlainText(double value)
{
    // Rounded to 15 significant digits first, so 0.1 + 0.2 shows as 0.3.
    const double rounded = QString::number(value, 'g', 15).toDouble();
    return QString::number(rounded, 'f', QLocale::FloatingPointShortest);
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

// ---- TField ----

bool TField::IsNull() const
{
    return m_dataSet->d->ref(*this).null;
}

namespace {

// value's text is copied into the edit buffer's own storage, so that neither the buffer nor
// the caller's text needs new storage for each record of a run of appends.
void writeValue(TField &field, TClientDataSet::Impl &d, TFieldKind kind, int slot, const Ref &value)
{
    Value *held = nullptr;
    if (kind == TFieldKind::fkCalculated) {
        // Outside OnCalcFields this lasts only until the values are computed again.
        if (!d.inCalc)
            d.ensureCalc();
        if (slot < 0 || slot >= int(d.calc.size()))
            return;
        held = &d.calc[size_t(slot)];
    } else {
        if (!d.editing() || d.overriding)
            throw TollwardError(QStringLiteral("%1: not in edit or insert mode").arg(field.DataSet().Name));
        if (field.ReadOnly)
            throw TollwardError(QStringLiteral("Field '%1' cannot be modified").arg(field.FieldName()));
        held = &d.buf[size_t(slot)];
    }
    held->null = value.null;
    held->i = value.i;
    held->f = value.f;
    if (held->s.isDetached())
        held->s.truncate(0);
    else
        held->s = QString();
    held->s.append(value.s);
    if (kind != TFieldKind::fkCalculated)
        d.invalidateCalc();
}

} // namespace

void TField::Clear()
{
    writeValue(*this, *m_dataSet->d, m_kind, m_slot, Ref());
}

QString TField::AsString() const
{
    const Ref r = m_dataSet->d->ref(*this);
    if (r.null)
        return QString();
    switch (m_type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo: return r.s.toString();
    case TFieldType::ftInteger: return QString::number(r.i);
    case TFieldType::ftBoolean: return r.i ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftDate: return FormatDateTime(ShortDateFormat(), r.f);
    case TFieldType::ftDateTime: return formatDateTimeValue(r.f);
    case TFieldType::ftCurrency: return FloatToPlainText(r.f);
    }
    return QString();
}

void TField::SetAsString(const QString &text)
{
    Ref v;
    if (text.isEmpty()) {
        Clear();
        return;
    }
    v.null = false;
    switch (m_type) {
    case TFieldType::ftString: v.s = cutView(text, m_size); break;
    case TFieldType::ftMemo: v.s = text; break;
    case TFieldType::ftInteger: {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        if (!ok)
            conversionError(*this, text);
        v.i = n;
        break;
    }
    case TFieldType::ftBoolean: {
        bool b = false;
        if (!parseBoolean(text, b))
            conversionError(*this, text);
        v.i = b ? 1 : 0;
        break;
    }
    case TFieldType::ftDate: {
        TDateTime d = 0;
        if (!TryStrToDate(text, d, ShortDateFormat()))
            conversionError(*this, text);
        v.f = d;
        break;
    }
    case TFieldType::ftDateTime: {
        TDateTime d = 0;
        if (!TryStrToDateTime(text, d, ShortDateFormat()))
            conversionError(*this, text);
        v.f = d;
        break;
    }
    case TFieldType::ftCurrency: {
        bool ok = false;
        const double f = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(f))
            conversionError(*this, text);
        v.f = f;
        break;
    }
    }
    writeValue(*this, *m_dataSet->d, m_kind, m_slot, v);
}

int TField::AsInteger() const
{
    const Ref r = m_dataSet->d->ref(*this);
    if (r.null)
        return 0;
    switch (m_type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo: {
        bool ok = false;
        const int n = r.s.trimmed().toInt(&ok);
        if (!ok)
            conversionError(*this, r.s.toString());
        return n;
    }
    case TFieldType::ftInteger:
    case TFieldType::ftBoolean: return int(r.i);
    case TFieldType::ftDate:
    case TFieldType::ftDateTime: return int(std::trunc(r.f));
    case TFieldType::ftCurrency: {
        if (!(std::fabs(r.f) < 2147483647.5))
            conversionError(*this, AsString());
        return int(std::llround(r.f));
    }
    }
    return 0;
}

void TField::SetAsInteger(int value)
{
    switch (m_type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftDate:
    case TFieldType::ftDateTime: break;
    default: {
        Ref v;
        v.null = false;
        v.i = value;
        v.f = value;
        writeValue(*this, *m_dataSet->d, m_kind, m_slot, v);
        return;
    }
    }
    if (m_type == TFieldType::ftDate || m_type == TFieldType::ftDateTime)
        SetAsDateTime(value);
    else
        SetAsString(QString::number(value));
}

double TField::AsFloat() const
{
    const Ref r = m_dataSet->d->ref(*this);
    if (r.null)
        return 0;
    if (isText(m_type)) {
        bool ok = false;
        const double f = r.s.trimmed().toDouble(&ok);
        if (!ok)
            conversionError(*this, r.s.toString());
        return f;
    }
    return r.f;
}

void TField::SetAsFloat(double value)
{
    if (std::isnan(value)) {
        Clear();
        return;
    }
    switch (m_type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo: SetAsString(FloatToPlainText(value)); return;
    case TFieldType::ftInteger:
        if (!(std::fabs(value) < 2147483647.5))
            conversionError(*this, FloatToPlainText(value));
        SetAsInteger(int(std::llround(value)));
        return;
    case TFieldType::ftBoolean: SetAsBoolean(value != 0); return;
    case TFieldType::ftDate:
    case TFieldType::ftDateTime: SetAsDateTime(value); return;
    case TFieldType::ftCurrency: break;
    }
    Ref v;
    v.null = false;
    v.f = value;
    writeValue(*this, *m_dataSet->d, m_kind, m_slot, v);
}

bool TField::AsBoolean() const
{
    const Ref r = m_dataSet->d->ref(*this);
    if (r.null)
        return false;
    if (isText(m_type)) {
        bool b = false;
        if (!parseBoolean(r.s, b))
            conversionError(*this, r.s.toString());
        return b;
    }
    if (isIntLike(m_type))
        return r.i != 0;
    return r.f != 0;
}

void TField::SetAsBoolean(bool value)
{
    if (isText(m_type)) {
        SetAsString(value ? QStringLiteral("True") : QStringLiteral("False"));
        return;
    }
    if (m_type != TFieldType::ftBoolean && m_type != TFieldType::ftInteger)
        conversionError(*this, value ? QStringLiteral("True") : QStringLiteral("False"));
    Ref v;
    v.null = false;
    v.i = value ? 1 : 0;
    v.f = v.i;
    writeValue(*this, *m_dataSet->d, m_kind, m_slot, v);
}

TDateTime TField::AsDateTime() const
{
    const Ref r = m_dataSet->d->ref(*this);
    if (r.null)
        return 0.0;
    if (isText(m_type)) {
        TDateTime d = 0;
        if (!TryStrToDateTime(r.s.toString(), d, ShortDateFormat()))
            conversionError(*this, r.s.toString());
        return d;
    }
    return r.f;
}

void TField::SetAsDateTime(TDateTime value)
{
    if (std::isnan(value)) {
        Clear();
        return;
    }
    switch (m_type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo: SetAsString(formatDateTimeValue(value)); return;
    case TFieldType::ftInteger: SetAsFloat(std::trunc(value)); return;
    case TFieldType::ftBoolean: conversionError(*this, formatDateTimeValue(value));
    default: break;
    }
    if (!IsValidDateTime(value))
        conversionError(*this, QString::number(value, 'g', 15));
    Ref v;
    v.null = false;
    v.f = m_type == TFieldType::ftDate ? DateOf(value) : value;
    writeValue(*this, *m_dataSet->d, m_kind, m_slot, v);
}

QVariant TField::Value() const
{
    const Ref r = m_dataSet->d->ref(*this);
    if (r.null)
        return QVariant();
    switch (m_type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo: return r.s.toString();
    case TFieldType::ftInteger: return int(r.i);
    case TFieldType::ftBoolean: return r.i != 0;
    default: return r.f;
    }
}

void TField::SetValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        Clear();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool: SetAsBoolean(value.toBool()); return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qint64 n = value.toLongLong();
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            SetAsInteger(int(n));
        else
            SetAsFloat(double(n));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float: SetAsFloat(value.toDouble()); return;
    case QMetaType::QDate: SetAsDateTime(DateTimeFromQDate(value.toDate())); return;
    case QMetaType::QDateTime: SetAsDateTime(DateTimeFromQDateTime(value.toDateTime())); return;
    default: SetAsString(value.toString()); return;
    }
}

QString TField::DisplayText() const
{
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField &>(*this), text, true);
        return text;
    }
    return AsString();
}

QStringView TField::TextView(QString &scratch) const
{
    if (isText(m_type)) {
        const Ref r = m_dataSet->d->ref(*this);
        // A calculated value lives in the calculated buffer, which a later read may
        // overwrite; callers use the view at once.
        return r.null ? QStringView() : r.s;
    }
    scratch = AsString();
    return scratch;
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
