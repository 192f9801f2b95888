// Folders, backups, the window title, the start-up sequence and the close.
#include "app/frmTollwardMain.h"

#include "gate/GateFileLock.h"
#include "gate/dmTollward.h"
#include "widgets/Guarded.h"

#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/TollwardError.h"
#include "platform/VersionInfo.h"
#include "registry/RegistryDownload.h"
#include "registry/dmMRVAReg.h"
#include "table/DateTime.h"
#include "table/TClientDataSet.h"
#include "util/NewFiles.h"
#include "util/ProgramFolders.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <array>

QString TfmTollwardMain::ProgramFolder() const
{
    // The executable's folder, or the user's data folder when the program is installed.
    return ProgramFoldersOf(m_executablePath).program;
}

bool TfmTollwardMain::hasSwitch(const QString &word) const
{
    for (const QString &argument : m_arguments)
        if (argument.toUpper().contains(word))
            return true;
    return false;
}

QString TfmTollwardMain::SettingsFileName() const
{
    QString name = ProgramFolder() + ChangeFileExt(ExtractFileName(m_executablePath), QStringLiteral(".INI"));
    for (const QString &argument : m_arguments) {
        if (argument.toUpper().contains(QLatin1String(".INI"))) {
            name = argument;
            break;
        }
    }
    // Relative to the program folder, never to the current directory.
    return ResolvePath(ProgramFolder(), name);
}

QString TfmTollwardMain::DataFolder() const
{
    return ExtractFilePath(SettingsFileName());
}

QString TfmTollwardMain::RegistryFileName() const
{
    return ProgramFolder() + QStringLiteral("MembersTollward.dat");
}

QString TfmTollwardMain::GateRecordsFileName() const
{
    return DataFolder() + QStringLiteral("Tollward.dat");
}

QString TfmTollwardMain::ReportsFolder()
{
    const QString folder = DataFolder() + QStringLiteral("Reports/");
    QDir().mkpath(folder);
    return folder;
}

QString TfmTollwardMain::EventFileNamePart() const
{
    // A typed name must not lead a file out of the folder it belongs in.
    QString name = edEventName->text();
    name.replace(u'/', u'_').replace(u'\\', u'_').replace(QLatin1String(".."), QLatin1String("_"));
    return name;
}

QString TfmTollwardMain::EventDocumentName() const
{
    return DataFolder() + EventFileNamePart() + QStringLiteral(".rtf");
}

bool TfmTollwardMain::BackupFile(const QString &fileName, const QString &consequence)
{
    const BackupResult backup = MakeBackup(fileName, EventFileNamePart(),
                                           DateTimeFromQDateTime(m_services.clock->now()));
    if (!backup.Failed())
        return true;
    const QString then = consequence.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + consequence;
    if (backup.FolderFailed)
        m_services.prompter->warning(
            QStringLiteral("It seems that Tollward can't write to the folder ") + backup.Folder + QStringLiteral("\r\n")
            + backup.Reason + QStringLiteral("\r\n\r\n")
            + QStringLiteral("Please install Tollward in another folder (or even drive!) and try again.\r\n\r\n")
            + QStringLiteral("If you then get the same error message, contact ") + SupportEmail()
            + QStringLiteral(" - we'll help!") + then);
    else
        m_services.prompter->warning(QStringLiteral("No backup could be made of ") + fileName + QStringLiteral(":\r\n")
                                     + backup.Reason + then);
    return false;
}

void TfmTollwardMain::RefreshTitle()
{
    QString version;
    std::array<unsigned, 4> parts{};
    if (m_services.versionInfo && m_services.versionInfo->fileVersion(parts))
        version = QString::asprintf(" v%u.%u.%u.%u", parts[0], parts[1], parts[2], parts[3]);
    QString title = QStringLiteral("Tollward ") + version + QStringLiteral(" - ") + edEventName->text();
    title += BookingCountTitle();
    setWindowTitle(title);
}

void TfmTollwardMain::SetStatusText(const QString &text)
{
    Status->setText(text);
    // Two rounds: the first lays the label out, the second paints it.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void TfmTollwardMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
    // The start-up sequence waits for the first activation; a desktop without a window
    // manager may never activate the window, so it also runs once the event loop has
    // drawn the window.
    QMetaObject::invokeMethod(this, &TfmTollwardMain::FormActivate, Qt::QueuedConnection);
}

bool TfmTollwardMain::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && m_shown)
        FormActivate();
    return QMainWindow::event(event);
}

void TfmTollwardMain::FormShow()
{
    LoadSettings();
    m_settingsLoaded = true;
    RepairFees();
}

void TfmTollwardMain::FormActivate()
{
    if (m_started)
        return;
    // An error ends the sequence here; the title keeps its loading note and the sequence is
    // not retried.
    RunGuarded(*m_services.prompter, [this] { RunStartupSequence(); });
}

