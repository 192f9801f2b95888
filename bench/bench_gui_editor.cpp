// Opening the records editor on 9,999 gate records, offscreen, as the Gate records button
// does it: the backup of the gate records file, the records' snapshot for the edit log,
// the window built, shown (the records put in name order) and drawn.
#include "BenchApplication.h"
#include "GateRecordsData.h"
#include "WindowControl.h"
#include "app/TollwardServices.h"
#include "app/frmTollwardMain.h"
#include "dialogs/frmTollwardEdit.h"
#include "gate/dmTollward.h"
#include "platform/Clock.h"
#include "platform/NullServices.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

void BM_OpenGateEditor(benchmark::State &state)
{
    BenchApplication();
    QTemporaryDir dir;
    QuietPrompter prompter;
    NoShell shell;
    SystemClock clock;
    TollwardServices services;
    services.prompter = &prompter;
    services.shell = &shell;
    services.clock = &clock;
    TdmGate gate(prompter, shell); // before the window: it outlives it
    TfmTollwardMain window(services, QDir(dir.path()).filePath(QStringLiteral("Tollward")), {});
    benchdata::fillGateRecords(gate, window.GateRecordsFileName());
    window.SetGateModule(&gate);
    window.show();
    const QDeadlineTimer startUp(30000);
    while (!window.Started() && !startUp.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    auto *editRecords = control<QPushButton>(window, "btnEditGateRecords");
    if (!window.Started() || !editRecords || gate.cdsGate.RecordCount() != benchdata::gateRecordCount) {
        state.SkipWithError("the window did not start on the gate records");
        return;
    }

    // The editor is modal: once it is up and drawn, it is closed from its own event loop.
    bool shown = false;
    bool opened = false;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto *editor = qobject_cast<TfmTollwardEdit *>(QApplication::activeModalWidget());
        if (!editor)
            return;
        closer.stop();
        editor->repaint(); // drawn, the visible rows read
        QCoreApplication::processEvents();
        state.PauseTiming();
        shown = true;
        opened = editor->grGate != nullptr && gate.cdsGate.IndexName() == QStringLiteral("iMundane Name");
        editor->reject();
    });
    for (auto _ : state) {
        shown = opened = false;
        closer.start();
        editRecords->click(); // the backup, the records' snapshot, the editor shown
        if (!shown) {
            state.SkipWithError("the editor did not open");
            break;
        }
        state.ResumeTiming();
        if (!opened) {
            state.SkipWithError("the editor did not show the records in name order");
            break;
        }
    }
    closer.stop();
    state.counters["items"] = benchdata::gateRecordCount;
}
BENCHMARK(BM_OpenGateEditor)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
