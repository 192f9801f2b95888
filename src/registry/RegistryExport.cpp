#include "RegistryExport.h"

namespace {

QString quoted(const QString &text)
{
    QString result = text;
    result.replace(u'"', QLatin1String("\"\""));
    return u'"' + result + u'"';
}

QString exportText(const TField &field, const QString &dateFormat)
{
    if (field.IsNull())
        return QString();
    switch (field.DataType()) {
    case TFieldType::ftDate: return FormatDateTime(dateFormat, field.AsDateTime());
    case TFieldType::ftDateTime: {
        const TDateTime value = field.AsDateTime();
        QString text = FormatDateTime(dateFormat, value);
        if (QDateTimeFromDateTime(value).time().msecsSinceStartOfDay() != 0)
            text += u' ' + FormatDateTime(LongTimeFormat(), value);
        return text;
    }
    default: return field.AsString();
    }
}

} // namespace

QStringList RegistryExportLines(TClientDataSet &members, const QString &dateFormat)
{
    const int count = members.FieldDefs().Count();
    QStringList header;
    for (int i = 0; i < count; ++i)
        header << quoted(members.FieldDefs()[i].Name);
    QStringList lines{header.join(u',')};
    const std::vector<TField *> &fields = members.Fields();
    const int records = members.RecordCount();
    for (int row = 0; row < records; ++row) {
        QStringList values;
        members.WithRecordAt(row, [&] {
            for (int i = 0; i < count && i < int(fields.size()); ++i)
                values << quoted(exportText(*fields[size_t(i)], dateFormat));
        });
        lines << values.join(u',');
    }
    return lines;
}
