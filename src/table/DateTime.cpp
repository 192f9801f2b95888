#include "DateTime.h"

#include "platform/Clock.h"

#include <QTime>
#include <QTimeZone>
#include <cmath>

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

QString g_shortDateFormat = QStringLiteral("dd/mm/yyyy");
QString g_longTimeFormat = QStringLiteral("hh:nn:ss");

// Month and day names are English whatever the locale: files and exports must read the same
// on every machine.
const char *const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char *const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

struct Parts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
    int dayOfWeek = 6; // 0 = Sunday
};

// The classic convention: the integer part (towards zero) is the day, the absolute
// fraction the time of day, so -1.25 is 29/12/1899 06:00.
Parts decode(TDateTime value)
{
    Parts p;
    if (!IsValidDateTime(value))
        return p;
    double dayPart = std::trunc(value);
    double fraction = std::fabs(value - dayPart);
    long long ms = std::llround(fraction * kMsPerDay);
    long long days = static_cast<long long>(dayPart);
    if (ms >= static_cast<long long>(kMsPerDay)) {
        ms = 0;
        ++days;
    }
    const QDate date = kEpoch.addDays(days);
    date.getDate(&p.year, &p.month, &p.day); // one calendar conversion for the three
    p.dayOfWeek = date.dayOfWeek() % 7;
    p.hour = int(ms / 3600000);
    p.minute = int(ms / 60000 % 60);
    p.second = int(ms / 1000 % 60);
    p.msec = int(ms % 1000);
    return p;
}

// The system's zone, asked once: a date-time made in local time would have the C library
// look at the zone file again for every value. A zone rather than its offset of today, so
// a value on either side of a daylight-saving change gets that day's offset.
// Where the system names no zone Qt knows, local time as the C library has it.
QDateTime localDateTime(const QDate &date, const QTime &time)
{
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone.isValid() ? QDateTime(date, time, zone) : QDateTime(date, time);
}

TDateTime combine(long long days, double timeFraction)
{
    return days < 0 ? double(days) - timeFraction : double(days) + timeFraction;
}

QString pad(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

bool startsWithCI(QStringView text, int pos, QLatin1StringView what)
{
    return text.mid(pos).startsWith(what, Qt::CaseInsensitive);
}

int runLength(QStringView pattern, int pos, QChar lower)
{
    int n = 0;
    while (pos + n < pattern.size() && pattern[pos + n].toLower() == lower)
        ++n;
    return n;
}

bool patternHasAmPm(QStringView pattern, int from)
{
    for (int i = from; i < pattern.size(); ++i) {
        QChar c = pattern[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int end = pattern.indexOf(c, i + 1);
            if (end < 0)
                return false;
            i = end;
            continue;
        }
        if (startsWithCI(pattern, i, QLatin1StringView("am/pm")) || startsWithCI(pattern, i, QLatin1StringView("a/p"))
            || startsWithCI(pattern, i, QLatin1StringView("ampm")))
            return true;
    }
    return false;
}

void formatInto(QString &out, QStringView pattern, const Parts &p, TDateTime value, int depth);

// The am/pm, a/p or ampm marker at pos (a lone "a" is itself); the pattern characters it took.
int appendAmPm(QString &out, QStringView pattern, int pos, bool pm)
{
    if (startsWithCI(pattern, pos, QLatin1StringView("am/pm"))) {
        out += pattern.mid(pm ? pos + 3 : pos, 2);
        return 5;
    }
    if (startsWithCI(pattern, pos, QLatin1StringView("a/p"))) {
        out += pattern[pm ? pos + 2 : pos];
        return 3;
    }
    if (startsWithCI(pattern, pos, QLatin1StringView("ampm"))) {
        out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
        return 4;
    }
    out += pattern[pos];
    return 1;
}

// d, dd, ddd, dddd: the day, padded, the short or long weekday; more is the short date.
void appendDay(QString &out, int n, const Parts &p, TDateTime value, int depth)
{
    if (n == 1)
        out += QString::number(p.day);
    else if (n == 2)
        out += pad(p.day, 2);
    else if (n == 3)
        out += QLatin1StringView(kShortDays[p.dayOfWeek]);
    else if (n == 4)
        out += QLatin1StringView(kLongDays[p.dayOfWeek]);
    else if (depth < 2)
        formatInto(out, g_shortDateFormat, p, value, depth + 1);
}

// m, mm, mmm, mmmm as a month: the number, padded, the short or long name.
void appendMonth(QString &out, int n, int month)
{
    if (n == 1)
        out += QString::number(month);
    else if (n == 2)
        out += pad(month, 2);
    else if (n == 3)
        out += QLatin1StringView(kShortMonths[month - 1]);
    else
        out += QLatin1StringView(kLongMonths[month - 1]);
}

void formatInto(QString &out, QStringView pattern, const Parts &p, TDateTime value, int depth)
{
    bool afterHour = false;
    const bool twelveHour = patternHasAmPm(pattern, 0);
    int i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int end = pattern.indexOf(c, i + 1);
            if (end < 0)
                end = int(pattern.size());
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (lc == QLatin1Char('a')) {
            i += appendAmPm(out, pattern, i, p.hour >= 12);
            continue;
        }
        const int n = lc.isLetter() ? runLength(pattern, i, lc) : 1;
        switch (lc.unicode()) {
        case 'd': appendDay(out, n, p, value, depth); break;
        case 'm':
            if (afterHour && n <= 2) {
                out += n == 1 ? QString::number(p.minute) : pad(p.minute, 2);
                afterHour = false;
            } else {
                appendMonth(out, n, p.month);
            }
            break;
        case 'y': out += n <= 2 ? pad(p.year % 100, 2) : pad(p.year, 4); break;
        case 'h': {
            int hour = p.hour;
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += n == 1 ? QString::number(hour) : pad(hour, 2);
            afterHour = true;
            i += n;
            continue;
        }
        case 'n': out += n == 1 ? QString::number(p.minute) : pad(p.minute, 2); break;
        case 's': out += n == 1 ? QString::number(p.second) : pad(p.second, 2); break;
        case 'z': out += n < 3 ? QString::number(p.msec) : pad(p.msec, 3); break;
        case 't':
            if (depth < 2)
                formatInto(out, n == 1 ? QStringView(u"hh:nn") : QStringView(g_longTimeFormat), p, value, depth + 1);
            break;
        case 'c':
            if (depth < 2) {
                formatInto(out, g_shortDateFormat, p, value, depth + 1);
                if (p.hour || p.minute || p.second || p.msec) {
                    out += QLatin1Char(' ');
                    formatInto(out, g_longTimeFormat, p, value, depth + 1);
                }
            }
            break;
        default: out += pattern.mid(i, n); break;
        }
        if (lc.isLetter() && lc != QLatin1Char('m'))
            afterHour = false; // m means minutes only right after an hour
        i += n;
    }
}

