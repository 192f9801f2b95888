// Every text colour of the grids and the work area reads on the backgrounds it is drawn on:
// a contrast of at least 4.5:1 by the usual formula of relative luminance.
#include "widgets/Palette.h"

#include <QApplication>
#include <QPalette>
#include <QtTest>

#include <cmath>

namespace {

double luminance(const QColor &colour)
{
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestPalette : public QObject {
    Q_OBJECT

private slots:
    void formulaKnowsItsExtremes()
    {
        QCOMPARE(contrast(Qt::black, Qt::white), 21.0);
        QCOMPARE(contrast(Qt::white, Qt::white), 1.0);
        // The old shades, which fell short.
        QVERIFY(contrast(QColor(0x00, 0x80, 0x00), Palette::Silver) < 4.5);
        QVERIFY(contrast(QColor(0xFF, 0x00, 0x00), Qt::white) < 4.5);
    }

    void textReadsOnItsBackground_data()
    {
        const QPalette system = QApplication::palette();
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        const QList<std::pair<const char *, QColor>> backgrounds{
            {"the grid", system.color(QPalette::Base)},
            {"the window", system.color(QPalette::Window)},
            {"a title", system.color(QPalette::Button)},
        };
        for (const auto &[where, colour] : backgrounds) {
            QTest::addRow("to do on %s", where) << Palette::ToDo << colour;
            QTest::addRow("done on %s", where) << Palette::Done << colour;
            QTest::addRow("navy on %s", where) << Palette::Navy << colour;
            QTest::addRow("ascending title on %s", where) << Palette::Ascending << colour;
            QTest::addRow("descending title on %s", where) << Palette::Descending << colour;
        }
        QTest::newRow("the accepted registry row") << Palette::AcceptedText << Palette::Silver;
        QTest::newRow("expired or minor on the accepted row") << Palette::ToDo << Palette::Silver;
        QTest::newRow("a signed-in booking") << QColor(Qt::black) << Palette::Silver;
        QTest::newRow("the registry cursor, not accepted") << Palette::ToDo << Palette::Cursor;
        QTest::newRow("the registry cursor at rest") << QColor(Qt::black) << Palette::Cursor;
        QTest::newRow("Filter: while a filter is active") << QColor(Qt::black) << Palette::Lime;
    }

    void textReadsOnItsBackground()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        const double ratio = contrast(text, background);
        QVERIFY2(ratio >= 4.5,
                 qPrintable(QStringLiteral("%1 on %2: %3:1").arg(text.name(), background.name()).arg(ratio)));
    }
};

QTEST_MAIN(TestPalette)
#include "tst_palette.moc"
