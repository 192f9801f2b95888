// The registry grid and the fetch in the window: FETCH at start-up, the TEST switch,
// the filter box narrowing grReg, the Fetch button's blinking, a New Zealand failure,
// the registry file written at close only after a fetch that brought records, the
// fetch's status line with its Cancel (and nothing else) reaching the window, the grid
// keeping its rows during a fetch, the filter cleared for both grids, and unexpected
// errors shown once.
#include "RegistryWindow.h"
#include "gate/dmTollward.h"
#include "platform/Http.h"
#include "registry/dmMRVAReg.h"
#include "registry/dmMRVNZREG.h"
#include "table/TClientDataSet.h"
#include "util/mrvnzUtils.h"
#include "widgets/DesignedSize.h"
#include "widgets/Guarded.h"
#include "widgets/Palette.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <utility>

using registrylines::au;
using registrylines::nz;

class TestRegistryGrid : public QObject {
    Q_OBJECT

private slots:
    void startUp_data();
    void startUp();
    void filterNarrowsTheGrid();
    void fetchButtonStopsTheBlinking();
    void newZealandFailureIsShownAndNothingIsWritten();
    void closeDuringAFetchWaitsForItsEnd();
    void fetchShowsItsStatusAndKeepsTheGridRows();
    void cancelEndsTheFetchAndNothingElseGetsThrough_data();
    void cancelEndsTheFetchAndNothingElseGetsThrough();
    void fetchClearsTheFilterOfBothGrids();
    void unexpectedErrorIsShownOnce_data();
    void unexpectedErrorIsShownOnce();
    void startUpSortsByLastName();
    void aUserWhoActsAtOnceFindsTheRegistryFile_data();
    void aUserWhoActsAtOnceFindsTheRegistryFile();
    void aBookingErrorAtStartUpLeavesTheRegistryFileOpen();
    void titleClicksToggleTheOrder_data();
    void titleClicksToggleTheOrder();
    void expiryAndMinorShowInEveryRow_data();
    void expiryAndMinorShowInEveryRow();
    void currentRowShowsTheSignIn_data();
    void currentRowShowsTheSignIn();
    void doubleClickCopiesTheContactWithRegcopy_data();
    void doubleClickCopiesTheContactWithRegcopy();
};

void TestRegistryGrid::startUp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("dataSet");

    QTest::newRow("without FETCH the registry starts empty and is not written") << QStringList{} << 0 << QString();
    QTest::newRow("FETCH fills the grid at start-up and the file at close") << QStringList{"FETCH"} << 5 << "master";
    QTest::newRow("TEST asks for the test data sets") << QStringList{"FETCH", "TEST"} << 5 << "masterTEST";
    QTest::newRow("a switch matches anywhere in an argument, in any case")
        << QStringList{"prefetch", "--Test"} << 5 << "masterTEST";
    QTest::newRow("TEST.INI names the settings file and switches TEST on")
        << QStringList{"FETCH", "TEST.INI"} << 5 << "masterTEST";
}

