#pragma once
// A main window with its three data modules over a download of the rig's choice. The
// modules are declared before the window, so the window (and the grids that show the
// modules' tables) ends first.
#include "WindowFixture.h"
#include "gate/dmTollward.h"
#include "registry/dmMRVAReg.h"
#include "registry/dmMRVNZREG.h"

#include <QTest>

template <typename HttpType>
struct ModulesWindow {
    WindowFakes fakes;
    HttpType http;
    TdmMRVNZ nzRegistry{fakes.prompter, fakes.clock, http};
    TdmGate gate{fakes.prompter, fakes.shell};
    TdmMRVA registry{fakes.prompter, fakes.clock, http};
    WindowFixture f{fakes};

    // Starts the window with the registry modules, and with the gate module when withGate.
    bool startModules(bool withGate, const QStringList &arguments = {})
    {
        return f.startWith(withGate ? &gate : nullptr, &nzRegistry, &registry, arguments);
    }
    // Starts it as startModules does, then makes it the active window.
    bool startActive(const QStringList &arguments = {})
    {
        if (!startModules(true, arguments))
            return false;
        f.window->activateWindow();
        return QTest::qWaitForWindowActive(f.window.get());
    }
};
