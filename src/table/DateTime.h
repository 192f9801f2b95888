#pragma once
// TDateTime: days since 30/12/1899 00:00 as a double; the fraction is the time of day.
// Patterns use the classic letters: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz,
// "am/pm", '/' and ':' literal, text in quotes literal.
#include <QDate>
#include <QDateTime>
#include <QString>

using TDateTime = double;

TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
TDateTime DateTimeFromQDate(const QDate &date);
TDateTime DateTimeFromQDateTime(const QDateTime &dateTime);
QDate QDateFromDateTime(TDateTime value);
QDateTime QDateTimeFromDateTime(TDateTime value);
bool IsValidDateTime(TDateTime value); // within the years 1 to 9999
// Whether the value's time of day, rounded to the millisecond as it is shown, is past midnight.
bool HasTimeOfDay(TDateTime value);
TDateTime DateOf(TDateTime value); // the day, time dropped (the day of -1.25, 29/12/1899 06:00, is -1.0)

QString FormatDateTime(const QString &pattern, TDateTime value);

// Parses a date in the given classic date pattern's field order (d, m, y parts separated by any
// non-digit), optionally followed by a time "h:n[:s[.z]]". False when the text is not a date.
bool TryStrToDate(const QString &text, TDateTime &value, const QString &datePattern);
bool TryStrToDateTime(const QString &text, TDateTime &value, const QString &datePattern);

// Process-wide formats, as every text conversion of a date uses them.
QString ShortDateFormat();
void SetShortDateFormat(const QString &pattern); // starts as "dd/mm/yyyy"
QString LongTimeFormat();
void SetLongTimeFormat(const QString &pattern); // starts as "hh:nn:ss"

// Sets the short date format for the life of the object and restores the previous one.
class ShortDateFormatScope {
public:
    explicit ShortDateFormatScope(const QString &pattern);
    ~ShortDateFormatScope();
    ShortDateFormatScope(const ShortDateFormatScope &) = delete;
    ShortDateFormatScope &operator=(const ShortDateFormatScope &) = delete;

private:
    QString m_previous;
};