void TestRegistryGrid::startUp()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, rows);
    QFETCH(QString, dataSet);
    RegistryWindow w;
    if (arguments.contains(QStringLiteral("TEST.INI"))) {
        QVERIFY(QFile::rename(w.f.defaultSettingsFile(), w.f.programFolder() + QStringLiteral("TEST.INI")));
    }
    QVERIFY(w.start(arguments));
    QTableView *grid = w.grid();
    QCOMPARE(w.rows(), rows);
    QCOMPARE(grid->model()->columnCount(), 9);
    QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Mem #"));
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid->columnWidth(0), 133); // from the settings file
    QCOMPARE(grid->columnWidth(1), DesignedSize(71, w.f.window->font()));
    QCOMPARE(grid->isColumnHidden(5), !control<QCheckBox>(*w.f.window, "cbAustralia")->isChecked());
    QCOMPARE(w.f.prompter.texts(FakePrompter::Information),
             QStringList{QStringLiteral("The data file ") + w.registryFile()
                         + QStringLiteral(" does not exist.\r\nCreating and using an empty copy.")});
    const bool fetched = rows > 0;
    QCOMPARE(control<QTimer>(*w.f.window, "FetchBlinkTimer")->isActive(), !fetched);
    if (fetched) {
        QCOMPARE(control<QLabel>(*w.f.window, "Status")->text(), QStringLiteral("Fetched 5 records (done!)"));
        QCOMPARE(w.caption(), QColor(Qt::black));
        QCOMPARE(w.http.requests.size(), 2);
        QCOMPARE(w.http.requests[0].url,
                 QStringLiteral("https://au.test/export/LastRegistrations.php?nTrans=") + dataSet);
        QCOMPARE(w.http.requests[1].url,
                 QStringLiteral("https://nz.test/export/LastRegistrations.php?nTrans=") + dataSet);
        QCOMPARE(w.http.requests[0].userName, QStringLiteral("gate"));
        // The minor shows in the Minor column; New Zealand members carry the marker.
        QStringList minors;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, 5).data().toString() == QLatin1String("True"))
                minors << grid->model()->index(row, 3).data().toString();
        QCOMPARE(minors, QStringList{"101"});
    }
    const QString file = w.registryFile();
    w.close();
    QCOMPARE(QFile::exists(file), fetched);
    if (fetched) {
        TClientDataSet saved;
        FakePrompter prompter;
        LoadTableFile(saved, file, prompter);
        QCOMPARE(saved.RecordCount(), 5);
    }
}

void TestRegistryGrid::filterNarrowsTheGrid()
{
    RegistryWindow w;
    QVERIFY(w.start({"FETCH"}));
    QCOMPARE(w.rows(), 5);
    QTest::keyClicks(control<QLineEdit>(*w.f.window, "Filter"), "smi");
    QCOMPARE(w.rows(), 2);
    QStringList names{w.grid()->model()->index(0, 0).data().toString(),
                      w.grid()->model()->index(1, 0).data().toString()};
    names.sort();
    QCOMPARE(names, (QStringList{"SMITHERS", "Smith"}));
    QTest::keyClicks(control<QLineEdit>(*w.f.window, "Filter"), "x");
    QCOMPARE(w.rows(), 0);
    control<QLineEdit>(*w.f.window, "Filter")->clear();
    QCOMPARE(w.rows(), 5);
    w.close();
}

void TestRegistryGrid::fetchButtonStopsTheBlinking()
{
    RegistryWindow w;
    QVERIFY(w.start({}));
    QVERIFY(control<QTimer>(*w.f.window, "FetchBlinkTimer")->isActive());
    QCOMPARE(control<QTimer>(*w.f.window, "FetchBlinkTimer")->interval(), 800);
    QVERIFY(QTest::qWaitFor([&w] { return w.caption() == QColor(Qt::white); }, 2500));
    control<QPushButton>(*w.f.window, "btnFetch")->click();
    QVERIFY(!control<QTimer>(*w.f.window, "FetchBlinkTimer")->isActive());
    QCOMPARE(w.caption(), QColor(Qt::black));
    QCOMPARE(w.rows(), 5);
    QTest::qWait(1000);
    QCOMPARE(w.caption(), QColor(Qt::black));
    // The fetch brought records: the registry is written at close.
    const QString file = w.registryFile();
    w.close();
    QVERIFY(QFile::exists(file));
}

void TestRegistryGrid::newZealandFailureIsShownAndNothingIsWritten()
{
    RegistryWindow w;
    w.http.failNz = true;
    QVERIFY(w.start({}));
    w.f.prompter.clear();
    control<QPushButton>(*w.f.window, "btnFetch")->click();
    const QStringList errors = w.f.prompter.texts(FakePrompter::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("Error 7 (7/Failed to connect) when trying to open URL: nz.test/")),
             qPrintable(errors[0]));
    QCOMPARE(w.rows(), 3); // the Australian part stays
    QVERIFY(control<QLabel>(*w.f.window, "Status")->text().endsWith(QStringLiteral("......")));
    const QString file = w.registryFile();
    w.close();
    QVERIFY(!QFile::exists(file));
}

