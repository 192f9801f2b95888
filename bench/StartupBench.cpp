// The window's start-up at the sizes of a large event, offscreen: the settings file read,
// the 100,000-member registry file opened, 9,999 gate records loaded, 20,000 bookings
// imported against them, and both grids shown, from the window's creation to its first
// paint. The event's files are written once, before the first run.
#include "BenchApplication.h"
#include "BenchData.h"
#include "GateRecordsData.h"
#include "WindowControl.h"
#include "app/TollwardServices.h"
#include "app/frmTollwardMain.h"
#include "gate/dmTollward.h"
#include "platform/Clock.h"
#include "platform/NullServices.h"
#include "platform/QtClipboard.h"
#include "platform/QtFileDialogs.h"
#include "platform/VersionInfo.h"
#include "registry/RegistryImport.h"
#include "registry/dmMRVAReg.h"
#include "registry/dmMRVNZREG.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kMembers = 100000;
constexpr int kBookings = 20000;
constexpr int kGateRecords = 9999;
constexpr int kColumns = 40;

// Registry download lines as the Australian server writes them, with a header line.
QByteArrayList registryLines()
{
    using benchdata::syllables;
    static const char *const cities[] = {"Sydney", "Melbourne", "Brisbane", "Adelaide", "Perth", "Hobart"};
    static const char *const actions[] = {"Renewal", "NewCard", "ChangeDetails", "Contributing", "Print"};
    benchdata::Random r(11);
    auto date = [&r](int fromYear) {
        return QStringLiteral("%1/%2/%3").arg(1 + r.below(28)).arg(1 + r.below(12)).arg(fromYear + r.below(3));
    };
    QByteArrayList lines{"\"Member Number\",\"Last Name\",\"First Name\",\"MRV Name\""};
    for (int i = 0; i < kMembers; ++i) {
        const QString last = syllables(r, 2 + r.below(2), true);
        const QString first = syllables(r, 1 + r.below(2), true);
        QStringList c;
        c << QString::number(100000 + i) << last << first
          << (r.below(3) == 0 ? syllables(r, 2, true) + QStringLiteral(" of ") + syllables(r, 2, true) : QString())
          << QString::number(1 + r.below(300)) + QStringLiteral(" Long Street") << QString() << syllables(r, 3, true)
          << QLatin1StringView(r.pick(cities)) << QString::number(2000 + r.below(7999)) << QStringLiteral("Teacher")
          << QStringLiteral("(02) 9000 1234") << QStringLiteral("0412 345 678")
          << first.toLower() + u'.' + last.toLower() + QStringLiteral("@example.com.au")
          << QStringLiteral("Barony of Southmoor") << (r.below(2) ? "True" : "False") << date(2024)
          << (r.below(2) ? "True" : "False") << (r.below(10) == 0 ? "True" : "False") << QStringLiteral("Card")
          << date(2023) + QStringLiteral(" 10:15") << QStringLiteral("T%1").arg(i)
          << QStringLiteral("$%1.50").arg(r.below(100)) << date(2023) << QLatin1StringView(r.pick(actions))
          << QStringLiteral("Yes") << (r.below(2) ? "True" : "") << QString() << QString() << date(2024)
          << QStringLiteral("NSW") << QStringLiteral("Standard") << QString() << QString() << QString() << QString();
        lines << (u'"' + c.join(QStringLiteral("\",\"")) + u'"').toUtf8();
    }
    return lines;
}

// The booking export: a header and kBookings rows of kColumns columns; every other booking
// of the first 2 * kGateRecords is signed in.
QStringList bookingCsv()
{
    QStringList header = {"Booking ID", "First Name", "Last Name", "Society Name", "Member No",
                          "Ticket",     "Age",        "E-mail",    "Status",       "Notes"};
    for (int c = int(header.size()); c < kColumns; ++c)
        header << QStringLiteral("Extra %1").arg(c);
    QStringList lines{header.join(u',')};
    for (int i = 0; i < kBookings; ++i) {
        QStringList row = {QStringLiteral("B%1").arg(i),
                           QStringLiteral("First%1").arg(i),
                           QStringLiteral("Last%1").arg(i),
                           QStringLiteral("Lord %1").arg(i),
                           QString::number(100000 + i * 3),
                           i % 3 ? QStringLiteral("Adult weekend (REQUIRED)") : QStringLiteral("\"Child, weekend\""),
                           i % 5 ? QStringLiteral("Adult") : QString(),
                           QStringLiteral("p%1@example.org").arg(i),
                           i % 50 ? QStringLiteral("Confirmed") : QStringLiteral("Cancelled"),
                           QStringLiteral("n/a")};
        for (int c = int(row.size()); c < kColumns; ++c)
            row << QStringLiteral("value %1").arg(c);
        lines << row.join(u',');
    }
    return lines;
}

QString gateLine(int i)
{
    return QStringLiteral("\"05/03/2025 09:15\",\"B%1\",\"First%1 Last%1\",\"Lord %1\",\"p%1@example.org\",\"%2\","
                          "\"Current\",\"\",\"Adult weekend\",\"Adult\",\"25.00\",\"Cash\",\"Card\",\"ABC%3\",\"JB\","
                          "\"Camp 4, north\"")
        .arg(i * 2)
        .arg(100000 + i * 6)
        .arg(i % 1000);
}

