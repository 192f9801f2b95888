// Reading a large booking file, and the case-folding search the filter runs per record.
#include "util/mrvaUtils.h"

#include <benchmark/benchmark.h>

namespace {

// A booking export as an event of 20,000 bookings gives it: 40 columns, some quoted
// with commas and doubled quotes inside, some empty.
QStringList bookingLines(int count)
{
    QStringList lines;
    lines.reserve(count + 1);
    QStringList header;
    for (int c = 0; c < 40; ++c)
        header << QStringLiteral("Column %1 (REQUIRED)").arg(c);
    lines << header.join(u',');
    for (int r = 0; r < count; ++r) {
        QString line;
        for (int c = 0; c < 40; ++c) {
            if (c > 0)
                line += u',';
            switch (c % 5) {
            case 0: line += QString::number(100000 + r * 40 + c); break;
            case 1: line += QStringLiteral("\"Smith, Jo %1\"").arg(r); break;
            case 2: line += QStringLiteral("\"said \"\"hi\"\" at gate\""); break;
            case 3: break; // empty
            case 4: line += QStringLiteral("  someone%1@example.org  ").arg(r); break;
            }
        }
        lines << line;
    }
    return lines;
}

void BM_NormaliseCsvLines(benchmark::State &state)
{
    const QStringList source = bookingLines(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QStringList lines = source;
        lines.detach();
        state.ResumeTiming();
        NormaliseCsvLines(lines);
        benchmark::DoNotOptimize(lines);
    }
    state.counters["items"] = double(state.range(0));
}
BENCHMARK(BM_NormaliseCsvLines)->Arg(20000)->Unit(benchmark::kMillisecond);

// One filter keystroke over the registry: a search of every member's name text.
void BM_ContainsTextNoCase(benchmark::State &state)
{
    const int count = int(state.range(0));
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i)
        texts << QStringLiteral("Member%1 Lastname%2 Firstname Suburb Street %3").arg(i).arg(i % 997).arg(i % 31);
    const QString pattern = QStringLiteral("lastNAME99");
    for (auto _ : state) {
        int found = 0;
        for (const QString &text : std::as_const(texts))
            found += ContainsTextNoCase(pattern, text) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["items"] = count;
}
BENCHMARK(BM_ContainsTextNoCase)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
