// TField: reading a field's value of the record in view, and writing it into the edit
// buffer, with the conversions between the field types and text.
#include "TableImpl.h"

#include "platform/TollwardError.h"

#include <QLocale>
#include <cmath>

using namespace table;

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
    emptyKeepingStorage(held->s);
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
