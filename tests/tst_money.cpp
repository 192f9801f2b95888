// The amount texts the program reads: what is an amount, and what is not.
#include "util/Money.h"

#include <QTest>

class TestMoney : public QObject {
    Q_OBJECT

private slots:
    void readMoneyText_data();
    void readMoneyText();
};

void TestMoney::readMoneyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isAmount");
    QTest::addColumn<double>("value");

    QTest::newRow("a plain amount") << "45.50" << true << 45.5;
    QTest::newRow("a dollar sign in front") << "$45.50" << true << 45.5;
    QTest::newRow("a minus before the dollar sign") << "-$5" << true << -5.0;
    QTest::newRow("a minus after the dollar sign") << "$-5" << true << -5.0;
    QTest::newRow("a plus sign") << "+3" << true << 3.0;
    QTest::newRow("white space around it") << " \t12 " << true << 12.0;
    QTest::newRow("thousands separators") << "$1,200.00" << true << 1200.0;
    QTest::newRow("thousands separators, twice") << "12,345,678.90" << true << 12345678.9;
    QTest::newRow("no whole part") << ".5" << true << 0.5;
    QTest::newRow("a point without a fraction") << "5." << true << 5.0;
    QTest::newRow("the largest amount") << "1,000,000,000,000" << true << MaxMoneyAmount;
    QTest::newRow("the largest refund") << "-$1000000000000.00" << true << -MaxMoneyAmount;

    QTest::newRow("an empty text") << "" << false << 0.0;
    QTest::newRow("a dollar sign alone") << "$" << false << 0.0;
    QTest::newRow("a sign alone") << "-" << false << 0.0;
    QTest::newRow("an exponent") << "1e3" << false << 0.0;
    QTest::newRow("a capital exponent after a dollar sign") << "$1E300" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("minus infinity") << "-infinity" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("hexadecimal") << "0x10" << false << 0.0;
    QTest::newRow("a group of two digits") << "1,20" << false << 0.0;
    QTest::newRow("a first group of four digits") << "1234,567" << false << 0.0;
    QTest::newRow("a separator in front") << ",100" << false << 0.0;
    QTest::newRow("a separator at the end") << "1," << false << 0.0;
    QTest::newRow("a separator in the fraction") << "1.234,5" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("two dollar signs") << "$$5" << false << 0.0;
    QTest::newRow("a dollar sign behind") << "5$" << false << 0.0;
    QTest::newRow("two signs") << "--5" << false << 0.0;
    QTest::newRow("a space inside") << "1 000" << false << 0.0;
    QTest::newRow("a letter behind") << "12a" << false << 0.0;
    QTest::newRow("more than the largest amount") << "1000000000000.01" << false << 0.0;
    QTest::newRow("a number far too large, without an exponent") << "99999999999999999999999" << false << 0.0;
    QTest::newRow("digits that are not ASCII") << QStringLiteral("١٢") << false << 0.0;
}

void TestMoney::readMoneyText()
{
    QFETCH(QString, text);
    QFETCH(bool, isAmount);
    QFETCH(double, value);
    // Texts and raw record bytes are read alike.
    const std::optional<double> fromText = ReadMoneyText(text);
    const std::optional<double> fromBytes = ReadMoneyText(QByteArrayView(text.toUtf8()));
    QCOMPARE(fromText.has_value(), isAmount);
    QCOMPARE(fromBytes.has_value(), isAmount);
    if (isAmount) {
        QCOMPARE(*fromText, value);
        QCOMPARE(*fromBytes, value);
    }
}

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
