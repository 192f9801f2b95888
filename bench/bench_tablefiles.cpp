// Saving and loading the registry file at the size a large registry reaches.
#include "BenchData.h"
#include "platform/NullServices.h"
#include "platform/Prompter.h"
#include "table/TClientDataSet.h"
#include "util/mrvnzUtils.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int MemberCount = 100000;

struct RegistryFixture {
    RegistryFixture()
    {
        benchdata::declareRegistry(table);
        table.CreateDataSet();
        benchdata::fillRegistry(table, MemberCount);
        table.MergeChangeLog();
        fileName = dir.filePath("MembersTollward.dat");
        SaveTableFile(table, fileName);
    }
    QTemporaryDir dir;
    TClientDataSet table;
    QString fileName;
};

RegistryFixture &fixture()
{
    static RegistryFixture f;
    return f;
}

void BM_SaveTableFile(benchmark::State &state)
{
    RegistryFixture &f = fixture();
    for (auto _ : state)
        SaveTableFile(f.table, f.fileName);
    state.counters["items"] = MemberCount;
}
BENCHMARK(BM_SaveTableFile)->Unit(benchmark::kMillisecond);

void BM_LoadTableFile(benchmark::State &state)
{
    RegistryFixture &f = fixture();
    QuietPrompter prompter;
    for (auto _ : state) {
        TClientDataSet table;
        LoadTableFile(table, f.fileName, prompter);
        benchmark::DoNotOptimize(table.RecordCount());
    }
    if (prompter.errors > 0)
        state.SkipWithError("the registry file did not load");
    state.counters["items"] = MemberCount;
}
BENCHMARK(BM_LoadTableFile)->Unit(benchmark::kMillisecond);

} // namespace
