// Tollward: the gate program of the society's weekend events.
#include "app/TollwardApplication.h"
#include "app/TollwardServices.h"
#include "app/frmTollwardMain.h"
#include "gate/dmTollward.h"
#include "platform/Clock.h"
#include "platform/CurlHttp.h"
#include "platform/QtClipboard.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtPrompter.h"
#include "platform/QtShell.h"
#include "platform/VersionInfo.h"
#include "registry/dmMRVAReg.h"
#include "registry/dmMRVNZREG.h"
#include "util/mrvaUtils.h"

int main(int argc, char **argv)
{
    TollwardApplication app(argc, argv);

    QStringList arguments = QApplication::arguments();
    const QString executable = QApplication::applicationFilePath();
    arguments.removeFirst();
    SetCommandLine(arguments);

    QtPrompter prompter;
    QtShell shell;
    QtFileDialogs fileDialogs;
    QtClipboard clipboard;
    SystemClock clock;
    SetProgramClock(&clock);
    BuildVersionInfo versionInfo;
    TollwardServices services;
    services.prompter = &prompter;
    services.shell = &shell;
    services.fileDialogs = &fileDialogs;
    services.clipboard = &clipboard;
    services.clock = &clock;
    services.versionInfo = &versionInfo;
    CurlHttp http;
    services.http = &http;
    app.setPrompter(&prompter);

    // The data modules, in this order: TdmMRVNZ, TdmGate, TdmMRVA. They are declared before
    // the window so that they outlive it: its grids show their tables until it ends.
    TdmMRVNZ dmMRVNZ(prompter, clock, http);
    TdmGate dmGate(prompter, shell);
    TdmMRVA dmMRVA(prompter, clock, http);

    TfmTollwardMain window(services, executable, arguments);
    prompter.setParent(&window);
    fileDialogs.setParent(&window);
    app.closeOnTerminationSignals(&window);
    window.SetGateModule(&dmGate);
    window.SetRegistryModules(&dmMRVNZ, &dmMRVA);

    // The window reads its settings when first shown and runs its start-up sequence
    // once the event loop is running.
    window.show();
    const int exitCode = app.exec();
    SetProgramClock(nullptr);
    return exitCode;
}
