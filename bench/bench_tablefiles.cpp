// Saving and loading the registry file at the size a large registry reaches.
#include "table/TClientDataSet.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include "platform/Prompter.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int MemberCount = 100000;

class QuietPrompter : public Prompter {
public:
    void information(const QString &) override {}
    void warning(const QString &) override {}
    void error(const QString &) override { ++errors; }
    bool question(const QString &) override { return false; }
    int errors = 0;
};

// The Australian registry table, from its empty form, filled with members.
void fillRegistry(TClientDataSet &table, int count)
{
    QByteArray form = JoinLines(EmptyRegistryXmlLines(true)).toUtf8();
    QBuffer buffer(&form);
    buffer.open(QIODevice::ReadOnly);
    table.LoadFromStream(buffer);
    table.SetLogChanges(false);
    const auto &fields = table.Fields();
    for (int i = 0; i < count; ++i) {
        table.Append();
        for (TField *field : fields) {
            switch (field->DataType()) {
            case TFieldType::ftInteger: field->SetAsInteger(100000 + i); break;
            case TFieldType::ftString:
                field->SetAsString(QStringLiteral("%1 %2").arg(field->FieldName().left(6)).arg(i).left(field->Size()));
                break;
            case TFieldType::ftBoolean: field->SetAsBoolean(i % 3 == 0); break;
            case TFieldType::ftDate: field->SetAsDateTime(EncodeDate(2020 + i % 6, 1 + i % 12, 1 + i % 28)); break;
            case TFieldType::ftDateTime: field->SetAsDateTime(EncodeDate(2024, 5, 1) + (i % 1440) / 1440.0); break;
            case TFieldType::ftCurrency: field->SetAsFloat((i % 200) * 0.25); break;
            case TFieldType::ftMemo:
                if (i % 10 == 0)
                    field->SetAsString(QStringLiteral("Note for member %1").arg(i));
                break;
            }
        }
        table.Post();
    }
}

struct RegistryFixture {
    RegistryFixture()
    {
        fillRegistry(table, MemberCount);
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
