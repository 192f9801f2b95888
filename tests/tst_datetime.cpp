// Date-time values, the classic format letters, and day-first parsing.
#include "FixedClock.h"
#include "table/DateTime.h"

#include <QTest>

class TstDateTime : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
        SetLongTimeFormat(QStringLiteral("hh:nn:ss"));
    }

    void conversions_data();
    void conversions();
    void formatDateTime_data();
    void formatDateTime();
    void parse_data();
    void parse();
    void formatScopeRestores();
    void twoDigitYearsFollowTheProgramClock_data();
    void twoDigitYearsFollowTheProgramClock();
};

void TstDateTime::conversions_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<double>("day");
    QTest::newRow("zero is the epoch") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
    QTest::newRow("minus one is the day before") << -1.0 << QDateTime(QDate(1899, 12, 29), QTime(0, 0)) << -1.0;
    QTest::newRow("a negative value counts its time forwards")
        << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.0;
    QTest::newRow("a day in 2024 with a time") << 45322.5 << QDateTime(QDate(2024, 1, 31), QTime(12, 0)) << 45322.0;
    QTest::newRow("milliseconds survive")
        << 45322.0 + (3600000.0 + 1.0) / 86400000.0 << QDateTime(QDate(2024, 1, 31), QTime(1, 0, 0, 1)) << 45322.0;
}

void TstDateTime::conversions()
{
    QFETCH(double, value);
    QFETCH(QDateTime, dateTime);
    QFETCH(double, day);
    QCOMPARE(QDateTimeFromDateTime(value), dateTime);
    QCOMPARE(QDateFromDateTime(value), dateTime.date());
    QCOMPARE(DateOf(value), day);
    QVERIFY(qAbs(DateTimeFromQDateTime(dateTime) - value) < 1e-9);
    QCOMPARE(DateTimeFromQDate(dateTime.date()), day);
    QCOMPARE(EncodeDate(dateTime.date().year(), dateTime.date().month(), dateTime.date().day()), day);
}

void TstDateTime::formatDateTime_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    // Saturday 3 February 2024, 14:05:09.007
    QTest::newRow("day first with padding") << "dd/mm/yyyy"
                                            << "03/02/2024";
    QTest::newRow("no padding") << "d/m/yy"
                                << "3/2/24";
    QTest::newRow("English month names") << "mmm d, yyyy"
                                         << "Feb 3, 2024";
    QTest::newRow("long names") << "dddd d mmmm"
                                << "Saturday 3 February";
    QTest::newRow("short day name") << "ddd"
                                    << "Sat";
    QTest::newRow("minutes written nn") << "dd/mm/yyyy hh:nn"
                                        << "03/02/2024 14:05";
    QTest::newRow("m right after h is minutes") << "hh:mm"
                                                << "14:05";
    QTest::newRow("a compact stamp") << "yyyymmdd-hhnn"
                                     << "20240203-1405";
    QTest::newRow("seconds and milliseconds") << "h:n:s.zzz"
                                              << "14:5:9.007";
    QTest::newRow("twelve-hour clock") << "h:nn am/pm"
                                       << "2:05 pm";
    QTest::newRow("upper-case am/pm") << "hh AM/PM"
                                      << "02 PM";
    QTest::newRow("quoted text is literal") << "\"day\" d 'of' mmm"
                                            << "day 3 of Feb";
    QTest::newRow("letters are case-free") << "DD/MM/YYYY"
                                           << "03/02/2024";
    QTest::newRow("c is the short date and long time") << "c"
                                                       << "03/02/2024 14:05:09";
}

void TstDateTime::formatDateTime()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    const TDateTime value = EncodeDate(2024, 2, 3) + EncodeTime(14, 5, 9, 7);
    QCOMPARE(FormatDateTime(pattern, value), text);
}

