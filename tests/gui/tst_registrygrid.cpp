// The registry grid and the fetch in the window: FETCH at start-up, the TEST switch,
// the filter box narrowing grReg, the Fetch button's blinking, a New Zealand failure,
// the registry file written at close only after a fetch that brought records, the
// fetch's status line with its Cancel (and nothing else) reaching the window, the grid
// keeping its rows during a fetch, the filter cleared for both grids, and unexpected
// errors shown once.
#include "RegistryLines.h"
#include "WindowFixture.h"
#include "app/DesignedSize.h"
#include "app/Guarded.h"
#include "gate/dmTollward.h"
#include "platform/Http.h"
#include "registry/dmMRVAReg.h"
#include "registry/dmMRVNZREG.h"
#include "table/TClientDataSet.h"
#include "util/mrvnzUtils.h"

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

namespace {

// Answers by host: the Australian and New Zealand data sets, or a failure.
class FakeHttp : public Http {
public:
    HttpResponse get(const HttpRequest &request, const std::function<bool()> &whileWaiting) override
    {
        requests.append(request);
        if (whileWaiting)
            whileWaiting();
        if (duringGet)
            duringGet();
        HttpResponse response;
        if (whileWaiting && !whileWaiting()) {
            response.failure = HttpFailure::Cancelled;
            return response;
        }
        if (thrown)
            std::rethrow_exception(thrown);
        const bool australian = request.url.startsWith(QLatin1String("https://au.test/"));
        if (!australian && failNz) {
            response.errorCode = 7;
            response.errorText = QStringLiteral("Failed to connect");
            return response;
        }
        response.ok = true;
        response.status = 200;
        response.body = (australian ? auBody : nzBody).toUtf8();
        return response;
    }
    QList<HttpRequest> requests;
    QString auBody = QStringList{au({{1, "101"}, {2, "Smith"}, {3, "Ann"}, {18, "True"}}),
                                 au({{1, "102"}, {2, "SMITHERS"}, {3, "Bob"}}),
                                 au({{1, "103"}, {2, "Jones"}, {3, "Cy"}})}
                         .join(QStringLiteral("\r\n"));
    QString nzBody = QStringList{nz({{1, "501"}, {2, "Tane"}}), nz({{1, "502"}, {2, "Wiremu"}})}.join(
        QStringLiteral("\r\n"));
    bool failNz = false;
    std::function<void()> duringGet;
    std::exception_ptr thrown; // what a download throws, as running out of memory would
};

const QByteArray settings = "[TfmTollwardMain]\r\n"
                            "edEventName=Midwinter\r\n"
                            "[MiscSettings]\r\n"
                            "RegistryHostAU=au.test\r\n"
                            "RegistryHostNZ=nz.test\r\n"
                            "FetchUser=gate\r\n"
                            "[RegistryColumns]\r\n"
                            "Col0=133\r\n";

// Bookings for the filter case: the grid shows the booking columns named here.
const QByteArray bookingSettings = "edRawBookingsInfo=bookings.csv\r\n"
                                   "[BookingGridFields]\r\n"
                                   "Mundane Name=First Name[+]Last Name\r\n"
                                   "MRV Name=Society Name\r\n"
                                   "Member Number=Member No\r\n"
                                   "Booking Type=Ticket\r\n"
                                   "Age Category=Age\r\n"
                                   "Email=E-mail\r\n"
                                   "Booking ID=Booking ID\r\n";
const QByteArray bookings = "Booking ID,First Name,Last Name,Society Name,Member No,Ticket,Age,E-mail\r\n"
                            "B1,Ann,Smith,Lady Ann,101,Adult weekend,Adult,ann@example.org\r\n"
                            "B2,Bob,Osmium,Bob the Bold,77,Day,Adult,bob@example.org\r\n"
                            "B3,Cy,Jones,,103,Child weekend,Child,cy@example.org\r\n";

struct RegistryWindow {
    WindowFixture f;
    FakeHttp http;
    TdmMRVNZ nzRegistry{f.prompter, f.clock, http};
    TdmGate gate{f.prompter, f.shell};
    TdmMRVA registry{f.prompter, f.clock, http};
    bool withBookings = false;

