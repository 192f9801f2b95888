// Date-time values in local time where the clocks change: run with TZ=Australia/Sydney (set
// for this test by tests/CMakeLists.txt), where summer time ends on 6 April 2025 and starts on
// 5 October 2025.
#include "table/DateTime.h"

#include <QTest>
#include <QTimeZone>

class TstLocalTime : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Without the zone (no TZ set, no zone data) every offset below would be the same one.
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Australia/Sydney"));
    }

    void eachSideOfAChangeHasItsOwnOffset_data();
    void eachSideOfAChangeHasItsOwnOffset();
    void aDayAcrossAChangeIsAnHourLongerOrShorter_data();
    void aDayAcrossAChangeIsAnHourLongerOrShorter();
};

void TstLocalTime::eachSideOfAChangeHasItsOwnOffset_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("hoursAheadOfUtc");
    QTest::newRow("the Saturday before summer time ends") << QDate(2025, 4, 5) << QTime(15, 0) << 11;
    QTest::newRow("the Sunday afternoon after it ended") << QDate(2025, 4, 6) << QTime(15, 0) << 10;
    QTest::newRow("the last minute of summer time") << QDate(2025, 4, 6) << QTime(1, 59) << 11;
    QTest::newRow("the Saturday before summer time starts") << QDate(2025, 10, 4) << QTime(20, 0) << 10;
    QTest::newRow("the Sunday morning after it started") << QDate(2025, 10, 5) << QTime(9, 0) << 11;
}

void TstLocalTime::eachSideOfAChangeHasItsOwnOffset()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(int, hoursAheadOfUtc);
    const TDateTime value = DateTimeFromQDate(date) + EncodeTime(time.hour(), time.minute(), 0, 0);
    const QDateTime local = QDateTimeFromDateTime(value);
    QCOMPARE(local.date(), date);
    QCOMPARE(local.time(), time);
    QCOMPARE(local.offsetFromUtc(), hoursAheadOfUtc * 3600);
    QCOMPARE(local.toUTC(), QDateTime(date, time, QTimeZone::utc()).addSecs(-hoursAheadOfUtc * 3600));
    QVERIFY(qAbs(DateTimeFromQDateTime(local) - value) < 1e-9);
}

void TstLocalTime::aDayAcrossAChangeIsAnHourLongerOrShorter_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("hours");
    QTest::newRow("the day summer time ends has 25 hours") << QDate(2025, 4, 5) << 25;
    QTest::newRow("the day summer time starts has 23 hours") << QDate(2025, 10, 4) << 23;
    QTest::newRow("a day in winter has 24 hours") << QDate(2025, 7, 12) << 24;
}

void TstLocalTime::aDayAcrossAChangeIsAnHourLongerOrShorter()
{
    QFETCH(QDate, day);
    QFETCH(int, hours);
    const TDateTime noon = DateTimeFromQDate(day) + 0.5;
    const qint64 seconds = QDateTimeFromDateTime(noon).secsTo(QDateTimeFromDateTime(noon + 1.0));
    QCOMPARE(seconds, qint64(hours) * 3600);
}

QTEST_GUILESS_MAIN(TstLocalTime)
#include "tst_localtime.moc"
