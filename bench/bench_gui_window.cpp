// The Sign-in page at the sizes of a large event, on the offscreen platform: the window
// started on 100,000 registry members, 20,000 bookings and 9,999 gate records, then one
// keystroke in the filter box, which runs ChangeFilters, refilters both tables and has
// both grids show the result.
#include "BenchApplication.h"
#include "BenchData.h"
#include "WindowControl.h"
#include "app/TollwardServices.h"
#include "app/frmTollwardMain.h"
#include "gate/dmTollward.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/NullServices.h"
#include "platform/VersionInfo.h"
#include "registry/dmMRVAReg.h"
#include "registry/dmMRVNZREG.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kMembers = 100000;
constexpr int kBookings = 20000;
constexpr int kGateRecords = 9999;

class NoFileDialogs : public FileDialogs {
public:
    QString getOpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(const QString &, const QString &, const QString &, const QString &) override { return {}; }
};

class NoClipboard : public Clipboard {
public:
    void setText(const QString &) override {}
    void beep() override {}
};

void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

QByteArray bookingsCsv()
{
    QStringList lines{QStringLiteral("Booking ID,First Name,Last Name,Society Name,Member No,Ticket,Age,E-mail")};
    benchdata::Random r(11);
    for (int i = 0; i < kBookings; ++i) {
        const QString first = benchdata::syllables(r, 1 + r.below(2), true);
        const QString last = benchdata::syllables(r, 2 + r.below(2), true);
        lines << QStringLiteral("B%1,%2,%3,%4,%5,%6,%7,%8")
                     .arg(i)
                     .arg(first, last, r.below(3) ? QString() : benchdata::syllables(r, 2, true))
                     .arg(r.below(4) ? QString::number(100000 + r.below(kMembers)) : QString())
                     .arg(r.below(3) ? QStringLiteral("Adult weekend") : QStringLiteral("Day"))
                     .arg(r.below(6) ? QStringLiteral("Adult") : QStringLiteral("Child"))
                     .arg(first.toLower() + u'.' + last.toLower() + QStringLiteral("@example.org"));
    }
    return lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

struct WindowRig {
    QTemporaryDir dir;
    QuietPrompter prompter;
    NoShell shell;
    NoFileDialogs fileDialogs;
    NoClipboard clipboard;
    SystemClock clock;
    BuildVersionInfo versionInfo;
    NoHttp http;
    std::unique_ptr<TdmMRVNZ> nzRegistry;
    std::unique_ptr<TdmGate> gate;
    std::unique_ptr<TdmMRVA> registry;
    std::unique_ptr<TfmTollwardMain> window;

    WindowRig()
    {
        BenchApplication();
        const QDir folder(dir.path());
        writeFile(folder.filePath(QStringLiteral("Tollward.INI")),
                  "[TfmTollwardMain]\r\nedEventName=Midwinter\r\nedRawBookingsInfo=bookings.csv\r\nedTollward=JB\r\n"
                  "cbAustralia=TRUE\r\nledAdultEventMembershipFee=10.00\r\nledChildEventMembershipFee=5.00\r\n"
                  "[BookingGridFields]\r\nMundane Name=First Name[+]Last Name\r\nMRV Name=Society Name\r\n"
                  "Member Number=Member No\r\nBooking Type=Ticket\r\nAge Category=Age\r\nEmail=E-mail\r\n"
                  "Booking ID=Booking ID\r\n[ReminderFields]\r\nTicket=Ticket\r\n");
        writeFile(folder.filePath(QStringLiteral("bookings.csv")), bookingsCsv());
        writeRegistry(folder.filePath(QStringLiteral("MembersTollward.dat")));
        writeGateRecords(folder.filePath(QStringLiteral("Tollward.dat")));

        TollwardServices services;
        services.prompter = &prompter;
        services.shell = &shell;
        services.fileDialogs = &fileDialogs;
        services.clipboard = &clipboard;
        services.clock = &clock;
        services.http = &http;
        services.versionInfo = &versionInfo;
        nzRegistry = std::make_unique<TdmMRVNZ>(prompter, clock, http);
        gate = std::make_unique<TdmGate>(prompter, shell);
        registry = std::make_unique<TdmMRVA>(prompter, clock, http);
        window = std::make_unique<TfmTollwardMain>(services, folder.filePath(QStringLiteral("Tollward")),
                                                   QStringList());
        window->SetGateModule(gate.get());
        window->SetRegistryModules(nzRegistry.get(), registry.get());
        window->show();
        const QDeadlineTimer deadline(60000);
        while (!window->Started() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
        ready = window->Started() && registry->cdsMembers.RecordCount() == kMembers
                && gate->cdsBookings.RecordCount() == kBookings && gate->cdsGate.RecordCount() == kGateRecords;
    }

    bool ready = false; // started on every member, booking and gate record

    void writeRegistry(const QString &file)
    {
        TClientDataSet members;
        benchdata::declareRegistry(members);
        members.CreateDataSet();
        benchdata::fillRegistry(members, kMembers);
        members.MergeChangeLog();
        SaveTableFile(members, file);
    }

    // Every second booking of the first 19,998 is signed in.
    void writeGateRecords(const QString &file)
    {
        TdmGate writer(prompter, shell);
        writer.LoadGateRecords(file);
        for (int i = 0; i < kGateRecords; ++i) {
            writer.cdsGate.Append();
            writer.cdsGate.FieldByName(QStringLiteral("Gate ID"))
                .SetAsString(QStringLiteral("A%1").arg(i + 1, 3, 10, QLatin1Char('0')));
            writer.cdsGate.FieldByName(QStringLiteral("Date")).SetAsString(QStringLiteral("05/03/2026 09:15"));
            writer.cdsGate.FieldByName(QStringLiteral("Booking ID")).SetAsString(QStringLiteral("B%1").arg(2 * i));
            writer.cdsGate.FieldByName(QStringLiteral("MemberStatus")).SetAsString(QStringLiteral("Current"));
            writer.cdsGate.FieldByName(QStringLiteral("GatePerson")).SetAsString(QStringLiteral("JB"));
            writer.cdsGate.Post();
        }
        writer.SaveGateRecords(file);
    }
};

// One window for every run of the cases: starting it on the event's data takes seconds.
WindowRig &windowRig()
{
    static WindowRig rig;
    return rig;
}

// Keystrokes into the filter box, two texts in turn that are not narrowings of each other, so
// each refilters every record of both tables.
void typeInTurn(benchmark::State &state, const QString &first, const QString &second)
{
    WindowRig &rig = windowRig();
    if (!rig.ready) {
        state.SkipWithError("the window did not start on the event's data");
        return;
    }
    QLineEdit *filter = control<QLineEdit>(*rig.window, "Filter");
    const QString texts[] = {first, second};
    // Each keystroke measured follows the other text, the first one too.
    filter->setText(texts[1]);
    QCoreApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        filter->setText(texts[n++ % 2]);
        QCoreApplication::processEvents(); // the grids repaint
        benchmark::DoNotOptimize(rig.registry->cdsMembers.RecordCount());
    }
    filter->clear(); // after the timed loop
    state.counters["items"] = 1;
}

void BM_FilterKeystroke(benchmark::State &state)
{
    typeInTurn(state, QStringLiteral("bel"), QStringLiteral("mor"));
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);

// The same with two words in the filter box, a name and a town, which both tables look for
// word by word.
void BM_FilterKeystrokeTwoWords(benchmark::State &state)
{
    typeInTurn(state, QStringLiteral("bel syd"), QStringLiteral("mor mel"));
}
BENCHMARK(BM_FilterKeystrokeTwoWords)->Unit(benchmark::kMillisecond);

// A booking picked after its name was typed: the summary built, the registry filter lifted,
// the member matched by number and judged, both grids repainted.
void BM_BookingSelected(benchmark::State &state)
{
    WindowRig &rig = windowRig();
    if (!rig.ready) {
        state.SkipWithError("the window did not start on the event's data");
        return;
    }
    TfmTollwardMain &window = *rig.window;
    QLineEdit *filter = control<QLineEdit>(window, "Filter");
    const QString typed[] = {QStringLiteral("bel"), QStringLiteral("mor")};
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        filter->clear(); // idle again, the registry filtered anew by the next text
        filter->setText(typed[n++ % 2]);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        // Enter in the filter box picks the grid's current row, as gate staff pick the one booking left.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(filter, &enter);
        QCoreApplication::processEvents();
        if (window.SignInStateOnScreen().NoSelection) {
            state.SkipWithError("no booking was picked");
            break;
        }
    }
    filter->clear(); // after the timed loop
    state.counters["items"] = 1;
}
BENCHMARK(BM_BookingSelected)->Unit(benchmark::kMillisecond);

} // namespace
