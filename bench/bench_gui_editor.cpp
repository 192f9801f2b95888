// Opening the records editor on 9,999 gate records, offscreen, as the Gate records button
// does it: the backup of the gate records file, the records' snapshot for the edit log,
// the window built, shown (the records put in name order) and drawn.
#include "GateRecordsData.h"
#include "app/TollwardServices.h"
#include "app/frmTollwardMain.h"
#include "dialogs/frmTollwardEdit.h"
#include "gate/GateEdits.h"
#include "platform/Clock.h"
#include "platform/NullServices.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The widgets need an application object; the benchmark makes the first one itself.
void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tollward-bench";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process
}

void BM_OpenGateEditor(benchmark::State &state)
{
    ensureGuiApplication();
    QTemporaryDir dir;
    QuietPrompter prompter;
    NoShell shell;
    SystemClock clock;
    TollwardServices services;
    services.prompter = &prompter;
    services.shell = &shell;
    services.clock = &clock;
    TfmTollwardMain window(services, QDir(dir.path()).filePath(QStringLiteral("Tollward")), {});
    TdmGate gate(prompter, shell);
    benchdata::fillGateRecords(gate, window.GateRecordsFileName());
    EditorServices editorServices;
    editorServices.prompter = &prompter;
    editorServices.shell = &shell;
    editorServices.clock = &clock;
    editorServices.DataFolder = window.DataFolder();

    for (auto _ : state) {
        window.BackupFile(gate.GateFileName());
        GateEditSession session(gate);
        TfmTollwardEdit editor(gate, &session, editorServices);
        editor.show();
        editor.repaint(); // drawn, the visible rows read
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (editor.grGate == nullptr || gate.cdsGate.IndexName() != QStringLiteral("iMundane Name"))
            state.SkipWithError("the editor did not open");
        editor.reject();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["items"] = benchdata::gateRecordCount;
}
BENCHMARK(BM_OpenGateEditor)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
