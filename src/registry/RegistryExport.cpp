#include "RegistryExport.h"

#include "util/ExportCsv.h"

#include <QHash>

#include <cmath>
#include <cstring>

namespace {

// Most members share their dates and amounts with many others: each one's text is made
// once an export.
class ValueTexts {
public:
    explicit ValueTexts(const QString &format) : m_format(format) {}

    const QString &date(TDateTime value)
    {
        return cached(m_dates, value, [this](double v) { return FormatDateTime(m_format, v); });
    }
    const QString &amount(const TField &field)
    {
        return cached(m_amounts, field.AsFloat(), [&field](double) { return field.AsString(); });
    }

    // The date, and the time after it unless it is midnight (to the millisecond, as the
    // texts of dates round it); read from the value itself: a local time would ask the
    // time zone, which costs more than the rest of the line.
    QString dateTime(TDateTime value)
    {
        QString text = FormatDateTime(m_format, value);
        const long long ms = std::llround(std::fabs(value - std::trunc(value)) * 86400000.0);
        if (ms != 0 && ms != 86400000)
            text += u' ' + FormatDateTime(LongTimeFormat(), value);
        return text;
    }

private:
    template <typename Make>
    static const QString &cached(QHash<quint64, QString> &texts, double value, Make make)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        auto it = texts.constFind(bits);
        if (it == texts.constEnd())
            it = texts.insert(bits, make(value));
        return *it;
    }

    QString m_format;
    QHash<quint64, QString> m_dates;
    QHash<quint64, QString> m_amounts;
};

void appendValue(QString &line, const TField &field, ValueTexts &texts, QString &scratch)
{
    if (field.IsNull()) {
        line += QLatin1String("\"\"");
        return;
    }
    switch (field.DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftMemo: AppendExportCsvValue(line, field.TextView(scratch)); return;
    case TFieldType::ftInteger: // digits and a sign: nothing to double
        line += u'"';
        line += QString::number(field.AsInteger());
        line += u'"';
        return;
    case TFieldType::ftBoolean:
        line += field.AsBoolean() ? QLatin1String("\"True\"") : QLatin1String("\"False\"");
        return;
    case TFieldType::ftDate: AppendExportCsvValue(line, texts.date(field.AsDateTime())); return;
    case TFieldType::ftDateTime: AppendExportCsvValue(line, texts.dateTime(field.AsDateTime())); return;
    case TFieldType::ftCurrency: AppendExportCsvValue(line, texts.amount(field)); return;
    }
}

} // namespace

QStringList RegistryExportLines(TClientDataSet &members, const QString &dateFormat)
{
    const int count = members.FieldDefs().Count();
    QString header;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            header += u',';
        AppendExportCsvValue(header, members.FieldDefs()[i].Name);
    }
    const int records = members.RecordCount();
    QStringList lines;
    lines.reserve(records + 1);
    lines << header;
    const std::vector<TField *> &fields = members.Fields();
    const int shown = std::min(count, int(fields.size()));
    ValueTexts texts(dateFormat);
    QString scratch;
    qsizetype longest = 0;
    for (int row = 0; row < records; ++row) {
        QString line;
        line.reserve(longest);
        members.WithRecordAt(row, [&] {
            for (int i = 0; i < shown; ++i) {
                if (i > 0)
                    line += u',';
                appendValue(line, *fields[size_t(i)], texts, scratch);
            }
        });
        longest = std::max(longest, line.size());
        lines << line;
    }
    return lines;
}
