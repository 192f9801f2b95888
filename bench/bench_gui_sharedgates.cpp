// The window while the other gates' files arrive: 20,000 bookings, 9,999 own gate records and
// three other gates of 5,000 records each in the shared gates folder; one of them publishes
// again before every keystroke in the filter box. The folder is read off the window's thread,
// so a keystroke should cost what it costs without a folder; the slowest one is printed too.
#include "BenchApplication.h"
#include "WindowControl.h"
#include "app/SharedGatesWatch.h"
#include "app/TollwardServices.h"
#include "app/frmTollwardMain.h"
#include "gate/SharedGates.h"
#include "gate/dmTollward.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/NullServices.h"
#include "platform/VersionInfo.h"
#include "registry/dmMRVAReg.h"
#include "registry/dmMRVNZREG.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kBookings = 20000;
constexpr int kOwnRecords = 9999;
constexpr int kPeerRecords = 5000;

class NoDialogs : public FileDialogs {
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

QString bookingName(int i)
{
    return QStringLiteral("First%1 Last%1").arg(i);
}

// count records of one gate: Gate IDs prefix001..., bookings from the first given on, every second one.
QByteArray gateRecordsBytes(const QString &file, const QString &prefix, int count, int firstBooking, int minute)
{
    QuietPrompter prompter;
    NoShell shell;
    QFile::remove(file);
    TdmGate gate(prompter, shell);
    gate.LoadGateRecords(file);
    for (int i = 0; i < count; ++i) {
        const int booking = (firstBooking + 2 * i) % kBookings;
        gate.cdsGate.Append();
        gate.cdsGate.FieldByName(QStringLiteral("Gate ID"))
            .SetAsString(prefix + QString::number(i + 1).rightJustified(3, u'0'));
        gate.cdsGate.FieldByName(QStringLiteral("Date"))
            .SetAsString(QStringLiteral("05/03/2026 09:%1").arg(minute % 60, 2, 10, QLatin1Char('0')));
        gate.cdsGate.FieldByName(QStringLiteral("Booking ID")).SetAsString(QStringLiteral("B%1").arg(booking));
        gate.cdsGate.FieldByName(QStringLiteral("Mundane Name")).SetAsString(bookingName(booking));
        gate.cdsGate.FieldByName(QStringLiteral("GatePerson")).SetAsString(QStringLiteral("Jo"));
        gate.cdsGate.Post();
    }
    gate.SaveGateRecords(file);
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct SharedGatesRig {
    QTemporaryDir dir;
    QTemporaryDir shared;
    QTemporaryDir scratch;
    QuietPrompter prompter;
    NoShell shell;
    NoDialogs fileDialogs;
    NoClipboard clipboard;
    SystemClock clock;
    BuildVersionInfo versionInfo;
    NoHttp http;
    std::unique_ptr<TdmMRVNZ> nzRegistry;
    std::unique_ptr<TdmGate> gate;
    std::unique_ptr<TdmMRVA> registry;
    std::unique_ptr<TfmTollwardMain> window;
    bool ready = false;
    // The two forms one other gate's copy takes in turn, so every publish is news.
    QByteArray peerForms[2];

    SharedGatesRig()
    {
        BenchApplication();
        const QDir folder(dir.path());
        writeFile(folder.filePath(QStringLiteral("Tollward.INI")),
                  "[TfmTollwardMain]\r\nedEventName=Midwinter\r\nedRawBookingsInfo=bookings.csv\r\nedTollward=JB\r\n"
                  "cbAustralia=TRUE\r\nledAdultEventMembershipFee=10.00\r\nledChildEventMembershipFee=5.00\r\n"
                  "[BookingGridFields]\r\nMundane Name=First Name[+]Last Name\r\nMRV Name=Society Name\r\n"
                  "Member Number=Member No\r\nBooking Type=Ticket\r\nAge Category=Age\r\nEmail=E-mail\r\n"
                  "Booking ID=Booking ID\r\n[ReminderFields]\r\nTicket=Ticket\r\n[MiscSettings]\r\nSharedGatesFolder="
                      + shared.path().toUtf8() + "\r\n");
        QByteArray csv = "Booking ID,First Name,Last Name,Society Name,Member No,Ticket,Age,E-mail\r\n";
        for (int i = 0; i < kBookings; ++i)
            csv += QStringLiteral("B%1,First%1,Last%1,,,Adult weekend,Adult,first%1@example.org\r\n").arg(i).toUtf8();
        writeFile(folder.filePath(QStringLiteral("bookings.csv")), csv);
        gateRecordsBytes(folder.filePath(QStringLiteral("Tollward.dat")), QStringLiteral("A"), kOwnRecords, 0, 0);
        const QString peerFile = QDir(scratch.path()).filePath(QStringLiteral("peer.dat"));
        const QStringList prefixes{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
        for (int p = 0; p < prefixes.size(); ++p)
            PublishGateRecords(shared.path(), GateIdentity{prefixes[p], QStringLiteral("laptop%1").arg(p + 2), {}},
                               gateRecordsBytes(peerFile, prefixes[p], kPeerRecords, 1 + 2 * p, 1), 0);
        peerForms[0] = gateRecordsBytes(peerFile, QStringLiteral("B"), kPeerRecords, 1, 2);
        peerForms[1] = gateRecordsBytes(peerFile, QStringLiteral("B"), kPeerRecords + 1, 1, 3);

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
        const auto seen = [this] {
            return window->Started() && window->SharedGates() && window->SharedGates()->View()->Gates.size() >= 4;
        };
        while (!seen() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ready = seen() && gate->cdsBookings.RecordCount() == kBookings && gate->cdsGate.RecordCount() == kOwnRecords;
        if (!ready)
            std::fprintf(stderr, "not ready: started %d, gates %d, bookings %d, records %d\n", int(window->Started()),
                         window->SharedGates() ? int(window->SharedGates()->View()->Gates.size()) : -1,
                         gate->cdsBookings.RecordCount(), gate->cdsGate.RecordCount());
    }
};

// One window for every run: starting it on the event's data takes seconds.
SharedGatesRig &sharedGatesRig()
{
    static SharedGatesRig rig;
    return rig;
}

// Keystrokes in the filter box, alternating between the texts, while the other gate publishes
// before each; the slowest is printed as case name + "_slowest".
void keystrokesWhilePeerArrives(benchmark::State &state, const char *name, bool hideSignedIn, const QString (&texts)[2])
{
    SharedGatesRig &rig = sharedGatesRig();
    if (!rig.ready) {
        state.SkipWithError("the window did not start on the event's data and the other gates");
        return;
    }
    QLineEdit *filter = control<QLineEdit>(*rig.window, "Filter");
    auto *hide = control<QCheckBox>(*rig.window, "cbHideSignIns");
    if (hide->isChecked() != hideSignedIn)
        hide->click();
    filter->setText(texts[1]);
    QCoreApplication::processEvents();
    int applied = 0;
    const QMetaObject::Connection counting = QObject::connect(rig.window->SharedGates(), &SharedGatesWatch::viewChanged,
                                                              rig.window.get(), [&applied] { ++applied; });
    qint64 slowest = 0;
    int n = 0;
    QElapsedTimer keystroke;
    for (auto _ : state) {
        state.PauseTiming();
        // Another gate publishes; its reading starts on the worker while the user types.
        PublishGateRecords(rig.shared.path(), GateIdentity{QStringLiteral("B"), QStringLiteral("laptop2"), {}},
                           rig.peerForms[n % 2], 0);
        rig.window->SharedGates()->RequestRead();
        state.ResumeTiming();
        keystroke.start();
        filter->setText(texts[n++ % 2]);
        QCoreApplication::processEvents();
        slowest = std::max(slowest, keystroke.nsecsElapsed());
    }
    QObject::disconnect(counting);
    filter->clear();
    if (hide->isChecked())
        hide->click();
    state.counters["items"] = 1;
    std::printf("BENCH %s_slowest items=1 ns_per_item=%.1f\n", name, double(slowest));
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %d readings applied during %d keystrokes\n", name, applied, n);
}

void BM_KeystrokeWhilePeerArrives(benchmark::State &state)
{
    const QString texts[] = {QStringLiteral("first12"), QStringLiteral("last3")};
    keystrokesWhilePeerArrives(state, "BM_KeystrokeWhilePeerArrives", false, texts);
}
BENCHMARK(BM_KeystrokeWhilePeerArrives)->Unit(benchmark::kMillisecond)->Iterations(20);

// With "Hide people already signed in" on, between an empty filter box and one letter: every
// booking is asked whether another gate signed it in, at each keystroke and each reading.
void BM_KeystrokeWhilePeerArrivesHidingSignedIn(benchmark::State &state)
{
    const QString texts[] = {QStringLiteral("f"), QString()};
    keystrokesWhilePeerArrives(state, "BM_KeystrokeWhilePeerArrivesHidingSignedIn", true, texts);
}
BENCHMARK(BM_KeystrokeWhilePeerArrivesHidingSignedIn)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
