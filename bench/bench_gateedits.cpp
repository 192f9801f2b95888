// The records editor's work without its window, on 9,999 gate records: the export as the
// editor runs it (the records in name order, exported in identifier order) and a save
// with a few changes (the file written, the changes found and logged).
#include "GateRecordsData.h"
#include "gate/GateEdits.h"
#include "platform/NullServices.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct EditorData {
    QuietPrompter prompter;
    NoShell shell;
    QTemporaryDir dir;
    TdmGate gate{prompter, shell};
    QString file = QDir(dir.path()).filePath(QStringLiteral("Tollward.dat"));

    EditorData()
    {
        benchdata::fillGateRecords(gate, file);
        gate.cdsGate.SetIndexName(QStringLiteral("iMundane Name")); // as the editor shows them
    }
};

void BM_ExportGateRecords(benchmark::State &state)
{
    EditorData data;
    const QString out = QDir(data.dir.path()).filePath(QStringLiteral("Tollward.Midwinter.20250306-1704.csv"));
    for (auto _ : state)
        data.gate.ExportGateRecords(out);
    state.counters["items"] = benchdata::gateRecordCount;
}
BENCHMARK(BM_ExportGateRecords)->Unit(benchmark::kMillisecond);

// Save in the editor: three changed values and a deletion among 9,999 records.
void BM_SaveGateEdits(benchmark::State &state)
{
    EditorData data;
    TClientDataSet &table = data.gate.cdsGate;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GateEditSession session(data.gate);
        for (int i = 0; i < 3; ++i) {
            table.SetRecNo(1 + (round * 31 + i * 997) % table.RecordCount());
            table.Edit();
            table.FieldByName(QStringLiteral("GateNotes")).SetAsString(QStringLiteral("round %1").arg(round));
            table.Post();
        }
        table.SetRecNo(table.RecordCount() / 2);
        table.Delete();
        ++round;
        state.ResumeTiming();
        const QString warning = session.Commit(QStringLiteral("JB"), EncodeDate(2025, 3, 6));
        if (!warning.isEmpty())
            state.SkipWithError("the edit log was not written");
    }
    state.counters["items"] = 1;
}
BENCHMARK(BM_SaveGateEdits)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