void TestRegistryGrid::closeDuringAFetchWaitsForItsEnd()
{
    RegistryWindow w;
    QVERIFY(w.start({}));
    // A close request (the window manager, SIGTERM) reaching the window while the
    // Australian download runs.
    bool visibleDuringFetch = false;
    bool closed = false;
    w.http.duringGet = [&w, &visibleDuringFetch, &closed]() {
        if (std::exchange(closed, true))
            return;
        w.f.window->close();
        visibleDuringFetch = w.f.window->isVisible();
    };
    control<QPushButton>(*w.f.window, "btnFetch")->click();
    QVERIFY(visibleDuringFetch);
    QVERIFY(QTest::qWaitFor([&w] { return !w.f.window->isVisible(); }, 2000));
    const QString file = w.registryFile();
    w.f.window.reset();
    // Written once, after the fetch: every member of it is there.
    TClientDataSet saved;
    FakePrompter prompter;
    LoadTableFile(saved, file, prompter);
    QCOMPARE(saved.RecordCount(), 5);
}

void TestRegistryGrid::fetchShowsItsStatusAndKeepsTheGridRows()
{
    RegistryWindow w;
    QVERIFY(w.start({"FETCH"}));
    QTableView *grid = w.grid();
    grid->viewport()->repaint();
    // The rows the grid shows, as it paints them.
    const auto shown = [grid]() {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->viewport()->rect().intersects(grid->visualRect(grid->model()->index(row, 0))))
                texts << grid->model()->index(row, 0).data().toString();
        return texts;
    };
    const QStringList before = shown();
    QVERIFY(before.size() >= 3);
    QVERIFY(!before.contains(QString()));
    QVERIFY(!control<QStatusBar>(*w.f.window, "sbFetch")->isVisible());

    // During the Australian download the registry keeps its members until the answer is in
    // and looks like a member list; the window repaints.
    bool seen = false;
    w.http.duringGet = [&]() {
        if (seen)
            return;
        seen = true;
        QCOMPARE(w.registry.cdsMembers.RecordCount(), 5);
        grid->viewport()->repaint();
        QCOMPARE(shown(), before);
        const QModelIndexList selected = grid->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected[0].data().toString(), before[selected[0].row()]);
        // The Sign-in page shows that a fetch runs, and the way to stop it.
        QVERIFY(control<QWidget>(*w.f.window, "SignIn")->isVisible());
        QVERIFY(control<QStatusBar>(*w.f.window, "sbFetch")->isVisible());
        QCOMPARE(control<QLabel>(*w.f.window, "stFetchStatus")->text(),
                 QStringLiteral("Updating from registry (time for a cuppa?)..."));
        QVERIFY(control<QPushButton>(*w.f.window, "btnFetchCancel")->isVisible());
        QVERIFY(control<QPushButton>(*w.f.window, "btnFetchCancel")->isEnabled());
    };
    control<QPushButton>(*w.f.window, "btnFetch")->click();
    QVERIFY(seen);
    QVERIFY(!control<QStatusBar>(*w.f.window, "sbFetch")->isVisible());
    QCOMPARE(w.rows(), 5);
    w.close();
}

void TestRegistryGrid::cancelEndsTheFetchAndNothingElseGetsThrough_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Esc") << true;
    QTest::newRow("the Cancel button") << false;
}

