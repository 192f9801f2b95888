// On a small screen the window opens whole: its designed place is moved and shrunk into the
// screen's free area, while a place the settings file keeps is used as stored.
#include "OffscreenScreen.h"
#include "WindowFixture.h"
#include "widgets/DesignedSize.h"
#include "widgets/FitOnScreen.h"

#include <QApplication>
#include <QScreen>

class TestSmallScreen : public QObject {
    Q_OBJECT

public:
    static void initMain() { UseOffscreenScreen(1024, 768); }

private slots:
    void fitOnScreen_data();
    void fitOnScreen();
    void designedPlaceFitsASmallScreen();
    void storedPlaceIsUsedAsStored();
};

void TestSmallScreen::fitOnScreen_data()
{
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("fitted");
    const QRect laptop(0, 0, 1024, 768);
    QTest::newRow("a place on the screen stays") << QRect(10, 20, 800, 600) << laptop << QRect(10, 20, 800, 600);
    QTest::newRow("past the right and bottom edges: moved back in")
        << QRect(453, 197, 800, 600) << laptop << QRect(224, 168, 800, 600);
    QTest::newRow("larger than the screen: as large as it")
        << QRect(453, 197, 1300, 700) << laptop << QRect(0, 68, 1024, 700);
    QTest::newRow("larger both ways") << QRect(453, 197, 1300, 900) << laptop << laptop;
    QTest::newRow("left of and above the screen's free area, below a panel")
        << QRect(-50, 0, 600, 400) << QRect(0, 30, 1024, 738) << QRect(0, 30, 600, 400);
    QTest::newRow("a second screen to the right")
        << QRect(2000, 100, 1066, 577) << QRect(1920, 0, 1280, 1024) << QRect(2000, 100, 1066, 577);
    QTest::newRow("no screen: unchanged") << QRect(453, 197, 1066, 577) << QRect() << QRect(453, 197, 1066, 577);
}

void TestSmallScreen::fitOnScreen()
{
    QFETCH(QRect, place);
    QFETCH(QRect, available);
    QFETCH(QRect, fitted);
    QCOMPARE(FitOnScreen(place, available), fitted);
}

void TestSmallScreen::designedPlaceFitsASmallScreen()
{
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    QCOMPARE(screen, QRect(0, 0, 1024, 768));
    // The designed window is wider than this screen in any usual font.
    QVERIFY(453 + DesignedSize(1066, QApplication::font()) > screen.width());
    WindowFixture f;
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect place(w.pos(), w.size());
    QVERIFY2(screen.contains(place), qPrintable(QStringLiteral("the window lies at %1,%2 %3x%4")
                                                    .arg(place.x())
                                                    .arg(place.y())
                                                    .arg(place.width())
                                                    .arg(place.height())));
    QCOMPARE(place.width(), screen.width());
}

void TestSmallScreen::storedPlaceIsUsedAsStored()
{
    WindowFixture f;
    f.write(QStringLiteral("Tollward.INI"), "[TfmTollwardMain]\r\nWindowPos=100,40,600,900\r\n");
    QVERIFY(f.start());
    QCOMPARE(QRect(f.window->pos(), f.window->size()), QRect(40, 100, 900, 600));
}

QTEST_MAIN(TestSmallScreen)
#include "tst_smallscreen.moc"
