// The registry at the size a large event reaches: importing 100,000 Australian registry
// lines (well formed, and unquoted ones that never complete a record), one filter
// keystroke of one word and of two over 100,000 members, a booking matched against them, opening a
// 100,000-member registry file and exporting every member.
#include "BenchData.h"
#include "RegistryLines.h"
#include "platform/Clock.h"
#include "platform/Http.h"
#include "platform/NullServices.h"
#include "platform/Prompter.h"
#include "registry/RegistryExport.h"
#include "registry/RegistryImport.h"
#include "registry/dmMRVAReg.h"
#include "signin/Matching.h"
#include "util/mrvnzUtils.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kMembers = 100000;

// Registry download lines as the Australian server writes them, with a header line.
const QByteArrayList &registryLines()
{
    static const QByteArrayList lines = benchdata::registryDownloadLines(kMembers);
    return lines;
}

struct Module {
    QuietPrompter prompter;
    SystemClock clock;
    NoHttp http;
    TdmMRVA registry{prompter, clock, http};
};

void importInto(Module &m)
{
    m.registry.ImportRunning = true;
    ImportRegistryLines(m.registry.cdsMembers, registryLines(), m.registry, m.prompter);
    m.registry.ImportRunning = false;
    m.registry.cdsMembers.MergeChangeLog();
}

void BM_ImportRegistryLines(benchmark::State &state)
{
    registryLines();
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<Module>();
        m->registry.cdsMembers.CreateDataSet();
        state.ResumeTiming();
        importInto(*m);
        benchmark::DoNotOptimize(m->registry.cdsMembers.RecordCount());
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = kMembers;
}
BENCHMARK(BM_ImportRegistryLines)->Unit(benchmark::kMillisecond)->Iterations(1);

// A download whose records are not quoted: no line ever completes a record, so every line
// joins the pending one. The import must stay linear in the download's length.
void BM_ImportUnterminatedRegistryLines(benchmark::State &state)
{
    static const QByteArrayList lines = [] {
        QByteArrayList result;
        for (int i = 0; i < kMembers; ++i)
            result << QByteArray::number(100000 + i)
                          + ",Lastname,Firstname,1 Long Street,,Suburb,Sydney,2000,Teacher,0412 345 678";
        return result;
    }();
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<Module>();
        m->registry.cdsMembers.CreateDataSet();
        state.ResumeTiming();
        m->registry.ImportRunning = true;
        benchmark::DoNotOptimize(ImportRegistryLines(m->registry.cdsMembers, lines, m->registry, m->prompter));
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = kMembers;
}
BENCHMARK(BM_ImportUnterminatedRegistryLines)->Unit(benchmark::kMillisecond)->Iterations(1);

// The registry imported and indexed; ordered as the grid shows it when gridOrder.
void openFilterModule(Module &m, bool gridOrder)
{
    m.registry.cdsMembers.CreateDataSet();
    importInto(m);
    DefineRegistryIndexes(m.registry.cdsMembers, true);
    if (gridOrder)
        m.registry.cdsMembers.SetIndexName(QStringLiteral("iTransaction DateDescending"));
}

// Two filter texts in turn, each a keystroke that shares nothing with the one before.
void filterInTurn(benchmark::State &state, const QString &first, const QString &second)
{
    Module m;
    openFilterModule(m, state.range(0) != 0);
    const QString texts[] = {first, second};
    int i = 0;
    for (auto _ : state) {
        m.registry.SetRegistryFilter(texts[i++ % 2]);
        benchmark::DoNotOptimize(m.registry.cdsMembers.RecordCount());
    }
    state.counters["items"] = kMembers;
}

