// The designed layout in the font the window really has: the grids' columns show a full
// date, a member number and a typical name whole, every column title whole, and the
// panels keep their designed proportions; sizes stored in the settings file are kept as stored.
#include "OffscreenScreen.h"
#include "WindowFixture.h"
#include "table/DateTime.h"
#include "widgets/DesignedSize.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

class TestLayout : public QObject {
    Q_OBJECT

public:
    // Room for the window's designed place in every font tried here.
    static void initMain() { UseOffscreenScreen(3840, 2160); }

private slots:
    void defaultLayoutShowsWholeTexts_data();
    void defaultLayoutShowsWholeTexts();
    void storedSizesAreUsedAsStored();
};

namespace {

// The room a cell gives its text: the column less the text margins on both sides and the grid line.
int textRoom(const QTableView *grid, int column)
{
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return grid->columnWidth(column) - 2 * margin - 1;
}

int titleRoom(const QTableView *grid, int column)
{
    const int margin = grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid->horizontalHeader());
    return grid->columnWidth(column) - 2 * margin;
}

struct FontScope {
    QFont previous = QApplication::font();
    explicit FontScope(const QFont &font) { QApplication::setFont(font); }
    ~FontScope() { QApplication::setFont(previous); }
};

} // namespace

void TestLayout::defaultLayoutShowsWholeTexts_data()
{
    QTest::addColumn<int>("pointSize"); // 0: the platform's own font
    QTest::newRow("the platform's own font") << 0;
    QTest::newRow("a large desktop font") << 14;
    QTest::newRow("a small desktop font") << 7;
}

void TestLayout::defaultLayoutShowsWholeTexts()
{
    QFETCH(int, pointSize);
    QFont font = QApplication::font();
    if (pointSize > 0)
        font.setPointSize(pointSize);
    FontScope scope(font);
    WindowFixture f;
    f.write(QStringLiteral("Tollward.INI"), "[TfmTollwardMain]\r\ncbAustralia=TRUE\r\n");
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    const QString date = FormatDateTime(ShortDateFormat(), EncodeDate(2026, 5, 19));
    QCOMPARE(date, QStringLiteral("19/05/2026"));
    struct Cell {
        QTableView *grid;
        int column;
        QString text;
    };
    // Typical texts of the demo event: names of the usual length, five-digit member numbers.
    const QList<Cell> cells{
        {control<QTableView>(w, "grReg"), 4, date},                               // Expiry
        {control<QTableView>(w, "grReg"), 8, QStringLiteral("10/01/2026")},       // Paid
        {control<QTableView>(w, "grReg"), 3, QStringLiteral("47012")},            // Mem #
        {control<QTableView>(w, "grReg"), 0, QStringLiteral("Thornfield")},       // Last Name
        {control<QTableView>(w, "grReg"), 1, QStringLiteral("Tamsin")},           // First
        {control<QTableView>(w, "grBook"), 0, QStringLiteral("Zane Quillhurst")}, // Name
        {control<QTableView>(w, "grBook"), 2, QStringLiteral("29786")},           // Mem #
    };
    for (const Cell &cell : cells) {
        // Measured as the cell does, to the fraction of a pixel: a text a fraction too wide is cut.
        const qreal needed = QFontMetricsF(cell.grid->font(), cell.grid).horizontalAdvance(cell.text);
        QVERIFY2(needed <= textRoom(cell.grid, cell.column),
                 qPrintable(QStringLiteral("%1 column %2: \"%3\" needs %4 pixels, has %5")
                                .arg(cell.grid->objectName())
                                .arg(cell.column)
                                .arg(cell.text)
                                .arg(needed)
                                .arg(textRoom(cell.grid, cell.column))));
    }
    for (QTableView *grid : {control<QTableView>(w, "grBook"), control<QTableView>(w, "grReg")}) {
        const QFontMetricsF titles(grid->horizontalHeader()->font(), grid->horizontalHeader());
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(
                titles.horizontalAdvance(title) <= titleRoom(grid, c),
                qPrintable(grid->objectName() + QStringLiteral(": the title ") + title + QStringLiteral(" is cut")));
        }
    }

    // The panels and the window keep the designed proportions in this font.
    QCOMPARE(control(w, "pnlTop")->height(), DesignedSize(140, w.font()));
    QCOMPARE(control(w, "pnlRegistry")->width(), DesignedSize(398, w.font()));
    QCOMPARE(control(w, "pnlDetails")->width(), DesignedSize(411, w.font()));
    QCOMPARE(w.size(), QSize(DesignedSize(1066, w.font()), DesignedSize(577, w.font())));
    // The bookings grid fits its panel without a horizontal scroll bar.
    QVERIFY(!control<QTableView>(w, "grBook")->horizontalScrollBar()->isVisible());
}

void TestLayout::storedSizesAreUsedAsStored()
{
    WindowFixture f;
    f.write(QStringLiteral("Tollward.INI"),
            "[BookingColumns]\r\nCol0=50\r\n[RegistryColumns]\r\nCol4=40\r\n"
            "[MiscSettings]\r\nTopPanelHeight=150\r\nRegistryGridWidth=300\r\nDetailsPanelWidth=250\r\n"
            "[TfmTollwardMain]\r\nWindowPos=10,20,500,900\r\n");
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    QCOMPARE(control<QTableView>(w, "grBook")->columnWidth(0), 50);
    QCOMPARE(control<QTableView>(w, "grReg")->columnWidth(4), 40);
    QCOMPARE(control(w, "pnlTop")->height(), 150);
    QCOMPARE(control(w, "pnlRegistry")->width(), 300);
    QCOMPARE(control(w, "pnlDetails")->width(), 250);
    QCOMPARE(w.size(), QSize(900, 500));
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