void TestRegistryGrid::cancelEndsTheFetchAndNothingElseGetsThrough()
{
    QFETCH(bool, byKey);
    RegistryWindow w;
    QVERIFY(w.start({"FETCH"}));
    TfmTollwardMain &window = *w.f.window;
    QCOMPARE(w.rows(), 5);
    w.f.prompter.clear();
    w.http.requests.clear();
    w.http.auBody = au({{1, "901"}, {2, "Newcomer"}}); // what the cancelled fetch would have brought
    bool tried = false;
    w.http.duringGet = [&]() {
        if (std::exchange(tried, true))
            return;
        // Keys and clicks meant for other work go nowhere while the fetch runs.
        QTest::keyClicks(control<QLineEdit>(window, "Filter"), "x");
        QTest::mouseClick(control<QCheckBox>(window, "cbHideSignIns"), Qt::LeftButton);
        QTest::keyClick(control<QLineEdit>(window, "Filter"), Qt::Key_F1);
        if (byKey)
            QTest::keyClick(control<QLineEdit>(window, "Filter"), Qt::Key_Escape);
        else
            QTest::mouseClick(control<QPushButton>(window, "btnFetchCancel"), Qt::LeftButton);
    };
    control<QPushButton>(window, "btnFetch")->click();
    QCOMPARE(control<QLineEdit>(window, "Filter")->text(), QString());
    QVERIFY(!control<QCheckBox>(window, "cbHideSignIns")->isChecked());
    QVERIFY(w.f.shell.opened.isEmpty());
    // The fetch ended at the Australian download, said so once and kept the registry.
    QCOMPARE(w.http.requests.size(), 1);
    const QString cancelled = QStringLiteral("The registry fetch was cancelled: the registry is as it was before.");
    QCOMPARE(w.f.prompter.texts(FakePrompter::Information), QStringList{cancelled});
    QCOMPARE(w.f.prompter.count(), 1);
    QCOMPARE(w.rows(), 5);
    QVERIFY(!w.column(w.grid(), 3).contains(QStringLiteral("901")));
    QVERIFY(!control<QStatusBar>(window, "sbFetch")->isVisible());
    // Input reaches the window again.
    QTest::keyClicks(control<QLineEdit>(window, "Filter"), "smi");
    QCOMPARE(w.rows(), 2);
    // The registry the first fetch brought is written at close, without the cancelled one's.
    const QString file = w.registryFile();
    w.close();
    TClientDataSet saved;
    FakePrompter prompter;
    LoadTableFile(saved, file, prompter);
    QCOMPARE(saved.RecordCount(), 5);
}

void TestRegistryGrid::fetchClearsTheFilterOfBothGrids()
{
    RegistryWindow w(true);
    QVERIFY(w.start({"FETCH"}));
    TfmTollwardMain &window = *w.f.window;
    QTableView *bookingGrid = control<QTableView>(window, "grBook");
    QCOMPARE(w.rows(), 5);
    QCOMPARE(bookingGrid->model()->rowCount(), 3);
    QTest::keyClicks(control<QLineEdit>(window, "Filter"), "jon");
    QCOMPARE(w.column(w.grid(), 0), QStringList{"Jones"});
    QCOMPARE(w.column(bookingGrid, 0), QStringList{"Cy Jones"});

    control<QPushButton>(window, "btnFetch")->click();
    QCOMPARE(control<QLineEdit>(window, "Filter")->text(), QString());
    QCOMPARE(w.rows(), 5);
    QCOMPARE(bookingGrid->model()->rowCount(), 3);
    QCOMPARE(w.registry.RegistryFilter(), QString());
    w.close();
}

void TestRegistryGrid::unexpectedErrorIsShownOnce_data()
{
    QTest::addColumn<bool>("atStartUp");
    QTest::addColumn<QString>("cause");
    QTest::newRow("a fetch from the Fetch button") << false << "the disk is on fire";
    QTest::newRow("the fetch of the FETCH switch at start-up") << true << "Not enough memory (std::bad_alloc)";
}

void TestRegistryGrid::unexpectedErrorIsShownOnce()
{
    QFETCH(bool, atStartUp);
    QFETCH(QString, cause);
    RegistryWindow w;
    w.http.thrown = atStartUp ? std::make_exception_ptr(std::bad_alloc())
                              : std::make_exception_ptr(std::runtime_error("the disk is on fire"));
    QVERIFY(w.start(atStartUp ? QStringList{"FETCH"} : QStringList{}));
    if (!atStartUp) {
        w.f.prompter.clear();
        control<QPushButton>(*w.f.window, "btnFetch")->click();
    }
    const QStringList errors = w.f.prompter.texts(FakePrompter::Error);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0], QStringLiteral("Tollward stopped this operation after an unexpected error:\r\n") + cause
                            + QStringLiteral("\r\n\r\nPlease tell tollward-support@example.org what you were doing "
                                             "when it happened."));
    QVERIFY(!control<QStatusBar>(*w.f.window, "sbFetch")->isVisible());
    // The window goes on: the next fetch runs.
    w.http.thrown = nullptr;
    control<QPushButton>(*w.f.window, "btnFetch")->click();
    QCOMPARE(w.rows(), 5);
    w.close();
}

