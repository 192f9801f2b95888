// The shared gates folder at the size of a large event: three other gates of 5,000 records
// each. Reading the folder after one of them changed runs off the window's thread after every
// change a gate hears of; finding a booking among the other gates' records runs for every
// booking the page shows or counts.
#include "GateRecordsData.h"
#include "gate/SharedGates.h"
#include "gate/dmTollward.h"
#include "platform/NullServices.h"
#include "signin/SignInCount.h"
#include "util/mrvnzUtils.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int peerRecordCount = 5000;
constexpr TDateTime benchNow = 45822.4; // 14/06/2025 09:36

// Gate prefix's records as its gate records file holds them; count records from first on.
QByteArray peerBytes(const QString &prefix, int first, int count)
{
    QuietPrompter quiet;
    NoShell shell;
    TdmGate gate(quiet, shell);
    gate.LoadGateRecords(QString());
    ControlsDisabler still(gate.cdsGate);
    for (int i = first; i < first + count; ++i) {
        gate.cdsGate.Append();
        gate.cdsGate.Fields()[0]->SetAsString(prefix + QString::number(i + 1).rightJustified(3, u'0'));
        QString line = benchdata::editorGateLine(i);
        bool quote = false;
        for (int k = 1; k <= 16 && !line.isEmpty(); ++k)
            gate.cdsGate.Fields()[size_t(k)]->SetAsString(ReadCsvField(line, quote));
        gate.cdsGate.Post();
    }
    return TableFileBytes(gate.cdsGate);
}

const GateIdentity self{QStringLiteral("A"), QStringLiteral("north"), QString()};
const GateIdentity peers[] = {{QStringLiteral("B"), QStringLiteral("south"), QString()},
                              {QStringLiteral("C"), QStringLiteral("east"), QString()},
                              {QStringLiteral("D"), QStringLiteral("west"), QString()}};

// A folder with the three other gates' copies published, and a view that has read them.
struct Folder {
    QTemporaryDir dir;
    SharedGatesView view;
    Folder()
    {
        for (size_t g = 0; g < std::size(peers); ++g)
            PublishGateRecords(dir.path(), peers[g],
                               peerBytes(peers[g].Prefix, int(g) * peerRecordCount, peerRecordCount), benchNow);
        view = ReadSharedGates(dir.path(), self, benchNow);
    }
};

void BM_ReadSharedGates(benchmark::State &state)
{
    Folder folder;
    // Gate B signs one more person in, and once more, turn about.
    const QByteArray before = peerBytes(QStringLiteral("B"), 0, peerRecordCount);
    const QByteArray after = peerBytes(QStringLiteral("B"), 0, peerRecordCount + 1);
    bool grown = false;
    for (auto _ : state) {
        state.PauseTiming();
        grown = !grown;
        PublishGateRecords(folder.dir.path(), peers[0], grown ? after : before, benchNow);
        state.ResumeTiming();
        folder.view = ReadSharedGates(folder.dir.path(), self, benchNow, &folder.view);
        benchmark::DoNotOptimize(folder.view.Gates.data());
    }
    if (folder.view.Gates.size() != std::size(peers) || !folder.view.Notes.empty())
        state.SkipWithError("the folder did not read as three gates");
    state.counters["items"] = 1;
}
BENCHMARK(BM_ReadSharedGates)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PublishGateRecords(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray bytes = peerBytes(QStringLiteral("A"), 0, peerRecordCount);
    for (auto _ : state)
        PublishGateRecords(dir.path(), self, bytes, benchNow);
    state.counters["items"] = 1;
}
BENCHMARK(BM_PublishGateRecords)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FindPeerSignIn(benchmark::State &state)
{
    Folder folder;
    // Every booking of the three gates, looked up by its name and Booking ID, plus as many
    // that no gate has seen.
    QStringList names, bookings;
    for (const SharedGate &gate : folder.view.Gates)
        for (const PeerRecord &record : gate.Records) {
            names << record.Name();
            bookings << record.BookingId();
            names << record.Name() + QStringLiteral(" Jr");
            bookings << record.BookingId();
        }
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (qsizetype i = 0; i < names.size(); ++i)
            found += folder.view.FindPeerSignIn(names[i], bookings[i]) != nullptr;
    }
    if (found != names.size() / 2)
        state.SkipWithError("not every record was found");
    state.counters["items"] = double(names.size());
}
BENCHMARK(BM_FindPeerSignIn)->Unit(benchmark::kMillisecond)->Iterations(5);

// The live count line with the other gates: every booking of a large event looked up at
// each of the three other gates.
void countSignInsWithGates(benchmark::State &state, bool claimed)
{
    Folder folder;
    constexpr int bookingCount = 20000;
    // Bookings named as the three gates' records name people (their first 15,000), then more.
    QStringList csv{QStringLiteral("Booking ID,Name,Society,Member,Type,Age,Email")};
    for (int i = 0; i < bookingCount; ++i) {
        QString line = benchdata::editorGateLine(i);
        bool quote = false;
        ReadCsvField(line, quote);
        const QString booking = ReadCsvField(line, quote);
        const QString name = ReadCsvField(line, quote);
        csv << booking + u',' + name + QStringLiteral(",,,Adult weekend,Adult,");
    }
    BookingRules rules;
    rules.BookingGridFields = {"Mundane Name=Name", "MRV Name=Society", "Member Number=Member", "Booking Type=Type",
                               "Age Category=Age",  "Email=Email",      "Booking ID=Booking ID"};
    QuietPrompter quiet;
    NoShell shell;
    TdmGate gate(quiet, shell);
    gate.LoadGateRecords(QString());
    gate.ImportBookings(csv, rules, false, true);
    if (claimed)
        folder.view.Claims = std::make_shared<const PeerClaims>(
            ClaimPeerRecords(folder.view, TakeBookingsForClaims(gate.cdsBookings)));
    SignInCount count;
    for (auto _ : state) {
        count = CountSignIns(gate.cdsBookings, gate.cdsGate, benchNow, &folder.view);
        benchmark::DoNotOptimize(count.SignedIn);
    }
    if (count.Bookings != bookingCount || count.SignedIn != int(std::size(peers)) * peerRecordCount)
        state.SkipWithError("the other gates' sign-ins were not all counted");
    state.counters["items"] = bookingCount;
}

void BM_CountSignInsWithGates(benchmark::State &state)
{
    countSignInsWithGates(state, false);
}
BENCHMARK(BM_CountSignInsWithGates)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same when the reading has matched the bookings already (off the window's thread), as
// the window counts when a reading arrives.
void BM_CountSignInsWithClaims(benchmark::State &state)
{
    countSignInsWithGates(state, true);
}
BENCHMARK(BM_CountSignInsWithClaims)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