void TfmTollwardMain::RunStartupSequence()
{
    // Once only; then the command-line switches.
    m_started = true;
    TEST = hasSwitch(QStringLiteral("TEST"));
    REGCOPY = hasSwitch(QStringLiteral("REGCOPY"));
    FETCH = hasSwitch(QStringLiteral("FETCH"));

    // The registry file (program folder) and the gate records file (data folder).
    const QString registryFile = RegistryFileName();
    const QString gateRecordsFile = GateRecordsFileName();

    // Before anything is read or written: another window on this event would wipe the
    // sign-ins of this one, or this one its.
    if (!TakeGateRecordsLock(gateRecordsFile))
        return;

    // The plain title, kept to put back after each loading note.
    RefreshTitle();
    m_plainTitle = windowTitle();

    // A note in the title while the registry loads.
    setWindowTitle(m_plainTitle + QStringLiteral(" -- loading registry data..."));

    // Back up the gate records before anything may change them; without a backup the
    // event still opens, the user warned.
    BackupFile(gateRecordsFile, QStringLiteral("Tollward goes on without a new backup of the gate records."));
    setWindowTitle(windowTitle() + u'.');

    // The registry modules take their hosts from the settings; the Australian one reads
    // the registry file, on a worker until the bookings are in.
    OpenRegistryAtStartup(registryFile);
    try {
        // The gate records.
        if (dmGate)
            dmGate->LoadGateRecords(gateRecordsFile);

        // A note in the title while the bookings load.
        setWindowTitle(m_plainTitle + QStringLiteral(" -- loading and converting booking data..."));

        // The booking records CSV, by a name relative to the data folder.
        LoadBookingFile(ResolvePath(DataFolder(), edRawBookingsInfo->text()));
    } catch (...) {
        // The sequence ends here, with the registry open all the same, as it was before
        // these steps began; its own failure is told first.
        try {
            FinishRegistryAtStartup();
        } catch (const TollwardError &e) {
            m_services.prompter->error(e.message());
        } catch (const SilentAbort &) {
        }
        throw;
    }
    FinishRegistryAtStartup();
    setWindowTitle(windowTitle() + u'.');

    // The Sign-in page, under the plain title.
    PageControl->setCurrentWidget(SignIn);
    setWindowTitle(m_plainTitle);

    // Connect the sign-in screen: booking-selected refresh, registry-record refresh
    // (wired with the grids' models, they run from now on).
    m_signInConnected = true;

    // Collapse the payment box.
    rgHowPaid->setFixedHeight(1);

    // Connect cbHideSignIns to its click handler and run that handler once.
    connectGuarded(cbHideSignIns, &QCheckBox::toggled, this, &TfmTollwardMain::cbHideSignInsClick);
    cbHideSignInsClick();

    // The FETCH switch fetches at start-up; its error ends the sequence here. A fetch the
    // user cancelled has said so, and the start-up goes on without it.
    if (FETCH) {
        try {
            btnFetchClick();
        } catch (const FetchCancelled &) {
        }
    }

    // Sort the registry grid by its first column, as a click on its title would.
    grRegTitleClick(0);

    // The already-signed-in panel: hidden, over the whole work area.
    pnlAlreadySignedIn->hide();
    acUpdateGateRecord->setEnabled(false);
    pnlAlreadySignedIn->setGeometry(0, 0, pnlSpecial->width(), pnlSpecial->height());

    // The title, now with the booking count.
    RefreshTitle();
    RefreshSignInCount();

    // The other gates of the event, when the settings name a shared gates folder.
    StartSharedGates();
}

bool TfmTollwardMain::TakeGateRecordsLock(const QString &gateRecordsFile)
{
    if (!dmGate)
        return true;
    auto lock = std::make_shared<GateFileLock>(gateRecordsFile);
    if (lock->TryLock()) {
        m_gateLock = std::move(lock);
        return true;
    }
    // Nothing of this run is written at close: not the settings, not the registry.
    m_closed = true;
    m_services.prompter->error(
        lock->Holder()
        + QStringLiteral("\r\n\r\nThis window closes without changing anything: use the Tollward "
                         "that already has this event open."));
    close();
    return false;
}

void TfmTollwardMain::FormCloseQuery()
{
    // A pending edit of the registry table is posted, or cancelled when the post fails.
    if (dmMRVA) {
        TClientDataSet &members = dmMRVA->cdsMembers;
        const auto editing = [&members]() {
            return members.State() == TDataSetState::dsEdit || members.State() == TDataSetState::dsInsert;
        };
        if (editing()) {
            try {
                members.Post();
            } catch (const TollwardError &) {
            } catch (const SilentAbort &) {
            }
            if (editing())
                members.Cancel();
        }
    }
    try {
        SaveSettings();
    } catch (const TollwardError &e) {
        // Closing is never refused.
        m_services.prompter->error(e.message());
    }
}

void TfmTollwardMain::FormClose()
{
    // With FetchedData set the registry table is written to RegistryFileName(); the
    // gate records table is closed.
    SaveRegistryAtClose();
    if (dmGate)
        dmGate->cdsGate.Close();
}

void TfmTollwardMain::closeEvent(QCloseEvent *event)
{
    // A close that arrives while a fetch runs (the status repaint lets it through) waits for
    // the fetch to end: writing the registry half-way through would lose members.
    if (m_fetching) {
        m_closeAfterFetch = true;
        event->ignore();
        return;
    }
    // Settings that were never read are not written: that would blank every persisted value.
    if (!m_closed && m_settingsLoaded) {
        m_closed = true;
        FormCloseQuery();
        FormClose();
    }
    event->accept();
}