namespace {

const QColor green = Palette::Ascending;
const QColor maroon = Palette::Descending;
const QColor red = Palette::ToDo;
const QColor silver = Palette::Silver;
const QColor acceptedGreen = Palette::AcceptedText;
const QColor cursorYellow = Palette::Cursor;

// Australian members with expiries around the fixed clock's day (14/6/2025, 09:05).
QString membersWithExpiries()
{
    return QStringList{au({{1, "101"}, {2, "Smith"}, {3, "Ann"}, {16, "13/6/2025"}, {18, "True"}}),
                       au({{1, "102"}, {2, "SMITHERS"}, {3, "Bob"}, {16, "31/12/2026"}}),
                       au({{1, "103"}, {2, "Jones"}, {3, "Cy"}, {16, "14/6/2025"}})}
        .join(QStringLiteral("\r\n"));
}

} // namespace

void TestRegistryGrid::startUpSortsByLastName()
{
    RegistryWindow w;
    QVERIFY(w.start({"FETCH"}));
    QCOMPARE(w.registry.cdsMembers.IndexName(), QStringLiteral("iLast Name"));
    QCOMPARE(w.column(w.grid(), 0), (QStringList{"Jones", "Smith", "SMITHERS", "Tane", "Wiremu"}));
    QCOMPARE(w.titleColour(0), green);
    for (int column = 1; column < 9; ++column)
        QCOMPARE(w.titleColour(column), QColor(Qt::black));
    // The match orders by last name for itself: the titles still say so after another order.
    w.clickTitle(3);
    QCOMPARE(w.titleColour(0), QColor(Qt::black));
    w.registry.cdsMembers.SetIndexName(QStringLiteral("iLast Name"));
    QCOMPARE(w.titleColour(0), green);
    QCOMPARE(w.titleColour(3), QColor(Qt::black));
    w.close();
}

namespace {

// The registry file that a fetch leaves behind at close, for another window to open at its start.
QByteArray fetchedRegistryFile()
{
    RegistryWindow fetching;
    if (!fetching.start({"FETCH"}))
        return QByteArray();
    fetching.close();
    return ReadFileBytes(fetching.registryFile());
}

} // namespace

void TestRegistryGrid::aUserWhoActsAtOnceFindsTheRegistryFile_data()
{
    QTest::addColumn<QString>("typed");     // into the filter box as soon as the window has started
    QTest::addColumn<QString>("booking");   // then clicked, if any
    QTest::addColumn<QStringList>("shown"); // the registry grid's member numbers; empty: not looked at
    QTest::addColumn<QString>("current");   // the registry's current member after the click
    QTest::newRow("a name typed at once finds its member in the file")
        << "jones" << QString() << QStringList{"103"} << QString();
    QTest::newRow("a member number typed at once finds its member in the file")
        << "102" << QString() << QStringList{"102"} << QString();
    QTest::newRow("a booking clicked at once is matched to its member in the file")
        << "s"
        << "Ann Smith" << QStringList() << "101";
}

