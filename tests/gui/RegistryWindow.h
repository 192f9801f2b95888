#pragma once
// A main window over the registry modules and a fake download: the registry grid's tests
// start it with FETCH (or without) and read the grid as the user sees it.
#include "ModulesWindow.h"
#include "RegistryLines.h"
#include "platform/Http.h"

#include <QBrush>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <exception>
#include <functional>

// Answers by host: the Australian and New Zealand data sets, or a failure.
class FakeHttp : public Http {
public:
    HttpResponse get(const HttpRequest &request, const HttpWaiting &whileWaiting) override
    {
        requests.append(request);
        const bool australian = request.url.startsWith(QLatin1String("https://au.test/"));
        const QByteArray body = (australian ? auBody : nzBody).toUtf8();
        // Nothing yet, then the whole body, with its length when the server announces one.
        HttpProgress progress;
        progress.total = announceLength ? body.size() : -1;
        if (whileWaiting)
            whileWaiting(progress);
        if (duringGet)
            duringGet();
        HttpResponse response;
        progress.received = body.size();
        progress.body = body;
        if (whileWaiting && !whileWaiting(progress)) {
            response.failure = HttpFailure::Cancelled;
            return response;
        }
        if (thrown)
            std::rethrow_exception(thrown);
        if (!australian && failNz) {
            response.errorCode = 7;
            response.errorText = QStringLiteral("Failed to connect");
            return response;
        }
        response.ok = true;
        response.status = 200;
        response.body = body;
        return response;
    }
    QList<HttpRequest> requests;
    QString auBody = QStringList{registrylines::au({{1, "101"}, {2, "Smith"}, {3, "Ann"}, {18, "True"}}),
                                 registrylines::au({{1, "102"}, {2, "SMITHERS"}, {3, "Bob"}}),
                                 registrylines::au({{1, "103"}, {2, "Jones"}, {3, "Cy"}})}
                         .join(QStringLiteral("\r\n"));
    QString nzBody =
        QStringList{registrylines::nz({{1, "501"}, {2, "Tane"}}), registrylines::nz({{1, "502"}, {2, "Wiremu"}})}.join(
            QStringLiteral("\r\n"));
    bool failNz = false;
    bool announceLength = true;
    std::function<void()> duringGet;
    std::exception_ptr thrown; // what a download throws, as running out of memory would
};

inline const QByteArray registrySettings = "[TfmTollwardMain]\r\n"
                                           "edEventName=Midwinter\r\n"
                                           "[MiscSettings]\r\n"
                                           "RegistryHostAU=au.test\r\n"
                                           "RegistryHostNZ=nz.test\r\n"
                                           "FetchUser=gate\r\n"
                                           "[RegistryColumns]\r\n"
                                           "Col0=133\r\n";

// Bookings for the filter case: the grid shows the booking columns named here.
inline const QByteArray registryBookingSettings = "edRawBookingsInfo=bookings.csv\r\n" + kBookingGridFields;
inline const QByteArray registryBookings =
    "Booking ID,First Name,Last Name,Society Name,Member No,Ticket,Age,E-mail\r\n"
    "B1,Ann,Smith,Lady Ann,101,Adult weekend,Adult,ann@example.org\r\n"
    "B2,Bob,Osmium,Bob the Bold,77,Day,Adult,bob@example.org\r\n"
    "B3,Cy,Jones,,103,Child weekend,Child,cy@example.org\r\n";

struct RegistryWindow : ModulesWindow<FakeHttp> {
    bool withBookings = false;

    explicit RegistryWindow(bool bookingsToo = false) : withBookings(bookingsToo)
    {
        QByteArray ini = registrySettings;
        if (withBookings) {
            ini.replace("edEventName=Midwinter\r\n", "edEventName=Midwinter\r\n" + registryBookingSettings);
            f.write(QStringLiteral("bookings.csv"), registryBookings);
            f.clock.time = QDateTime::currentDateTime().addDays(1); // the files are not from the future
        }
        f.write(QStringLiteral("Tollward.INI"), ini);
    }
    bool start(const QStringList &arguments) { return startModules(withBookings, arguments); }
    QStringList column(QTableView *view, int column)
    {
        QStringList texts;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            texts << view->model()->index(row, column).data().toString();
        return texts;
    }
    QTableView *grid() { return f.window->findChild<QTableView *>(QStringLiteral("grReg")); }
    // The grid's row of a member number, -1 when it does not show it.
    int rowOf(const QString &memberNumber) { return int(column(grid(), 3).indexOf(memberNumber)); }
    QColor titleColour(int column)
    {
        return grid()->model()->headerData(column, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color();
    }
    // A real click on a column title, or on a cell.
    void clickTitle(int column)
    {
        QHeaderView *header = grid()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    void clickCell(QTableView *view, int row, int column = 0)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, column)).center());
    }
    int rows() { return grid()->model()->rowCount(); }
    QString registryFile() { return f.programFolder() + QStringLiteral("MembersTollward.dat"); }
    QColor caption() { return control<QPushButton>(*f.window, "btnFetch")->palette().color(QPalette::ButtonText); }
    // As main ends: the window closes (the registry written there) and ends.
    void close() { f.close(); }
};