void TstDateTime::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QDateTime>("expected");
    const QString dmy = QStringLiteral("dd/mm/yyyy");
    QTest::newRow("day first") << "03/02/2024" << dmy << true << QDateTime(QDate(2024, 2, 3), QTime(0, 0));
    QTest::newRow("any separator") << "3-2-2024" << dmy << true << QDateTime(QDate(2024, 2, 3), QTime(0, 0));
    QTest::newRow("month first pattern") << "2/3/2024"
                                         << "m/d/yyyy" << true << QDateTime(QDate(2024, 2, 3), QTime(0, 0));
    QTest::newRow("year first pattern") << "2024-02-03"
                                        << "yyyy-mm-dd" << true << QDateTime(QDate(2024, 2, 3), QTime(0, 0));
    QTest::newRow("a month name") << "3 Feb 2024"
                                  << "d mmm yyyy" << true << QDateTime(QDate(2024, 2, 3), QTime(0, 0));
    QTest::newRow("with a time") << "03/02/2024 14:05" << dmy << true << QDateTime(QDate(2024, 2, 3), QTime(14, 5));
    QTest::newRow("with seconds and milliseconds")
        << "03/02/2024 14:05:09.5" << dmy << true << QDateTime(QDate(2024, 2, 3), QTime(14, 5, 9, 500));
    QTest::newRow("with pm") << "03/02/2024 2:05 pm" << dmy << true << QDateTime(QDate(2024, 2, 3), QTime(14, 5));
    QTest::newRow("two-digit year") << "03/02/24" << dmy << true << QDateTime(QDate(2024, 2, 3), QTime(0, 0));
    QTest::newRow("month thirteen") << "03/13/2024" << dmy << false << QDateTime();
    QTest::newRow("not a date") << "soon" << dmy << false << QDateTime();
    QTest::newRow("two parts only") << "03/02" << dmy << false << QDateTime();
    QTest::newRow("a lone hour") << "03/02/2024 14" << dmy << false << QDateTime();
    QTest::newRow("minute sixty") << "03/02/2024 14:60" << dmy << false << QDateTime();
    QTest::newRow("trailing words") << "03/02/2024 14:05 later" << dmy << false << QDateTime();
}

void TstDateTime::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, ok);
    QFETCH(QDateTime, expected);
    TDateTime value = 123;
    QCOMPARE(TryStrToDateTime(text, value, pattern), ok);
    if (!ok)
        return;
    QCOMPARE(QDateTimeFromDateTime(value), expected);
    TDateTime day = 0;
    QVERIFY(TryStrToDate(text, day, pattern));
    QCOMPARE(day, DateTimeFromQDate(expected.date()));
}

void TstDateTime::formatScopeRestores()
{
    {
        ShortDateFormatScope scope(QStringLiteral("yyyy-mm-dd"));
        QCOMPARE(ShortDateFormat(), QStringLiteral("yyyy-mm-dd"));
        QCOMPARE(FormatDateTime(QStringLiteral("ddddd"), EncodeDate(2024, 2, 3)), QStringLiteral("2024-02-03"));
    }
    QCOMPARE(ShortDateFormat(), QStringLiteral("dd/mm/yyyy"));
}

void TstDateTime::twoDigitYearsFollowTheProgramClock_data()
{
    QTest::addColumn<int>("clockYear");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("year");
    QTest::newRow("in 1990, 45 is 1945") << 1990 << "03/02/45" << 1945;
    QTest::newRow("in 1990, 40 is 2040") << 1990 << "03/02/40" << 2040;
    QTest::newRow("in 2090, 76 is 2076") << 2090 << "03/02/76" << 2076;
    QTest::newRow("in 2025, fifty years on is still ahead") << 2025 << "03/02/75" << 2075;
    QTest::newRow("in 2025, 76 is 1976") << 2025 << "03/02/76" << 1976;
    QTest::newRow("a four-digit year is as written") << 1990 << "03/02/2045" << 2045;
}

void TstDateTime::twoDigitYearsFollowTheProgramClock()
{
    QFETCH(int, clockYear);
    QFETCH(QString, text);
    QFETCH(int, year);
    const FixedClock clock(QDateTime(QDate(clockYear, 6, 14), QTime(9, 5)));
    SetProgramClock(&clock);
    TDateTime value = 0;
    const bool ok = TryStrToDate(text, value, QStringLiteral("dd/mm/yyyy"));
    SetProgramClock(nullptr);
    QVERIFY(ok);
    QCOMPARE(QDateFromDateTime(value), QDate(year, 2, 3));
}

QTEST_GUILESS_MAIN(TstDateTime)
#include "tst_datetime.moc"