void BM_RegistryFilter(benchmark::State &state)
{
    filterInTurn(state, QStringLiteral("ann"), QStringLiteral("elk"));
}
// Argument 0: records in stored order; 1: in the grid's order (newest transaction first),
// where the records lie scattered in memory.
BENCHMARK(BM_RegistryFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first keystroke after the registry is opened from its file, as at start-up, where the
// first booking's match has ordered the members by last name before the window is shown (or,
// with no bookings, the grid's first paint has read them newest transaction first): it costs
// what every later one does (BM_RegistryFilter/1), the members' searched texts folded at the load.
void BM_RegistryFilterFirstKeystroke(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("MembersTollward.dat"));
    {
        Module m;
        m.registry.cdsMembers.CreateDataSet();
        importInto(m);
        SaveTableFile(m.registry.cdsMembers, file);
    }
    Module m;
    m.registry.SetRegistryFile(file);
    const QString texts[] = {QStringLiteral("ann"), QStringLiteral("elk")};
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        m.registry.SetRegistryFilter(QString());
        m.registry.OpenRegistry(file, QString(), QString());
        m.registry.cdsMembers.SetIndexName(QStringLiteral("iLast Name"));
        state.ResumeTiming();
        m.registry.SetRegistryFilter(texts[i++ % 2]);
        benchmark::DoNotOptimize(m.registry.cdsMembers.RecordCount());
    }
    state.counters["items"] = kMembers;
}
BENCHMARK(BM_RegistryFilterFirstKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

// A keystroke with two words, a name and a town: each member must hold both. The texts share
// no word, so every keystroke looks for both words in every member.
void BM_RegistryFilterTwoWords(benchmark::State &state)
{
    filterInTurn(state, QStringLiteral("ann syd"), QStringLiteral("elk mel"));
}
// Arguments as for BM_RegistryFilter.
BENCHMARK(BM_RegistryFilterTwoWords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A text typed letter by letter in the grid's order; each keystroke's text holds the one before.
void typeInTurn(benchmark::State &state, const QString &typed)
{
    Module m;
    openFilterModule(m, true);
    for (auto _ : state) {
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            m.registry.SetRegistryFilter(typed.left(n));
            benchmark::DoNotOptimize(m.registry.cdsMembers.RecordCount());
        }
        state.PauseTiming();
        m.registry.SetRegistryFilter(QString());
        state.ResumeTiming();
    }
    state.counters["items"] = double(typed.size());
}

// A typed name narrows the registry letter by letter.
void BM_RegistryFilterTyping(benchmark::State &state)
{
    typeInTurn(state, QStringLiteral("belson"));
}
BENCHMARK(BM_RegistryFilterTyping)->Unit(benchmark::kMillisecond);

// A last name and then a first name: after the blank, each keystroke changes the second word only.
void BM_RegistryFilterTypingTwoWords(benchmark::State &state)
{
    typeInTurn(state, QStringLiteral("belson ann"));
}
BENCHMARK(BM_RegistryFilterTypingTwoWords)->Unit(benchmark::kMillisecond);

// A booking clicked after its person was typed into the filter box: the registry filter
// lifted, the table ordered by last name, the member found by number and the membership
// judged from the record.
void BM_MatchBooking(benchmark::State &state)
{
    Module m;
    m.registry.cdsMembers.CreateDataSet();
    importInto(m);
    DefineRegistryIndexes(m.registry.cdsMembers, true);
    m.registry.cdsMembers.SetIndexName(QStringLiteral("iTransaction DateDescending"));
    const int number = 100000 + kMembers * 2 / 3;
    m.registry.cdsMembers.Locate(QStringLiteral("Member Number"), {number});
    BookingKeys booking;
    booking.MemberNumber = number;
    booking.MundaneName = m.registry.cdsMembers.FieldByName(QStringLiteral("First Name")).AsString() + u' '
                          + m.registry.cdsMembers.FieldByName(QStringLiteral("Last Name")).AsString();
    const QString typed = booking.MundaneName.left(4);
    SignInSettings settings;
    settings.AdultFeeText = QStringLiteral("10.00");
    settings.ChildFeeText = QStringLiteral("5.00");
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        state.PauseTiming();
        if (state.range(0))
            m.registry.cdsMembers.SetIndexName(QStringLiteral("iTransaction DateDescending"));
        m.registry.SetRegistryFilter(typed);
        SignInState s;
        s.NoSelection = false;
        s.Booking = booking;
        state.ResumeTiming();
        const MatchOutcome outcome = MatchBooking(s, m.registry.cdsMembers, false, now, settings);
        if (!outcome.Matched)
            state.SkipWithError("the booking's member was not found");
    }
    state.counters["items"] = 1;
}
// Argument 0: the table still in the last name order of the previous match; 1: in the
// grid's order of newest transaction first, as after a click on that column's title.
BENCHMARK(BM_MatchBooking)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenRegistry(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("MembersTollward.dat"));
    {
        Module m;
        m.registry.cdsMembers.CreateDataSet();
        importInto(m);
        SaveTableFile(m.registry.cdsMembers, file);
    }
    Module m;
    m.registry.SetRegistryFile(file);
    for (auto _ : state) {
        m.registry.OpenRegistry(file, QString(), QString());
        benchmark::DoNotOptimize(m.registry.cdsMembers.RecordCount());
    }
    state.counters["items"] = kMembers;
}
BENCHMARK(BM_OpenRegistry)->Unit(benchmark::kMillisecond);

// The registry export of every member, as Ctrl+Shift+F1 writes it: each value quoted, dates
// in the export's format, the file written whole.
void BM_ExportRegistry(benchmark::State &state)
{
    TClientDataSet members;
    benchdata::declareRegistry(members);
    members.CreateDataSet();
    benchdata::fillRegistry(members, kMembers);
    members.MergeChangeLog();
    members.SetIndexName(QStringLiteral("iLast Name"));
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("Registry.csv"));
    for (auto _ : state) {
        const QStringList lines = RegistryExportLines(members, QStringLiteral("dd/mm/yy"));
        WriteTextFileLines(file, lines);
        if (lines.size() != kMembers + 1)
            state.SkipWithError("not every member was exported");
    }
    state.counters["items"] = kMembers;
}
BENCHMARK(BM_ExportRegistry)->Unit(benchmark::kMillisecond);

} // namespace
