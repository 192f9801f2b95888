#include "RegistryImport.h"

#include "platform/Prompter.h"
#include "table/TClientDataSet.h"

#include <QDate>
#include <cmath>

namespace {

// Reads 1..maxDigits decimal digits at pos; false when there is none.
bool readNumber(QStringView text, qsizetype &pos, int maxDigits, int &value, int &digits)
{
    value = 0;
    digits = 0;
    while (pos < text.size() && digits < maxDigits && text[pos] >= u'0' && text[pos] <= u'9') {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++digits;
    }
    return digits > 0;
}

bool expect(QStringView text, qsizetype &pos, QChar ch)
{
    if (pos >= text.size() || text[pos] != ch)
        return false;
    ++pos;
    return true;
}

// d/m/yyyy or d/m/yy, then, when allowed, an optional " h:n[:s]".
bool parseDayFirst(QStringView text, bool allowTime, TDateTime &result)
{
    qsizetype pos = 0;
    int day, month, year, digits;
    if (!readNumber(text, pos, 2, day, digits) || !expect(text, pos, u'/'))
        return false;
    if (!readNumber(text, pos, 2, month, digits) || !expect(text, pos, u'/'))
        return false;
    if (!readNumber(text, pos, 4, year, digits) || (digits != 2 && digits != 4))
        return false;
    if (digits == 2)
        year += 2000;
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    TDateTime value = DateTimeFromQDate(date);
    if (pos < text.size()) {
        if (!allowTime || !expect(text, pos, u' '))
            return false;
        int hour, minute, second = 0;
        if (!readNumber(text, pos, 2, hour, digits) || !expect(text, pos, u':'))
            return false;
        if (!readNumber(text, pos, 2, minute, digits))
            return false;
        if (pos < text.size() && (!expect(text, pos, u':') || !readNumber(text, pos, 2, second, digits)))
            return false;
        if (pos != text.size() || hour > 23 || minute > 59 || second > 59)
            return false;
        value += EncodeTime(hour, minute, second, 0);
    }
    result = value;
    return true;
}

} // namespace

int RegistryInteger(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

bool RegistryFlag(const QString &text)
{
    return SameTextNoCase(text, u"True");
}

bool RegistryNoticeFlag(const QString &text)
{
    return text.isEmpty() || SameTextNoCase(text, u"Yes") || SameTextNoCase(text, u"True");
}

TDateTime RegistryDateTime(const QString &text)
{
    TDateTime value = 0;
    return parseDayFirst(text, true, value) ? value : 0;
}

TDateTime RegistryDate(const QString &text)
{
    TDateTime value = 0;
    return parseDayFirst(text, false, value) ? value : 0;
}

double RegistryMoney(const QString &text)
{
    QString digits = text;
    digits.remove(u'$');
    bool ok = false;
    // The decimal separator of the sites this serves is the point, as in the C locale.
    const double value = digits.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

bool RegistryRecordComplete(const QString &text)
{
    const qsizetype n = text.size();
    if (n == 0 || text[n - 1] != u'"')
        return false;
    return n < 2 || text[n - 2] != u',';
}

bool ParseRegistryText(const QString &text, RegistryKind kind, RegistryRecord &r, QString &error)
{
    if (!RegistryRecordComplete(text)) {
        error = QStringLiteral("*");
        return false;
    }
    QString rest = text;
    auto next = [&rest, kind]() { return ReadSimpleField(rest, kind); };

    const QString number = next();
    if (number.isEmpty()) {
        error = QStringLiteral("No member number");
        return false;
    }
    // The download is decoded as UTF-8 already, so the names need no further conversion.
    r.memberNumber = RegistryInteger(number);
    r.lastName = next();
    r.firstName = next();
    r.mrvName = next();
    r.address1 = next();
    r.address2 = next();
    r.suburb = next();
    r.city = next();
    r.postcode = next();
    r.occupation = next();
    r.telephone = next();
    r.mobile = next();
    r.email = next();
    r.group = next();
    r.printVellarn = RegistryFlag(next());
    r.expiry = RegistryDateTime(next());
    r.useEmail = RegistryFlag(next());
    r.under18 = RegistryFlag(next());
    r.payVia = next();
    r.transactionDate = RegistryDateTime(next());
    r.transactionNumber = next();
    r.amount = RegistryMoney(next());
    r.datePaid = RegistryDate(next());
    r.lastAction = next();
    if (kind == RegistryKind::Australia) {
        r.vellarnNotice = RegistryNoticeFlag(next());
        r.cardPrinted = RegistryFlag(next());
        next(); // columns 27 and 28 carry nothing the gate needs
        next();
        r.seneschal = false;
        r.indemnityDate = RegistryDateTime(next());
        r.state = next();
        r.subClass = next();
        r.minorDob = next();
        r.minorParentNumber = next();
        r.minorParentName = next();
        r.comment = next();
    } else {
        next(); // column 25 is not used
        r.vellarnNotice = false;
        r.cardPrinted = RegistryFlag(next());
        r.seneschal = RegistryFlag(next());
        r.indemnityDate = 0;
        r.state.clear();
        r.subClass.clear();
        r.minorDob.clear();
        r.minorParentNumber.clear();
        r.minorParentName.clear();
        r.comment = StripOuterQuotes(rest);
    }
    error.clear();
    return true;
}

QString RegistryHistoryLine(const RegistryRecord &r)
{
    QString line = FormatDateTime(ShortDateFormat(), DateOf(r.transactionDate)) + QStringLiteral(": \r\n ")
        + r.lastAction;
    if (r.amount != 0)
        line += QStringLiteral(" $") + QString::number(qint64(std::trunc(r.amount)));
    return line + QStringLiteral("\r\n");
}

int ImportRegistryLines(TClientDataSet &table, const QStringList &lines, RegistryRecordReader &reader,
                        Prompter &prompter)
{
    int count = 0;
    QString record;
    bool hasPending = false;
    for (const QString &line : lines) {
        // The pending text grows in place: a download whose lines never complete a record
        // would otherwise be copied whole for every line that follows.
        if (hasPending) {
            record += QStringLiteral("\r\n");
            record += line;
        } else {
            record = line;
        }
        hasPending = false;
        // Header lines, blank lines and any other text of the download are not records.
        if (record.size() < 2 || record[1] < u'0' || record[1] > u'9')
            continue;
        QString error;
        if (reader.ParseRegistryRecord(record, error)) {
            if (reader.ApplyRegistryRecord(table))
                ++count;
        } else if (error == QLatin1String("*")) {
            hasPending = true;
        } else {
            prompter.error(QStringLiteral("Error: ") + error + QStringLiteral(" in ") + record);
        }
    }
    return count;
}

int ReplaceRegistryRecords(TClientDataSet &table, const std::function<QStringList()> &download,
                           RegistryRecordReader &reader, Prompter &prompter)
{
    try {
        table.First();
        while (!table.Eof())
            table.Delete();
        return ImportRegistryLines(table, download(), reader, prompter);
    } catch (...) {
        if (table.State() == TDataSetState::dsInsert || table.State() == TDataSetState::dsEdit)
            table.Cancel();
        throw;
    }
}