    explicit RegistryWindow(bool bookingsToo = false) : withBookings(bookingsToo)
    {
        QByteArray ini = settings;
        if (withBookings) {
            ini.replace("edEventName=Midwinter\r\n", "edEventName=Midwinter\r\n" + bookingSettings);
            f.write(QStringLiteral("bookings.csv"), bookings);
            f.clock.time = QDateTime::currentDateTime().addDays(1); // the files are not from the future
        }
        f.write(QStringLiteral("Tollward.INI"), ini);
    }
    ~RegistryWindow()
    {
        if (f.window) {
            f.window->SetRegistryModules(nullptr, nullptr);
            f.window->SetGateModule(nullptr);
        }
    }
    bool start(const QStringList &arguments)
    {
        f.create(arguments);
        f.window->SetRegistryModules(&nzRegistry, &registry);
        if (withBookings)
            f.window->SetGateModule(&gate);
        f.window->show();
        return QTest::qWaitFor([this] { return f.window->Started(); }, 5000);
    }
    QStringList column(QTableView *view, int column)
    {
        QStringList texts;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            texts << view->model()->index(row, column).data().toString();
        return texts;
    }
    QTableView *grid() { return f.window->findChild<QTableView *>(QStringLiteral("grReg")); }
    int rows() { return grid()->model()->rowCount(); }
    QString registryFile() { return f.programFolder() + QStringLiteral("MembersTollward.dat"); }
    QColor caption() { return f.window->btnFetch->palette().color(QPalette::ButtonText); }
    // As main ends: the window closes (the registry written there), then the grid lets go.
    void close()
    {
        f.window->close();
        f.window->SetRegistryModules(nullptr, nullptr);
        f.window.reset();
    }
};

} // namespace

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
};

void TestRegistryGrid::startUp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("dataSet");

    QTest::newRow("without FETCH the registry starts empty and is not written") << QStringList{} << 0 << QString();
    QTest::newRow("FETCH fills the grid at start-up and the file at close") << QStringList{"FETCH"} << 5 << "master";
    QTest::newRow("TEST asks for the test data sets") << QStringList{"FETCH", "TEST"} << 5 << "masterTEST";
}

void TestRegistryGrid::startUp()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, rows);
    QFETCH(QString, dataSet);
    RegistryWindow w;
    QVERIFY(w.start(arguments));
    QTableView *grid = w.grid();
    QCOMPARE(w.rows(), rows);
    QCOMPARE(grid->model()->columnCount(), 9);
    QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Mem #"));
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid->columnWidth(0), 133); // from the settings file
    QCOMPARE(grid->columnWidth(1), DesignedSize(71, w.f.window->font()));
    QCOMPARE(grid->isColumnHidden(5), !w.f.window->cbAustralia->isChecked());
    QCOMPARE(w.f.prompter.texts(FakePrompter::Information),
             QStringList{QStringLiteral("The data file ") + w.registryFile()
                         + QStringLiteral(" does not exist.\r\nCreating and using an empty copy.")});
    const bool fetched = rows > 0;
    QCOMPARE(w.f.window->FetchedData, fetched);
    QCOMPARE(w.f.window->FetchBlinkTimer->isActive(), !fetched);
    if (fetched) {
        QCOMPARE(w.f.window->Status->text(), QStringLiteral("Fetched 5 records (done!)"));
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
    QTest::keyClicks(w.f.window->Filter, "smi");
    QCOMPARE(w.rows(), 2);
    QStringList names{w.grid()->model()->index(0, 0).data().toString(),
                      w.grid()->model()->index(1, 0).data().toString()};
    names.sort();
    QCOMPARE(names, (QStringList{"SMITHERS", "Smith"}));
    QTest::keyClicks(w.f.window->Filter, "x");
    QCOMPARE(w.rows(), 0);
    w.f.window->Filter->clear();
    QCOMPARE(w.rows(), 5);
    w.close();
}

void TestRegistryGrid::fetchButtonStopsTheBlinking()
{
    RegistryWindow w;
    QVERIFY(w.start({}));
    QVERIFY(w.f.window->FetchBlinkTimer->isActive());
    QCOMPARE(w.f.window->FetchBlinkTimer->interval(), 800);
    QVERIFY(QTest::qWaitFor([&w] { return w.caption() == QColor(Qt::white); }, 2500));
    w.f.window->btnFetch->click();
    QVERIFY(!w.f.window->FetchBlinkTimer->isActive());
    QCOMPARE(w.caption(), QColor(Qt::black));
    QCOMPARE(w.rows(), 5);
    QVERIFY(w.f.window->FetchedData);
    QTest::qWait(1000);
    QCOMPARE(w.caption(), QColor(Qt::black));
    w.close();
}