void TestRegistryGrid::aUserWhoActsAtOnceFindsTheRegistryFile()
{
    QFETCH(QString, typed);
    QFETCH(QString, booking);
    QFETCH(QStringList, shown);
    QFETCH(QString, current);
    const QByteArray registryFile = fetchedRegistryFile();
    QVERIFY(!registryFile.isEmpty());
    RegistryWindow w(true);
    w.f.write(QStringLiteral("MembersTollward.dat"), registryFile);
    QVERIFY(w.start({}));
    TfmTollwardMain &window = *w.f.window;
    // Nothing waited for the event loop: the first keystroke and click meet the whole registry.
    QTest::keyClicks(control<QLineEdit>(window, "Filter"), typed.toLatin1().constData());
    if (!booking.isEmpty()) {
        QTableView *bookings = control<QTableView>(window, "grBook");
        w.clickCell(bookings, int(w.column(bookings, 0).indexOf(booking)));
        QCOMPARE(w.grid()->model()->index(w.grid()->currentIndex().row(), 3).data().toString(), current);
        QVERIFY(window.SignInStateOnScreen().RegistryMatch);
    }
    QStringList numbers = w.column(w.grid(), 3);
    numbers.sort();
    if (!shown.isEmpty())
        QCOMPARE(numbers, shown);
    QCOMPARE(w.registry.Counts().australian, 3);
    QCOMPARE(w.registry.Counts().newZealand, 2);
    QCOMPARE(w.f.prompter.texts(FakePrompter::Information), QStringList());
    QCOMPARE(w.f.prompter.texts(FakePrompter::Error), QStringList());
    w.close();
}

void TestRegistryGrid::aBookingErrorAtStartUpLeavesTheRegistryFileOpen()
{
    const QByteArray registryFile = fetchedRegistryFile();
    QVERIFY(!registryFile.isEmpty());
    RegistryWindow w(true);
    QByteArray ini = registrySettings;
    ini.replace("edEventName=Midwinter\r\n", "edEventName=Midwinter\r\nedRawBookingsInfo=bookings.csv\r\n");
    w.f.write(QStringLiteral("Tollward.INI"), ini + "[BookingGridFields]\r\nEmail=No Such Column\r\n");
    w.f.write(QStringLiteral("MembersTollward.dat"), registryFile);
    QVERIFY(w.start({}));
    // The booking import's error ends the start-up; the registry, read before it, is open.
    const QStringList errors = w.f.prompter.texts(FakePrompter::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QLatin1String("Unable to find a column named \"No Such Column\"")),
             qPrintable(errors[0]));
    QCOMPARE(w.rows(), 5);
    QCOMPARE(w.registry.Counts().australian, 3);
    QVERIFY(!control<QLabel>(*w.f.window, "lblRegistryInfo")->text().isEmpty());
    QTest::keyClicks(control<QLineEdit>(*w.f.window, "Filter"), "smi");
    QCOMPARE(w.rows(), 2);
    w.close();
}

void TestRegistryGrid::titleClicksToggleTheOrder_data()
{
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("order"); // of the Australian members
    QTest::addColumn<QColor>("title");
    QTest::newRow("one click: ascending") << 1 << "iExpiry Month" << QStringList{"101", "103", "102"} << green;
    QTest::newRow("two clicks: descending")
        << 2 << "iExpiry MonthDescending" << QStringList{"102", "103", "101"} << maroon;
    QTest::newRow("three clicks: ascending again") << 3 << "iExpiry Month" << QStringList{"101", "103", "102"} << green;
}

void TestRegistryGrid::titleClicksToggleTheOrder()
{
    QFETCH(int, clicks);
    QFETCH(QString, index);
    QFETCH(QStringList, order);
    QFETCH(QColor, title);
    RegistryWindow w;
    w.http.auBody = membersWithExpiries();
    QVERIFY(w.start({"FETCH"}));
    constexpr int expiry = 4;
    for (int i = 0; i < clicks; ++i)
        w.clickTitle(expiry);
    QCOMPARE(w.registry.cdsMembers.IndexName(), index);
    QStringList australian;
    for (const QString &number : w.column(w.grid(), 3))
        if (number.startsWith(u'1'))
            australian << number;
    QCOMPARE(australian, order);
    for (int column = 0; column < 9; ++column)
        QCOMPARE(w.titleColour(column), column == expiry ? title : QColor(Qt::black));
    w.close();
}

namespace {

QColor cellColour(QTableView *grid, int row, int column, int role)
{
    return grid->model()->index(row, column).data(role).value<QBrush>().color();
}

} // namespace

