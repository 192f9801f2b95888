#pragma once
// A main window over fakes, its "program folder" a temporary folder of its own.
#include "FakeClipboard.h"
#include "FakeFileDialogs.h"
#include "FakePrompter.h"
#include "FakeShell.h"
#include "FakeVersionInfo.h"
#include "FixedClock.h"
#include "TestFiles.h"
#include "app/frmTollwardMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A control of the window found by its name, as for the controls the window keeps to itself
// (its layout panels, the hidden mail and publishing controls).
template <typename T = QWidget>
T *control(const QWidget &window, const char *name)
{
    return window.findChild<T *>(QLatin1String(name));
}

// The [BookingGridFields] section of the small test events: the seven booking fields from
// the columns of their bookings CSV.
inline const QByteArray kBookingGridFields = "[BookingGridFields]\r\n"
                                             "Mundane Name=First Name[+]Last Name\r\n"
                                             "MRV Name=Society Name\r\n"
                                             "Member Number=Member No\r\n"
                                             "Booking Type=Ticket\r\n"
                                             "Age Category=Age\r\n"
                                             "Email=E-mail\r\n"
                                             "Booking ID=Booking ID\r\n";

// The fakes a window runs over, and its program folder. A rig whose data modules the window
// shows declares its fakes and modules first and the WindowFixture after them, so that the
// window ends before the modules.
struct WindowFakes {
    QTemporaryDir dir;
    FakePrompter prompter;
    FakeShell shell;
    FakeFileDialogs fileDialogs;
    FakeClipboard clipboard;
    FixedClock clock;
    FakeVersionInfo versionInfo;
};

struct WindowFixture {
private:
    std::unique_ptr<WindowFakes> m_ownFakes; // a fixture of its own; first, so that it ends last

public:
    WindowFixture() : m_ownFakes(std::make_unique<WindowFakes>()), fakes(*m_ownFakes) {}
    explicit WindowFixture(WindowFakes &shared) : fakes(shared) {}
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    WindowFakes &fakes;
    QTemporaryDir &dir = fakes.dir;
    FakePrompter &prompter = fakes.prompter;
    FakeShell &shell = fakes.shell;
    FakeFileDialogs &fileDialogs = fakes.fileDialogs;
    FakeClipboard &clipboard = fakes.clipboard;
    FixedClock &clock = fakes.clock;
    FakeVersionInfo &versionInfo = fakes.versionInfo;
    std::unique_ptr<TfmTollwardMain> window;

    QString programFolder() const { return dir.path() + u'/'; }
    QString executable() const { return programFolder() + QStringLiteral("Tollward"); }
    QString defaultSettingsFile() const { return programFolder() + QStringLiteral("Tollward.INI"); }

    TollwardServices services()
    {
        TollwardServices s;
        s.prompter = &prompter;
        s.shell = &shell;
        s.fileDialogs = &fileDialogs;
        s.clipboard = &clipboard;
        s.clock = &clock;
        s.versionInfo = &versionInfo;
        return s;
    }

    void write(const QString &relativeName, const QByteArray &bytes) const
    {
        const QString name = programFolder() + relativeName;
        QDir().mkpath(QFileInfo(name).path());
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(name));
        file.write(bytes);
    }

    // Creates the window without showing it.
    TfmTollwardMain &create(const QStringList &arguments = {})
    {
        window = std::make_unique<TfmTollwardMain>(services(), executable(), arguments);
        return *window;
    }

    // Shows the window (settings read) and waits for the start-up sequence.
    bool start(const QStringList &arguments = {})
    {
        create(arguments);
        window->show();
        return QTest::qWaitFor([this] { return window->Started(); }, 5000);
    }

    // Gives the window its data modules (a null one is left out), shows it and waits for
    // the start-up sequence.
    bool startWith(TdmGate *gate, TdmMRVNZ *nzRegistry, TdmMRVA *registry, const QStringList &arguments = {})
    {
        create(arguments);
        if (gate)
            window->SetGateModule(gate);
        if (registry)
            window->SetRegistryModules(nzRegistry, registry);
        window->show();
        return QTest::qWaitFor([this] { return window->Started(); }, 5000);
    }

    // Closes as the close button does: the settings file is written.
    void close()
    {
        window->close();
        window.reset();
    }
};
