// The registry grid and the fetch in the window: FETCH at start-up, the TEST switch,
// the filter box narrowing grReg, the Fetch button's blinking, a New Zealand failure,
// and the registry file written at close only after a fetch that brought records.
#include "RegistryLines.h"
#include "WindowFixture.h"
#include "app/DesignedSize.h"
#include "platform/Http.h"
#include "registry/dmMRVAReg.h"
#include "registry/dmMRVNZREG.h"
#include "table/TClientDataSet.h"
#include "util/mrvnzUtils.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using registrylines::au;
using registrylines::nz;

namespace {

// Answers by host: the Australian and New Zealand data sets, or a failure.
class FakeHttp : public Http {
public:
    HttpResponse get(const HttpRequest &request, const std::function<void()> &whileWaiting) override
    {
        requests.append(request);
        if (whileWaiting)
            whileWaiting();
        if (duringGet)
            duringGet();
        HttpResponse response;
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
};

const QByteArray settings = "[TfmTollwardMain]\r\n"
                            "edEventName=Midwinter\r\n"
                            "[MiscSettings]\r\n"
                            "RegistryHostAU=au.test\r\n"
                            "RegistryHostNZ=nz.test\r\n"
                            "FetchUser=gate\r\n"
                            "[RegistryColumns]\r\n"
                            "Col0=133\r\n";

struct RegistryWindow {
    WindowFixture f;
    FakeHttp http;
    TdmMRVNZ nzRegistry{f.prompter, f.clock, http};
    TdmMRVA registry{f.prompter, f.clock, http};

    RegistryWindow() { f.write(QStringLiteral("Tollward.INI"), settings); }
    ~RegistryWindow()
    {
        if (f.window)
            f.window->SetRegistryModules(nullptr, nullptr);
    }
    bool start(const QStringList &arguments)
    {
        f.create(arguments);
        f.window->SetRegistryModules(&nzRegistry, &registry);
        f.window->show();
        return QTest::qWaitFor([this] { return f.window->Started(); }, 5000);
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
    w.http.duringGet = [&w, &visibleDuringFetch]() {
        w.http.duringGet = nullptr;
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

QTEST_MAIN(TestRegistryGrid)
#include "tst_registrygrid.moc"