void TestRegistryGrid::expiryAndMinorShowInEveryRow_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QTime>("now"); // on 14/6/2025
    QTest::addColumn<bool>("expired");
    QTest::addColumn<bool>("minor");
    QTest::newRow("expired yesterday, a minor") << "101" << QTime(9, 5) << true << true;
    QTest::newRow("expires today, once the day has begun") << "103" << QTime(0, 0, 1) << true << false;
    QTest::newRow("expires today, at midnight") << "103" << QTime(0, 0) << false << false;
    QTest::newRow("expires next year") << "102" << QTime(9, 5) << false << false;
    QTest::newRow("no expiry date") << "501" << QTime(9, 5) << true << false;
}

void TestRegistryGrid::expiryAndMinorShowInEveryRow()
{
    QFETCH(QString, member);
    QFETCH(QTime, now);
    QFETCH(bool, expired);
    QFETCH(bool, minor);
    RegistryWindow w;
    w.http.auBody = membersWithExpiries();
    QVERIFY(w.start({"FETCH"}));
    w.f.clock.time = QDateTime(QDate(2025, 6, 14), now);
    QTableView *grid = w.grid();
    const int row = w.rowOf(member);
    QVERIFY(row >= 0);
    // Whether the row is the current one or not.
    for (const int current : {row, row == 0 ? 1 : 0}) {
        grid->selectRow(current);
        for (const int column : {3, 4}) { // Mem #, Expiry
            QCOMPARE(cellColour(grid, row, column, Qt::ForegroundRole), expired ? red : QColor(Qt::black));
            QCOMPARE(grid->model()->index(row, column).data(Qt::AccessibleDescriptionRole).toString(),
                     expired ? QStringLiteral("expired") : QString());
        }
        QCOMPARE(cellColour(grid, row, 5, Qt::ForegroundRole), minor ? red : QColor(Qt::black));
        QCOMPARE(grid->model()->index(row, 5).data(Qt::ToolTipRole).toString(),
                 minor ? QStringLiteral("minor") : QString());
        // Nobody is being signed in: the other columns keep the grid's colours, but for the
        // cursor's row, whose own pale colour keeps its warnings readable.
        if (current == row) {
            QCOMPARE(cellColour(grid, row, 0, Qt::ForegroundRole), QColor(Qt::black));
            QCOMPARE(cellColour(grid, row, 0, Qt::BackgroundRole), cursorYellow);
        } else {
            QCOMPARE(grid->model()->index(row, 0).data(Qt::ForegroundRole), QVariant());
            QCOMPARE(grid->model()->index(row, 0).data(Qt::BackgroundRole), QVariant());
        }
    }
    w.close();
}

void TestRegistryGrid::currentRowShowsTheSignIn_data()
{
    QTest::addColumn<QString>("booking");  // clicked in the bookings grid
    QTest::addColumn<QString>("member");   // then clicked in the registry grid, if any
    QTest::addColumn<bool>("emptyFilter"); // then the filter box emptied
    QTest::addColumn<QString>("current");  // the registry's current member
    QTest::addColumn<QColor>("text");      // of its Last Name; invalid: the grid's own
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QString>("words");
    const QString accepted = QStringLiteral("accepted for this sign-in");
    QTest::newRow("a booking matched by member number: green on silver")
        << "Ann Smith" << QString() << false << "101" << acceptedGreen << silver << accepted;
    QTest::newRow("a booking without a registry record: red on the cursor's yellow")
        << "Bob Osmium" << QString() << false << "" << red << cursorYellow
        << "not accepted for this sign-in: Enter or Space accepts it";
    QTest::newRow("a clicked registry row is accepted")
        << "Bob Osmium"
        << "102" << false << "102" << acceptedGreen << silver << accepted;
    QTest::newRow("the filter box emptied: the cursor's colours")
        << "Ann Smith" << QString() << true << "" << QColor(Qt::black) << cursorYellow << QString();
}