int monthFromName(QStringView word)
{
    for (int i = 0; i < 12; ++i) {
        if (word.compare(QLatin1StringView(kShortMonths[i]), Qt::CaseInsensitive) == 0
            || word.compare(QLatin1StringView(kLongMonths[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

struct Token {
    bool number;
    QStringView text;
    QChar separatorAfter; // first character after the token, or 0
};

QList<Token> tokenize(QStringView text)
{
    QList<Token> tokens;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        int start = i;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
                ++i;
            tokens.push_back({true, text.mid(start, i - start), i < text.size() ? text[i] : QChar()});
        } else if (c.isLetter()) {
            while (i < text.size() && text[i].isLetter())
                ++i;
            tokens.push_back({false, text.mid(start, i - start), i < text.size() ? text[i] : QChar()});
        } else {
            ++i;
        }
    }
    return tokens;
}

int twoDigitYear(int yy)
{
    // A two-digit year lands within fifty years of the present one.
    const int current = ProgramClock().now().date().year();
    int year = current / 100 * 100 + yy;
    if (year > current + 50)
        year -= 100;
    else if (year <= current - 50)
        year += 100;
    return year;
}

bool parse(const QString &input, TDateTime &value, const QString &datePattern, bool keepTime)
{
    const QList<Token> tokens = tokenize(input);
    if (tokens.size() < 3)
        return false;
    // The order of day, month and year parts comes from the pattern.
    int order[3] = {0, 1, 2}; // indices: 0 = day, 1 = month, 2 = year
    {
        int pos[3] = {-1, -1, -1};
        const QString lower = datePattern.toLower();
        pos[0] = int(lower.indexOf(QLatin1Char('d')));
        pos[1] = int(lower.indexOf(QLatin1Char('m')));
        pos[2] = int(lower.indexOf(QLatin1Char('y')));
        if (pos[0] < 0 || pos[1] < 0 || pos[2] < 0)
            return false;
        std::sort(order, order + 3, [&](int a, int b) { return pos[a] < pos[b]; });
    }
    int values[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const Token &t = tokens[k];
        const int what = order[k];
        if (t.number) {
            if (t.text.size() > 4)
                return false;
            values[what] = t.text.toInt();
            if (what == 2 && t.text.size() <= 2)
                values[what] = twoDigitYear(values[what]);
        } else {
            if (what != 1)
                return false;
            values[what] = monthFromName(t.text);
            if (!values[what])
                return false;
        }
    }
    const QDate date(values[2], values[1], values[0]);
    if (!date.isValid())
        return false;
    int timeParts[4] = {0, 0, 0, 0};
    int count = 0;
    qsizetype next = 3;
    while (next < tokens.size() && tokens[next].number && count < 4) {
        const Token &t = tokens[next];
        if (t.text.size() > (count == 3 ? 3 : 2))
            return false;
        timeParts[count++] = t.text.toInt();
        ++next;
    }
    if (count == 1)
        return false; // a lone hour is not a time
    if (next < tokens.size()) {
        const QStringView word = tokens[next].text;
        const bool am = word.compare(QLatin1StringView("am"), Qt::CaseInsensitive) == 0
                        || word.compare(QLatin1StringView("a"), Qt::CaseInsensitive) == 0;
        const bool pm = word.compare(QLatin1StringView("pm"), Qt::CaseInsensitive) == 0
                        || word.compare(QLatin1StringView("p"), Qt::CaseInsensitive) == 0;
        if (count == 0 || (!am && !pm) || next + 1 != tokens.size() || timeParts[0] > 12 || timeParts[0] == 0)
            return false;
        if (pm && timeParts[0] < 12)
            timeParts[0] += 12;
        if (am && timeParts[0] == 12)
            timeParts[0] = 0;
    }
    if (timeParts[0] > 23 || timeParts[1] > 59 || timeParts[2] > 59)
        return false;
    const long long days = kEpoch.daysTo(date);
    double fraction = 0;
    if (keepTime) {
        // "h:n:s.z" reads z as a decimal fraction of a second.
        int ms = timeParts[3];
        if (count == 4) {
            const qsizetype digits = tokens[6].text.size();
            ms = digits == 1 ? ms * 100 : digits == 2 ? ms * 10 : ms;
        }
        fraction = (timeParts[0] * 3600000.0 + timeParts[1] * 60000.0 + timeParts[2] * 1000.0 + ms) / kMsPerDay;
    }
    value = combine(days, fraction);
    return true;
}

} // namespace

TDateTime EncodeDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    return date.isValid() ? double(kEpoch.daysTo(date)) : 0.0;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
    return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / kMsPerDay;
}

TDateTime DateTimeFromQDate(const QDate &date)
{
    return date.isValid() ? double(kEpoch.daysTo(date)) : 0.0;
}

TDateTime DateTimeFromQDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    const QTime t = dateTime.time();
    return combine(kEpoch.daysTo(dateTime.date()), t.msecsSinceStartOfDay() / kMsPerDay);
}

QDate QDateFromDateTime(TDateTime value)
{
    const Parts p = decode(value);
    return QDate(p.year, p.month, p.day);
}

QDateTime QDateTimeFromDateTime(TDateTime value)
{
    const Parts p = decode(value);
    return localDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
}

bool IsValidDateTime(TDateTime value)
{
    // 1 January 0001 to 31 December 9999, as the classic type allows.
    return value > -693594.0 && value < 2958466.0;
}

bool HasTimeOfDay(TDateTime value)
{
    const Parts p = decode(value);
    return p.hour != 0 || p.minute != 0 || p.second != 0 || p.msec != 0;
}

TDateTime DateOf(TDateTime value)
{
    if (!IsValidDateTime(value))
        return 0.0;
    // The day decode() gives, without the calendar: rounding the time may carry into the next day.
    const double dayPart = std::trunc(value);
    const long long ms = std::llround(std::fabs(value - dayPart) * kMsPerDay);
    return dayPart + (ms >= static_cast<long long>(kMsPerDay) ? 1.0 : 0.0) + 0.0; // never minus zero
}

QString FormatDateTime(const QString &pattern, TDateTime value)
{
    QString out;
    out.reserve(pattern.size() + 8);
    formatInto(out, pattern, decode(value), value, 0);
    return out;
}

bool TryStrToDate(const QString &text, TDateTime &value, const QString &datePattern)
{
    return parse(text, value, datePattern, false);
}

bool TryStrToDateTime(const QString &text, TDateTime &value, const QString &datePattern)
{
    return parse(text, value, datePattern, true);
}

QString ShortDateFormat()
{
    return g_shortDateFormat;
}

void SetShortDateFormat(const QString &pattern)
{
    g_shortDateFormat = pattern;
}

QString LongTimeFormat()
{
    return g_longTimeFormat;
}

void SetLongTimeFormat(const QString &pattern)
{
    g_longTimeFormat = pattern;
}

ShortDateFormatScope::ShortDateFormatScope(const QString &pattern) : m_previous(g_shortDateFormat)
{
    g_shortDateFormat = pattern;
}

ShortDateFormatScope::~ShortDateFormatScope()
{
    g_shortDateFormat = m_previous;
}