void TestRegistryGrid::newZealandFailureIsShownAndNothingIsWritten()
{
    RegistryWindow w;
    w.http.failNz = true;
    QVERIFY(w.start({}));
    w.f.prompter.clear();
    w.f.window->btnFetch->click();
    const QStringList errors = w.f.prompter.texts(FakePrompter::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("Error 7 (7/Failed to connect) when trying to open URL: nz.test/")),
             qPrintable(errors[0]));
    QCOMPARE(w.rows(), 3); // the Australian part stays
    QVERIFY(!w.f.window->FetchedData);
    QVERIFY(w.f.window->Status->text().endsWith(QStringLiteral("......")));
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
    w.f.window->btnFetch->click();
    QVERIFY(visibleDuringFetch);
    QVERIFY(QTest::qWaitFor([&w] { return !w.f.window->isVisible(); }, 2000));
    const QString file = w.registryFile();
    w.f.window->SetRegistryModules(nullptr, nullptr);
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
    QVERIFY(!w.f.window->sbFetch->isVisible());

    // During the Australian download the registry table is empty; the window repaints.
    bool seen = false;
    w.http.duringGet = [&]() {
        if (seen)
            return;
        seen = true;
        QVERIFY(w.registry.cdsMembers.IsEmpty());
        grid->viewport()->repaint();
        QCOMPARE(shown(), before);
        const QModelIndexList selected = grid->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected[0].data().toString(), before[selected[0].row()]);
        // The Sign-in page shows that a fetch runs, and the way to stop it.
        QVERIFY(w.f.window->SignIn->isVisible());
        QVERIFY(w.f.window->sbFetch->isVisible());
        QCOMPARE(w.f.window->stFetchStatus->text(),
                 QStringLiteral("Updating from registry (time for a cuppa?)..."));
        QVERIFY(w.f.window->btnFetchCancel->isVisible());
        QVERIFY(w.f.window->btnFetchCancel->isEnabled());
    };
    w.f.window->btnFetch->click();
    QVERIFY(seen);
    QVERIFY(!w.f.window->sbFetch->isVisible());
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
        QTest::keyClicks(window.Filter, "x");
        QTest::mouseClick(window.cbHideSignIns, Qt::LeftButton);
        QTest::keyClick(window.Filter, Qt::Key_F1);
        if (byKey)
            QTest::keyClick(window.Filter, Qt::Key_Escape);
        else
            QTest::mouseClick(window.btnFetchCancel, Qt::LeftButton);
    };
    window.btnFetch->click();
    QCOMPARE(window.Filter->text(), QString());
    QVERIFY(!window.cbHideSignIns->isChecked());
    QVERIFY(w.f.shell.opened.isEmpty());
    // The fetch ended at the Australian download, said so once and kept the registry.
    QCOMPARE(w.http.requests.size(), 1);
    const QString cancelled =
        QStringLiteral("The registry fetch was cancelled: the registry is as it was before.");
    QCOMPARE(w.f.prompter.texts(FakePrompter::Information), QStringList{cancelled});
    QCOMPARE(w.f.prompter.count(), 1);
    QCOMPARE(w.rows(), 5);
    QVERIFY(!w.column(w.grid(), 3).contains(QStringLiteral("901")));
    QVERIFY(window.FetchedData); // as the first fetch left it
    QVERIFY(!window.sbFetch->isVisible());
    // Input reaches the window again.
    QTest::keyClicks(window.Filter, "smi");
    QCOMPARE(w.rows(), 2);
    w.close();
}

void TestRegistryGrid::fetchClearsTheFilterOfBothGrids()
{
    RegistryWindow w(true);
    QVERIFY(w.start({"FETCH"}));
    TfmTollwardMain &window = *w.f.window;
    QTableView *bookingGrid = window.grBook;
    QCOMPARE(w.rows(), 5);
    QCOMPARE(bookingGrid->model()->rowCount(), 3);
    QTest::keyClicks(window.Filter, "jon");
    QCOMPARE(w.column(w.grid(), 0), QStringList{"Jones"});
    QCOMPARE(w.column(bookingGrid, 0), QStringList{"Cy Jones"});

    window.btnFetch->click();
    QCOMPARE(window.Filter->text(), QString());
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
    QTest::newRow("the fetch of the FETCH switch at start-up")
        << true << "Not enough memory (std::bad_alloc)";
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
        w.f.window->btnFetch->click();
    }
    const QStringList errors = w.f.prompter.texts(FakePrompter::Error);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0],
             QStringLiteral("Tollward stopped this operation after an unexpected error:\r\n") + cause
                 + QStringLiteral("\r\n\r\nPlease tell tollward-support@example.org what you were doing "
                                  "when it happened."));
    QVERIFY(!w.f.window->sbFetch->isVisible());
    // The window goes on: the next fetch runs.
    w.http.thrown = nullptr;
    w.f.window->btnFetch->click();
    QCOMPARE(w.rows(), 5);
    w.close();
}

QTEST_MAIN(TestRegistryGrid)
#include "tst_registrygrid.moc"
