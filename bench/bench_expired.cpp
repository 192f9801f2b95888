// The expired-membership report at the size of a large event: 20,000 bookings looked up
// among 100,000 members ordered by last name, as the registry grid orders them.
#include "BenchData.h"
#include "registry/ExpiredReport.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kMembers = 100000;
constexpr int kBookings = 20000;

// The bookings table's fields; most bookings carry a member number of the registry, some
// none, some one the registry does not know, some no e-mail of their own.
void fillBookings(TClientDataSet &t)
{
    t.Name = QStringLiteral("cdsBookings");
    for (const char *name : {"Mundane Name", "MRV Name"})
        t.AddField(QLatin1String(name), TFieldType::ftString, 80);
    t.AddField(QStringLiteral("Member Number"), TFieldType::ftInteger);
    for (const char *name : {"Booking Type", "Age Category", "Email", "Booking ID"})
        t.AddField(QLatin1String(name), TFieldType::ftString, 50);
    t.AddField(QStringLiteral("RecordCounter"), TFieldType::ftInteger);
    t.AddField(QStringLiteral("Gate ID"), TFieldType::ftString, 5);
    t.CreateDataSet();
    benchdata::Random r(11);
    ControlsDisabler quiet(t);
    for (int i = 0; i < kBookings; ++i) {
        t.Append();
        const QString name = benchdata::syllables(r, 2, true) + u' ' + benchdata::syllables(r, 3, true);
        t.Fields()[0]->SetAsString(name);
        const int kind = r.below(20);
        if (kind > 1)
            t.Fields()[2]->SetAsInteger(kind == 2 ? 900000 + i : 100000 + r.below(kMembers));
        t.Fields()[3]->SetAsString(QStringLiteral("Adult weekend"));
        t.Fields()[4]->SetAsString(QStringLiteral("Adult"));
        if (r.below(10))
            t.Fields()[5]->SetAsString(name.toLower().replace(u' ', u'.') + QStringLiteral("@example.org"));
        t.Fields()[6]->SetAsString(QStringLiteral("B%1").arg(i));
        t.Fields()[7]->SetAsInteger(i + 1);
        t.Post();
    }
}

void BM_ExpiredReport(benchmark::State &state)
{
    TClientDataSet members, bookings;
    benchdata::declareRegistry(members);
    members.CreateDataSet();
    benchdata::fillRegistry(members, kMembers);
    members.SetIndexName(QStringLiteral("iLast Name"));
    fillBookings(bookings);
    const TDateTime now = EncodeDate(2025, 6, 14) + 0.4;
    qsizetype lines = 0;
    for (auto _ : state) {
        lines = ExpiredMemberLines(bookings, members, now).size();
        benchmark::DoNotOptimize(lines);
    }
    if (lines == 0)
        state.SkipWithError("no expired member found");
    state.counters["items"] = kBookings;
}
BENCHMARK(BM_ExpiredReport)->Unit(benchmark::kMillisecond);

} // namespace
