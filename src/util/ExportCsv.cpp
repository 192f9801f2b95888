#include "ExportCsv.h"

#include "table/TClientDataSet.h"

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits with thousands separators and at most one decimal point, at least one digit.
bool isPlainNumber(QStringView text)
{
    bool digit = false;
    bool point = false;
    for (const QChar c : text) {
        if (isDigit(c))
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else if (c != u',' || point)
            return false;
    }
    return digit;
}

} // namespace

bool LooksLikeFormula(QStringView value)
{
    if (value.isEmpty())
        return false;
    switch (value.front().unicode()) {
    case u'=':
    case u'+':
    case u'@': return true;
    // "-1+2" is a formula too, only a number alone is not.
    case u'-': return !isPlainNumber(value.sliced(1));
    default: return false;
    }
}

void AppendExportCsvValue(QString &line, QStringView value)
{
    line += u'"';
    if (LooksLikeFormula(value))
        line += u'\'';
    qsizetype from = 0;
    for (qsizetype at = value.indexOf(u'"'); at >= 0; at = value.indexOf(u'"', from)) {
        line += value.sliced(from, at + 1 - from);
        line += u'"';
        from = at + 1;
    }
    line += value.sliced(from);
    line += u'"';
}

QString ExportCsvLine(const QStringList &values)
{
    QString line;
    for (const QString &value : values) {
        if (!line.isEmpty())
            line += u',';
        AppendExportCsvValue(line, value);
    }
    return line;
}

QString RecordToExportCsvLine(const TClientDataSet &table)
{
    QString line;
    line.reserve(512); // a gate record's line, without growing on the way
    QString scratch;
    bool first = true;
    for (const TField *field : table.Fields()) {
        if (!first)
            line += u',';
        first = false;
        AppendExportCsvValue(line, field->TextView(scratch));
    }
    return line;
}
