#include "RegistryImport.h"

#include "platform/Prompter.h"
#include "table/TClientDataSet.h"
#include "util/Money.h"

#include <QDate>
#include <QScopeGuard>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads 1..maxDigits decimal digits at pos; false when there is none.
bool readNumber(QByteArrayView text, qsizetype &pos, int maxDigits, int &value, int &digits)
{
    value = 0;
    digits = 0;
    while (pos < text.size() && digits < maxDigits && isDigit(text[pos])) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits > 0;
}

bool expect(QByteArrayView text, qsizetype &pos, char ch)
{
    if (pos >= text.size() || text[pos] != ch)
        return false;
    ++pos;
    return true;
}

// Days from 30/12/1899 to a valid day of the years 1 to 9999 (the Gregorian calendar
// throughout, as QDate counts), by arithmetic: four dates in every registry record.
bool dayNumber(int year, int month, int day, TDateTime &value)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    // Years counted from March, so that a leap day ends its year.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = y / 400; // y >= 0
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    constexpr int kFirstMarchOfYearZeroTo1970 = 719468;
    constexpr int k1899To1970 = 25569;
    value = double(era * 146097 + dayOfEra - kFirstMarchOfYearZeroTo1970 + k1899To1970);
    return true;
}

// d/m/yyyy or d/m/yy, then, when allowed, an optional " h:n[:s]".
bool parseDayFirst(QByteArrayView text, bool allowTime, TDateTime &result)
{
    qsizetype pos = 0;
    int day, month, year, digits;
    if (!readNumber(text, pos, 2, day, digits) || !expect(text, pos, '/'))
        return false;
    if (!readNumber(text, pos, 2, month, digits) || !expect(text, pos, '/'))
        return false;
    if (!readNumber(text, pos, 4, year, digits) || (digits != 2 && digits != 4))
        return false;
    if (digits == 2)
        year += 2000;
    TDateTime value = 0;
    if (!dayNumber(year, month, day, value))
        return false;
    if (pos < text.size()) {
        if (!allowTime || !expect(text, pos, ' '))
            return false;
        int hour, minute, second = 0;
        if (!readNumber(text, pos, 2, hour, digits) || !expect(text, pos, ':'))
            return false;
        if (!readNumber(text, pos, 2, minute, digits))
            return false;
        if (pos < text.size() && (!expect(text, pos, ':') || !readNumber(text, pos, 2, second, digits)))
            return false;
        if (pos != text.size() || hour > 23 || minute > 59 || second > 59)
            return false;
        value += EncodeTime(hour, minute, second, 0);
    }
    result = value;
    return true;
}

// ASCII letters folded; other bytes, which never spell a word of the formats, compare as they are.
bool sameWordNoCase(QByteArrayView text, QByteArrayView word)
{
    if (text.size() != word.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char a = text[i], b = word[i];
        if (a != b && !((a | 0x20) == (b | 0x20) && (b | 0x20) >= 'a' && (b | 0x20) <= 'z'))
            return false;
    }
    return true;
}

// The download's lines that are records have a digit as their second character; the
// first field of a line that begins with a non-ASCII character says what that is.
bool secondCharacterIsDigit(QByteArrayView line)
{
    if (line.size() < 2)
        return false;
    if (static_cast<unsigned char>(line[0]) < 0x80)
        return isDigit(line[1]);
    const qsizetype comma = line.indexOf(',');
    const QString first = DecodeExternalField(comma < 0 ? line : line.first(comma));
    return first.size() >= 2 && first[1] >= u'0' && first[1] <= u'9';
}

} // namespace

