// The registry line of the Sign-in page: the members of each country, the registry's age,
// and a warning in words when a country has none or the registry is older than a week.
#include "registry/RegistryInfo.h"

#include <QTest>
#include <QTimeZone>

class TestRegistryInfo : public QObject {
    Q_OBJECT

private slots:
    void line_data();
    void line();
};

void TestRegistryInfo::line_data()
{
    QTest::addColumn<int>("australian");
    QTest::addColumn<int>("newZealand");
    QTest::addColumn<qint64>("secondsAgo"); // -1: never fetched
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warning");

    const qint64 day = 24 * 60 * 60;
    QTest::newRow("both countries, two days old")
        << 3012 << 1988 << 2 * day + 5 << "Registry: 3,012 AU, 1,988 NZ, fetched 2 days ago" << false;
    QTest::newRow("a fetch a moment ago")
        << 10 << 5 << qint64(20) << "Registry: 10 AU, 5 NZ, fetched just now" << false;
    QTest::newRow("one minute") << 10 << 5 << qint64(61) << "Registry: 10 AU, 5 NZ, fetched 1 minute ago" << false;
    QTest::newRow("three hours") << 10 << 5 << qint64(3 * 3600 + 10) << "Registry: 10 AU, 5 NZ, fetched 3 hours ago"
                                 << false;
    QTest::newRow("exactly a week is not yet too old")
        << 10 << 5 << 7 * day << "Registry: 10 AU, 5 NZ, fetched 7 days ago" << false;
    QTest::newRow("a second past a week is too old")
        << 10 << 5 << 7 * day + 1 << "Registry: 10 AU, 5 NZ, fetched 7 days ago - WARNING: older than a week" << true;
    QTest::newRow("no New Zealand members")
        << 3012 << 0 << qint64(600)
        << "Registry: 3,012 AU, 0 NZ, fetched 10 minutes ago - WARNING: no New Zealand members" << true;
    QTest::newRow("an empty registry never fetched")
        << 0 << 0 << qint64(-1)
        << "Registry: 0 AU, 0 NZ, never fetched - WARNING: no Australian members, no New Zealand members, "
           "not fetched"
        << true;
    QTest::newRow("a clock set back gives no negative age")
        << 10 << 5 << qint64(-3600 * 5) << "Registry: 10 AU, 5 NZ, fetched just now" << false;
}

void TestRegistryInfo::line()
{
    QFETCH(int, australian);
    QFETCH(int, newZealand);
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, text);
    QFETCH(bool, warning);
    const QDateTime now(QDate(2025, 6, 14), QTime(9, 0), QTimeZone::utc());
    // -1 stands for never; other negative values for a fetch "in the future".
    const QDateTime fetchedAt = secondsAgo == -1 ? QDateTime() : now.addSecs(-secondsAgo);
    const RegistryInfo info = DescribeRegistry(australian, newZealand, fetchedAt, now);
    QCOMPARE(info.text, text);
    QCOMPARE(info.warning, warning);
}

QTEST_GUILESS_MAIN(TestRegistryInfo)
#include "tst_registryinfo.moc"