const char settingsText[] = "[Transforms]\r\n"
                            "CombineColumns1=Full Name,First Name,Last Name\r\n"
                            "MatchReplace1=$ (REQUIRED),,Ticket\r\n"
                            "MatchReplace2=,Unknown,Age\r\n"
                            "[RowSelections]\r\n"
                            "Keep=Status,Confirmed\r\n"
                            "[BookingGridFields]\r\n"
                            "Mundane Name=Full Name\r\n"
                            "MRV Name=Society Name\r\n"
                            "Member Number=Member No\r\n"
                            "Booking Type=Ticket\r\n"
                            "Age Category=Age\r\n"
                            "Email=E-mail\r\n"
                            "Booking ID=Booking ID\r\n"
                            "[ReminderFields]\r\n"
                            "Notes=Notes,!$n/a\r\n"
                            "[ActionFields]\r\n"
                            "Minor=Age,!$Adult,MINOR (%s) - a parent or guardian must sign the indemnity\r\n"
                            "[TfmTollwardMain]\r\n"
                            "edEventName=Midwinter 2026\r\n"
                            "edRawBookingsInfo=bookings.csv\r\n"
                            "cbAustralia=TRUE\r\n"
                            "ledAdultEventMembershipFee=10.00\r\n"
                            "ledChildEventMembershipFee=5.00\r\n"
                            "cbHideSignIns=FALSE\r\n";

// The program folder of one installation with one event in it, written once.
struct Installation {
    QTemporaryDir dir;
    QString executable;

    Installation()
    {
        const QString folder = dir.path() + u'/';
        executable = folder + QStringLiteral("Tollward");
        WriteFileAtomically(folder + QStringLiteral("Tollward.INI"), QByteArray(settingsText));
        WriteTextFileLines(folder + QStringLiteral("bookings.csv"), bookingCsv());

        QuietPrompter prompter;
        SystemClock clock;
        NoHttp http;
        {
            TdmMRVA registry(prompter, clock, http);
            registry.cdsMembers.CreateDataSet();
            registry.ImportRunning = true;
            ImportRegistryLines(registry.cdsMembers, registryLines(), registry, prompter);
            registry.ImportRunning = false;
            registry.cdsMembers.MergeChangeLog();
            SaveTableFile(registry.cdsMembers, folder + QStringLiteral("MembersTollward.dat"));
        }
        NoShell shell;
        TdmGate gate(prompter, shell);
        const QString gateFile = folder + QStringLiteral("Tollward.dat");
        benchdata::fillGateRecords(gate, gateFile, kGateRecords, gateLine);
        if (prompter.errors > 0)
            qFatal("the benchmark's event could not be written");
    }
};

// The program's own start: main() creates the window, then the three data modules, and
// shows the window; the start-up sequence runs from the event loop.
struct Program {
    QuietPrompter prompter;
    NoShell shell;
    QtFileDialogs fileDialogs;
    QtClipboard clipboard;
    SystemClock clock;
    BuildVersionInfo versionInfo;
    NoHttp http;
    // The modules before the window: they outlive it.
    std::unique_ptr<TdmMRVNZ> nzRegistry;
    std::unique_ptr<TdmGate> gate;
    std::unique_ptr<TdmMRVA> registry;
    std::unique_ptr<TfmTollwardMain> window;

    explicit Program(const QString &executable)
    {
        TollwardServices services;
        services.prompter = &prompter;
        services.shell = &shell;
        services.fileDialogs = &fileDialogs;
        services.clipboard = &clipboard;
        services.clock = &clock;
        services.versionInfo = &versionInfo;
        services.http = &http;
        nzRegistry = std::make_unique<TdmMRVNZ>(prompter, clock, http);
        gate = std::make_unique<TdmGate>(prompter, shell);
        registry = std::make_unique<TdmMRVA>(prompter, clock, http);
        window = std::make_unique<TfmTollwardMain>(services, executable, QStringList());
        window->SetGateModule(gate.get());
        window->SetRegistryModules(nzRegistry.get(), registry.get());
    }

    // Until the start-up sequence has run and the window, both grids in it, is painted.
    bool startUp()
    {
        window->show();
        QElapsedTimer waited;
        waited.start();
        while (!window->Started() && waited.elapsed() < 30000)
            QCoreApplication::processEvents();
        window->repaint();
        return window->Started() && prompter.errors == 0
               && control<QTableView>(*window, "grBook")->model()->rowCount() > 0
               && control<QTableView>(*window, "grReg")->model()->rowCount() == kMembers;
    }
};

void BM_Startup(benchmark::State &state)
{
    BenchApplication();
    static Installation installation;
    for (auto _ : state) {
        auto program = std::make_unique<Program>(installation.executable);
        if (!program->startUp())
            state.SkipWithError("the start-up did not show the event");
        state.PauseTiming();
        program.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = 1;
}
BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