int RegistryInteger(QByteArrayView text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

bool RegistryFlag(QByteArrayView text)
{
    return sameWordNoCase(text, "True");
}

bool RegistryNoticeFlag(QByteArrayView text)
{
    return text.isEmpty() || sameWordNoCase(text, "Yes") || sameWordNoCase(text, "True");
}

TDateTime RegistryDateTime(QByteArrayView text)
{
    TDateTime value = 0;
    return parseDayFirst(text, true, value) ? value : 0;
}

TDateTime RegistryDate(QByteArrayView text)
{
    TDateTime value = 0;
    return parseDayFirst(text, false, value) ? value : 0;
}

double RegistryMoney(QByteArrayView text)
{
    return ReadMoneyText(text).value_or(0.0);
}

bool RegistryLineStartsRecord(QByteArrayView line)
{
    return secondCharacterIsDigit(line);
}

bool RegistryRecordComplete(QByteArrayView text)
{
    const qsizetype n = text.size();
    if (n == 0 || text[n - 1] != '"')
        return false;
    return n < 2 || text[n - 2] != ',';
}

bool ParseRegistryText(QByteArrayView text, RegistryKind kind, RegistryRecord &r, QString &error)
{
    if (!RegistryRecordComplete(text)) {
        error = QStringLiteral("*");
        return false;
    }
    qsizetype pos = 0;
    auto next = [text, &pos, kind]() { return ReadSimpleFieldAt(text, pos, kind); };
    // Each text field is decoded on its own, so one bad byte spoils only its own field; the
    // record's texts keep their storage from one record to the next.
    auto nextText = [&next](QString &text) { DecodeExternalField(next(), text); };

    const QByteArrayView number = next();
    if (number.isEmpty()) {
        error = QStringLiteral("No member number");
        return false;
    }
    r.memberNumber = RegistryInteger(number);
    nextText(r.lastName);
    nextText(r.firstName);
    nextText(r.mrvName);
    nextText(r.address1);
    nextText(r.address2);
    nextText(r.suburb);
    nextText(r.city);
    nextText(r.postcode);
    nextText(r.occupation);
    nextText(r.telephone);
    nextText(r.mobile);
    nextText(r.email);
    nextText(r.group);
    r.printVellarn = RegistryFlag(next());
    r.expiry = RegistryDateTime(next());
    r.useEmail = RegistryFlag(next());
    r.under18 = RegistryFlag(next());
    nextText(r.payVia);
    r.transactionDate = RegistryDateTime(next());
    nextText(r.transactionNumber);
    r.amount = RegistryMoney(next());
    r.datePaid = RegistryDate(next());
    nextText(r.lastAction);
    if (kind == RegistryKind::Australia) {
        r.vellarnNotice = RegistryNoticeFlag(next());
        r.cardPrinted = RegistryFlag(next());
        next(); // columns 27 and 28 carry nothing the gate needs
        next();
        r.seneschal = false;
        r.indemnityDate = RegistryDateTime(next());
        nextText(r.state);
        nextText(r.subClass);
        nextText(r.minorDob);
        nextText(r.minorParentNumber);
        nextText(r.minorParentName);
        nextText(r.comment);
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
        // The rest of the record without one leading and one trailing double quote.
        QByteArrayView rest = text.sliced(pos);
        if (rest.startsWith('"'))
            rest = rest.sliced(1);
        if (rest.endsWith('"'))
            rest.chop(1);
        DecodeExternalField(rest, r.comment);
    }
    error.clear();
    return true;
}

const QString &RegistryHistoryLines::line(const RegistryRecord &r)
{
    const QString format = ShortDateFormat();
    if (format != m_format) {
        m_days.clear();
        m_format = format;
    }
    // Registry times are whole seconds, so no time of day rounds up into the next day and a
    // value's whole days name its day.
    const qint64 key = qint64(std::trunc(r.transactionDate));
    auto it = m_days.constFind(key);
    if (it == m_days.constEnd())
        it = m_days.insert(key, FormatDateTime(format, DateOf(r.transactionDate)));
    // Amounts are bounded (MaxMoneyAmount): their whole dollars always fit.
    char dollars[24];
    const qsizetype dollarCount =
        r.amount != 0 ? std::to_chars(dollars, dollars + sizeof dollars, qint64(std::trunc(r.amount))).ptr - dollars
                      : 0;
    // Written in place, as one line is made for nearly every member of a download.
    const QStringView day = *it, gap = u": \r\n ", sign = u" $", end = u"\r\n";
    m_line.resize(day.size() + gap.size() + r.lastAction.size() + (dollarCount ? sign.size() + dollarCount : 0)
                  + end.size());
    QChar *out = m_line.data();
    auto put = [&out](QStringView text) { out = std::copy(text.begin(), text.end(), out); };
    put(day);
    put(gap);
    put(r.lastAction);
    if (dollarCount) {
        put(sign);
        out = std::transform(dollars, dollars + dollarCount, out, [](char c) { return QChar(c); });
    }
    put(end);
    return m_line;
}

RegistryLineImport::RegistryLineImport(TClientDataSet &table, RegistryRecordReader &reader, Prompter &prompter)
    : m_table(table), m_reader(reader), m_prompter(prompter)
{}

void RegistryLineImport::addLine(const QByteArray &line)
{
    // The pending text grows in place: a download whose lines never complete a record
    // would otherwise be copied whole for every line that follows.
    QByteArrayView record = line; // read where it is; kept only while it is incomplete
    const bool continued = m_hasPending;
    if (continued) {
        m_record += "\r\n";
        m_record += line;
        m_hasPending = false;
        record = m_record;
    } else if (!secondCharacterIsDigit(line)) {
        return; // header lines, blank lines and any other text of the download are not records
    }
    QString error;
    if (m_reader.ParseRegistryRecord(record, error)) {
        if (m_reader.ApplyRegistryRecord(m_table))
            ++m_count;
    } else if (error == QLatin1String("*")) {
        if (!continued)
            m_record = line; // shared, not copied
        m_hasPending = true;
    } else {
        m_prompter.error(QStringLiteral("Error: ") + error + QStringLiteral(" in ") + DecodeExternalField(record));
    }
}

int ImportRegistryLines(TClientDataSet &table, const QByteArrayList &lines, RegistryRecordReader &reader,
                        Prompter &prompter)
{
    RegistryLineImport import(table, reader, prompter);
    for (const QByteArray &line : lines)
        import.addLine(line);
    return import.count();
}

int ReplaceRegistryRecords(TClientDataSet &table, const QByteArrayList &lines, RegistryRecordReader &reader,
                           Prompter &prompter, const std::function<void(int linesDone)> &whileStoring)
{
    // A record half made when the storing fails is dropped; the failure goes on.
    auto cancelOnFailure = qScopeGuard([&table] {
        if (table.State() == TDataSetState::dsInsert || table.State() == TDataSetState::dsEdit)
            table.Cancel();
    });
    table.First();
    while (!table.Eof())
        table.Delete();
    RegistryLineImport import(table, reader, prompter);
    int done = 0;
    for (const QByteArray &line : lines) {
        import.addLine(line);
        if (whileStoring && ++done % 512 == 0)
            whileStoring(done);
    }
    if (whileStoring)
        whileStoring(done);
    cancelOnFailure.dismiss();
    return import.count();
}
