// The bookings grid on a small event: the start-up import, signed-in rows, title
// clicks sorting, the filter box and the hide box, row clicks, Browse, column widths.
#include "WindowFixture.h"
#include "gate/dmTollward.h"
#include "util/IniFile.h"
#include "widgets/DesignedSize.h"
#include "widgets/Palette.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

const QByteArray settings = "[TfmTollwardMain]\r\n"
                            "edEventName=Midwinter\r\n"
                            "edRawBookingsInfo=bookings.csv\r\n"
                            "[BookingColumns]\r\n"
                            "Col0=120\r\n"
                            + kBookingGridFields;

const QByteArray bookings = "Booking ID,First Name,Last Name,Society Name,Member No,Ticket,Age,E-mail\r\n"
                            "B12,Ann,Smith,Lady Ann,4123,Adult weekend,Adult,ann@example.org\r\n"
                            "B1,Bob,Osmium,Bob the Bold,77,Day,Adult,bob@example.org\r\n"
                            "B3,Cy,Ng,,,Child weekend,Child,cy@example.org\r\n";

QStringList names(QTableView *grid)
{
    QStringList result;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        result << grid->model()->index(row, 0).data().toString();
    return result;
}

QColor titleColour(QTableView *grid, int column)
{
    return grid->model()->headerData(column, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color();
}

void clickTitle(QTableView *grid, int column)
{
    QHeaderView *header = grid->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestBookingsGrid : public QObject {
    Q_OBJECT

private slots:
    void gridShowsSortsAndFiltersTheBookings();
    void browseImportsTheChosenFile();
};

void TestBookingsGrid::gridShowsSortsAndFiltersTheBookings()
{
    WindowFakes fakes;
    TdmGate gate(fakes.prompter, fakes.shell); // outlives the window
    WindowFixture f(fakes);
    f.write(QStringLiteral("Tollward.INI"), settings);
    f.write(QStringLiteral("bookings.csv"), bookings);
    f.clock.time = QDateTime::currentDateTime().addDays(1); // the files are not from the future
    TfmTollwardMain &w = f.create();
    w.SetGateModule(&gate);
    // Ann is signed in already: her row shows on silver.
    gate.LoadGateRecords(f.programFolder() + QStringLiteral("Tollward.dat"));
    gate.AppendGateRecord(QStringLiteral("\"05/03/2025 09:15\",\"B12\",\"Ann Smith\""));
    gate.cdsGate.Close();

    w.show();
    QVERIFY(QTest::qWaitFor([&] { return w.Started(); }, 5000));
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(f.prompter.texts(FakePrompter::Warning) + f.prompter.texts(FakePrompter::Error), QStringList{});

    QTableView *grid = w.findChild<QTableView *>(QStringLiteral("grBook"));
    QVERIFY(grid);
    QCOMPARE(grid->model()->columnCount(), 7);
    QStringList titles;
    for (int c = 0; c < 7; ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"Name", "MRV Name", "Mem #", "Type", "Age Category", "Email Address", "Booking#"}));
    QCOMPARE(grid->horizontalHeader()->sectionSize(0), 120);                        // from the settings file
    QCOMPARE(grid->horizontalHeader()->sectionSize(1), DesignedSize(82, w.font())); // designed
    QCOMPARE(names(grid), (QStringList{"Ann Smith", "Bob Osmium", "Cy Ng"}));
    QVERIFY(w.windowTitle().endsWith(QStringLiteral(" - Midwinter   (3 bookings)")));
    QCOMPARE(grid->model()->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), Palette::Silver);
    QVERIFY(!grid->model()->index(1, 0).data(Qt::BackgroundRole).isValid());

    // The name index is already current after the import: the first click sorts descending.
    clickTitle(grid, 0);
    QCOMPARE(names(grid), (QStringList{"Cy Ng", "Bob Osmium", "Ann Smith"}));
    QCOMPARE(titleColour(grid, 0), Palette::Descending);
    QCOMPARE(titleColour(grid, 1), QColor(Qt::black));
    clickTitle(grid, 2);
    QCOMPARE(gate.cdsBookings.IndexName(), QStringLiteral("iMember Number"));
    QCOMPARE(titleColour(grid, 2), Palette::Ascending);
    QCOMPARE(titleColour(grid, 0), QColor(Qt::black));
    clickTitle(grid, 0);
    QCOMPARE(names(grid), (QStringList{"Ann Smith", "Bob Osmium", "Cy Ng"}));

    // Clicking a row makes its booking the current record.
    const QRect second = grid->visualRect(grid->model()->index(1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(gate.cdsBookings.FieldByName(QStringLiteral("Mundane Name")).AsString(), QStringLiteral("Bob Osmium"));

    QLineEdit *filter = w.findChild<QLineEdit *>(QStringLiteral("Filter"));
    QTest::keyClicks(filter, QStringLiteral("smi"));
    QCOMPARE(names(grid), (QStringList{"Ann Smith", "Bob Osmium"}));
    QVERIFY(w.windowTitle().endsWith(QStringLiteral("   (2 bookings)")));
    // The hide box starts afresh: the filter is cleared and the signed-in Ann is hidden.
    w.findChild<QCheckBox *>(QStringLiteral("cbHideSignIns"))->setChecked(true);
    QCOMPARE(filter->text(), QString());
    QCOMPARE(names(grid), (QStringList{"Bob Osmium", "Cy Ng"}));
    QTest::keyClicks(filter, QStringLiteral("zz"));
    QCOMPARE(grid->model()->rowCount(), 0);
    QVERIFY(w.windowTitle().endsWith(QStringLiteral(" - Midwinter")));
    filter->clear();
    QCOMPARE(names(grid), (QStringList{"Bob Osmium", "Cy Ng"}));

    // The widths go back into the settings file at exit.
    grid->horizontalHeader()->resizeSection(3, 99);
    const QString iniName = w.SettingsFileName();
    f.close();
    const IniFile ini = IniFile::load(iniName);
    QCOMPARE(ini.readInteger(QStringLiteral("BookingColumns"), QStringLiteral("Col0"), 0), 120);
    QCOMPARE(ini.readInteger(QStringLiteral("BookingColumns"), QStringLiteral("Col3"), 0), 99);
    QVERIFY(!gate.cdsGate.Active()); // closed with the window
}

void TestBookingsGrid::browseImportsTheChosenFile()
{
    WindowFakes fakes;
    TdmGate gate(fakes.prompter, fakes.shell); // outlives the window
    WindowFixture f(fakes);
    f.write(QStringLiteral("Tollward.INI"), settings);
    f.write(QStringLiteral("bookings.csv"), bookings);
    f.write(QStringLiteral("later.csv"), "Booking ID,First Name,Last Name,Society Name,Member No,Ticket,Age,E-mail\r\n"
                                         "B9,Di,Ray,,,Day,Adult,di@example.org\r\n");
    f.clock.time = QDateTime::currentDateTime().addDays(1); // the files are not from the future
    TfmTollwardMain &w = f.create();
    w.SetGateModule(&gate);
    w.show();
    QVERIFY(QTest::qWaitFor([&] { return w.Started(); }, 5000));

    // What the two booking-file controls on the Setup page tell the steward.
    QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("btnBrowse"))->toolTip(),
             QStringLiteral("Edit Tollward CSV records manually in notepad - maximum care required!\r\nBut a backup IS "
                            "made beforehand - see Backups folder."));
    QCOMPARE(w.findChild<QCheckBox *>(QStringLiteral("cbSaveTransformedSpreadsheet"))->toolTip(),
             QStringLiteral("Save and view copies of the booking spreadsheet as it stands after the\r\n[Transform] and "
                            "[IncludeRows] sections of the INI file have been applied\r\n(if any)"));

    f.fileDialogs.answers = {f.programFolder() + QStringLiteral("later.csv")};
    const QString before = QDir::currentPath();
    w.findChild<QPushButton *>(QStringLiteral("btnBrowse"))->click();
    QCOMPARE(f.fileDialogs.folders, QStringList{w.DataFolder()});
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("edRawBookingsInfo"))->text(), QStringLiteral("later.csv"));
    QCOMPARE(names(w.findChild<QTableView *>(QStringLiteral("grBook"))), QStringList{"Di Ray"});
    QCOMPARE(w.BookingLinesRead().size(), 2);
    QVERIFY(w.windowTitle().endsWith(QStringLiteral("   (1 bookings)")));
    QCOMPARE(QDir::currentPath(), before);

    // Cancelling the dialog changes nothing.
    w.findChild<QPushButton *>(QStringLiteral("btnBrowse"))->click();
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("edRawBookingsInfo"))->text(), QStringLiteral("later.csv"));
    QCOMPARE(f.prompter.texts(FakePrompter::Warning) + f.prompter.texts(FakePrompter::Error), QStringList{});
}

QTEST_MAIN(TestBookingsGrid)
#include "tst_bookingsgrid.moc"