void TestRegistryGrid::currentRowShowsTheSignIn()
{
    QFETCH(QString, booking);
    QFETCH(QString, member);
    QFETCH(bool, emptyFilter);
    QFETCH(QString, current);
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QFETCH(QString, words);
    RegistryWindow w(true);
    w.http.auBody = membersWithExpiries();
    QVERIFY(w.start({"FETCH"}));
    TfmTollwardMain &window = *w.f.window;
    QTableView *grid = w.grid();
    QTest::keyClicks(control<QLineEdit>(window, "Filter"), "s"); // every booking stays in view
    w.clickCell(control<QTableView>(window, "grBook"),
                int(w.column(control<QTableView>(window, "grBook"), 0).indexOf(booking)));
    if (!member.isEmpty())
        w.clickCell(grid, w.rowOf(member));
    if (emptyFilter)
        control<QLineEdit>(window, "Filter")->clear();
    const int row = grid->currentIndex().row();
    if (!current.isEmpty())
        QCOMPARE(grid->model()->index(row, 3).data().toString(), current);
    QCOMPARE(window.SignInStateOnScreen().NoSelection, emptyFilter);
    const QModelIndex lastName = grid->model()->index(row, 0);
    QCOMPARE(lastName.data(Qt::ForegroundRole).value<QBrush>().color(), text.isValid() ? text : QColor(Qt::black));
    QCOMPARE(lastName.data(Qt::BackgroundRole).isValid(), background.isValid());
    if (background.isValid()) {
        QCOMPARE(cellColour(grid, row, 0, Qt::BackgroundRole), background);
        // The whole row is silver; an expired member's Mem # stays red on it.
        QCOMPARE(cellColour(grid, row, 3, Qt::BackgroundRole), background);
        if (current == QLatin1String("101"))
            QCOMPARE(cellColour(grid, row, 3, Qt::ForegroundRole), red);
        // As painted: the row's colours, not the selection's.
        const QRect cell = grid->visualRect(lastName);
        const QImage image = grid->viewport()->grab().toImage();
        QCOMPARE(QColor(image.pixel(cell.right() - 2, cell.center().y())), background);
    }
    QCOMPARE(lastName.data(Qt::AccessibleDescriptionRole).toString(), words);
    w.close();
}

void TestRegistryGrid::doubleClickCopiesTheContactWithRegcopy_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("copied");
    QTest::newRow("without REGCOPY nothing happens") << QStringList{"FETCH"} << QString();
    // No mobile number: two spaces between the society name and the e-mail.
    QTest::newRow("with REGCOPY the contact, each field followed by a space")
        << QStringList{"FETCH", "REGCOPY"} << "Ann Smith Lady Ann  ann@example.org 1 High St Suburbia 2000";
    QTest::newRow("REGCOPY matches anywhere in an argument, in any case")
        << QStringList{"FETCH", "--regcopy"} << "Ann Smith Lady Ann  ann@example.org 1 High St Suburbia 2000";
}

void TestRegistryGrid::doubleClickCopiesTheContactWithRegcopy()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, copied);
    RegistryWindow w;
    w.http.auBody = au({{1, "101"},
                        {2, "Smith"},
                        {3, "Ann"},
                        {4, "Lady Ann"},
                        {5, "1 High St"},
                        {6, "Flat 2"},
                        {7, "Suburbia"},
                        {9, "2000"},
                        {11, "02 9999 0000"},
                        {13, "ann@example.org"}});
    QVERIFY(w.start(arguments));
    w.f.clipboard.text = QStringLiteral("before");
    QTableView *grid = w.grid();
    // A double click, as the window system delivers it: a click, then the second press.
    const QPoint at = grid->visualRect(grid->model()->index(w.rowOf(QStringLiteral("101")), 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(w.f.clipboard.text, copied.isEmpty() ? QStringLiteral("before") : copied);
    QCOMPARE(w.f.clipboard.beeps, copied.isEmpty() ? 0 : 1);
    w.close();
}

QTEST_MAIN(TestRegistryGrid)
#include "tst_registrygrid.moc"
