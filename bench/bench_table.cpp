// The table at registry size: filter keystrokes, sorting by a text column, Locate, and
// what 100,000 members cost in memory.
#include "BenchData.h"

#include "util/mrvaUtils.h"

#include <QBuffer>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>

namespace {

constexpr int kMembers = 100000;

struct Registry {
    TClientDataSet table;
    std::vector<TField *> searched;
    QString pattern;
    size_t heapBytes = 0;
    qint64 textChars = 0;

    Registry()
    {
        benchdata::declareRegistry(table);
        table.CreateDataSet();
        const size_t before = mallinfo2().uordblks;
        textChars = benchdata::fillRegistry(table, kMembers);
        table.MergeChangeLog();
        heapBytes = mallinfo2().uordblks - before;
        for (const QString &name : benchdata::registrySearchFields())
            searched.push_back(&table.FieldByName(name));
        table.OnFilterRecord = [this](TClientDataSet &, bool &accept) {
            QString scratch;
            for (TField *f : searched) {
                if (ContainsTextNoCase(pattern, f->TextView(scratch))) {
                    accept = true;
                    return;
                }
            }
            accept = false;
        };
    }
};

Registry &registry()
{
    static Registry r;
    return r;
}

void BM_TableFilterKeystroke(benchmark::State &state)
{
    Registry &r = registry();
    r.pattern = QStringLiteral("LIN");
    int visible = 0;
    for (auto _ : state) {
        r.table.SetFiltered(false);
        r.table.SetFiltered(true);
        visible = r.table.RecordCount();
    }
    r.table.SetFiltered(false);
    state.counters["items"] = kMembers;
    state.counters["visible"] = visible;
}
BENCHMARK(BM_TableFilterKeystroke)->Unit(benchmark::kMillisecond);

void BM_TableSortByTextIndex(benchmark::State &state)
{
    Registry &r = registry();
    // Arg 1: while a filter that lets most members through is on.
    r.pattern = QStringLiteral("a");
    r.table.SetFiltered(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        r.table.SetIndexName(QString());
        // A record changed in between, so the order is sorted afresh, not taken from the one kept.
        r.table.First();
        r.table.Edit();
        r.table.Post();
        state.ResumeTiming();
        r.table.SetIndexName(QStringLiteral("iLast Name"));
    }
    r.table.SetIndexName(QString());
    r.table.SetFiltered(false);
    state.counters["items"] = kMembers;
}
BENCHMARK(BM_TableSortByTextIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TableLocateInteger(benchmark::State &state)
{
    Registry &r = registry();
    int key = 100000 + kMembers - 7; // near the end: its place is found among all the rows
    for (auto _ : state) {
        r.table.First();
        benchmark::DoNotOptimize(r.table.Locate(QStringLiteral("Member Number"), {key}));
    }
    state.counters["items"] = kMembers;
}
BENCHMARK(BM_TableLocateInteger)->Unit(benchmark::kMillisecond);

void BM_TableSaveLoad(benchmark::State &state)
{
    Registry &r = registry();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        r.table.SaveToStream(buffer);
        buffer.seek(0);
        TClientDataSet copy;
        copy.LoadFromStream(buffer);
        benchmark::DoNotOptimize(copy.RecordCount());
    }
    state.counters["items"] = kMembers;
}
BENCHMARK(BM_TableSaveLoad)->Unit(benchmark::kMillisecond);

// Not timed: one line with the heap the filled table holds against the bytes of its text
// (two per character).
void BM_TableMemory(benchmark::State &state)
{
    Registry &r = registry();
    for (auto _ : state)
        benchmark::DoNotOptimize(r.heapBytes);
    static bool printed = false;
    if (!printed) {
        printed = true;
        std::printf("BENCH table_memory items=%d ns_per_item=0 bytes=%zu text_bytes=%lld ratio=%.2f\n", kMembers,
                    r.heapBytes, static_cast<long long>(r.textChars * 2),
                    double(r.heapBytes) / double(r.textChars * 2));
        std::fflush(stdout);
    }
    state.counters["items"] = kMembers;
}
BENCHMARK(BM_TableMemory)->Iterations(1);

} // namespace

// A registry fetch: every member deleted, the fetched ones appended while the grid is
// sorted by name, then the change log merged.
void BM_TableFetchReplace(benchmark::State &state)
{
    const bool sorted = state.range(0) != 0;
    std::unique_ptr<TClientDataSet> t;
    for (auto _ : state) {
        state.PauseTiming();
        t = std::make_unique<TClientDataSet>();
        benchdata::declareRegistry(*t);
        t->CreateDataSet();
        benchdata::fillRegistry(*t, kMembers, 7);
        t->MergeChangeLog();
        if (sorted)
            t->SetIndexName(QStringLiteral("iLast Name"));
        state.ResumeTiming();
        {
            ControlsDisabler quiet(*t);
            t->First();
            while (!t->Eof())
                t->Delete();
            benchdata::fillRegistry(*t, kMembers, 8);
            t->MergeChangeLog();
        }
        benchmark::DoNotOptimize(t->RecordCount());
    }
    state.counters["items"] = kMembers;
}
BENCHMARK(BM_TableFetchReplace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
