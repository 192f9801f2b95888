// The Setup page's "Gate records" button: the records editor with its backup, its loop and
// the question about changes that would be lost; and "Combine gate records...": the
// records of the other gate computers' files and this one's together, read only.
#include "app/frmTollwardMain.h"

#include "app/SharedGatesWatch.h"
#include "dialogs/frmTollwardEdit.h"
#include "gate/GateEditor.h"
#include "gate/GateEdits.h"
#include "gate/GateMerge.h"
#include "gate/dmTollward.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"
#include "platform/TollwardError.h"
#include "signin/SignInCount.h"
#include "widgets/BusyCursor.h"

#include <QFileInfo>
#include <QLineEdit>

EditorServices TfmTollwardMain::editorServices() const
{
    EditorServices services;
    services.prompter = m_services.prompter;
    services.shell = m_services.shell;
    services.clock = m_services.clock;
    services.DataFolder = DataFolder();
    services.EventName = EventFileNamePart();
    services.GatePerson = edTollward->text();
    if (m_sharedGates && !m_sharedGates->Folder().isEmpty()) {
        services.ThisGate = UniquePrefix();
        for (const SharedGate &gate : m_sharedGates->View()->Gates) {
            if (gate.IsThisGate || !gate.SameEvent)
                continue;
            TEditorGate other;
            other.Name = gate.Identity.Prefix + QStringLiteral(" (") + gate.Identity.Computer + u')';
            other.RecordsFile = gate.RecordsFile;
            for (const PeerRecord &record : gate.Records)
                other.Dates << record.Date();
            services.OtherGates.push_back(other);
        }
        for (const DoubleSignIn &twice : SharedDoubleSignIns())
            services.DoubleSignIns << DoubleSignInText(twice);
    }
    return services;
}

void TfmTollwardMain::btnEditGateRecordsClick()
{
    if (!dmGate)
        return;
    dmGate->RequireUsableGateRecords();
    // The editor changes records in bulk: never without a copy of them as they were.
    if (!BackupFile(dmGate->GateFileName(),
                    QStringLiteral("The gate records editor makes a backup before it opens, so it was not opened.")))
        return;
    Prompter &prompter = *m_services.prompter;
    GateEditSession session(*dmGate);
    TfmTollwardEdit editor(*dmGate, &session, editorServices(), this);
    for (;;) {
        if (editor.exec() == QDialog::Accepted) {
            QString warning;
            try {
                warning = session.Commit(edTollward->text(), DateTimeFromQDateTime(m_services.clock->now()));
            } catch (const TollwardError &e) {
                // Nothing was written: the changes stay in the editor, to save again or throw away.
                prompter.error(e.message());
                continue;
            }
            if (!warning.isEmpty())
                prompter.warning(warning);
            // A deleted record's booking can be signed in again at once.
            ReleaseBookingsWithoutRecord(dmGate->cdsBookings, dmGate->cdsGate);
            break;
        }
        if (!editor.Modified())
            break;
        if (prompter.question(GateEditor::IgnoreChangesQuestion())) {
            dmGate->LoadGateRecords(dmGate->GateFileName());
            break;
        }
    }
    RefreshSignInCount();
}

void TfmTollwardMain::btnCombineGateRecordsClick()
{
    if (!dmGate)
        return;
    // With a shared gates folder its records files are offered first: they are the others'.
    QStringList chosen;
    QString folder = DataFolder();
    if (m_sharedGates && !m_sharedGates->Folder().isEmpty()) {
        folder = m_sharedGates->Folder();
        QStringList offered;
        QStringList lines;
        for (const SharedGate &gate : m_sharedGates->View()->Gates) {
            if (gate.IsThisGate || gate.RecordsFile.isEmpty())
                continue;
            offered << gate.RecordsFile;
            lines << QStringLiteral("%1 (%2): %3 records%4")
                         .arg(gate.Identity.Prefix, gate.Identity.Computer)
                         .arg(gate.RecordCount)
                         .arg(gate.SameEvent ? QString() : QStringLiteral(" - another run of the event"));
        }
        if (!offered.isEmpty()
            && m_services.prompter->question(
                QStringLiteral("Combine this gate's records with those of the shared gates folder?\r\n\r\n")
                + lines.join(QStringLiteral("\r\n"))
                + QStringLiteral("\r\n\r\n(No: choose the gate records files yourself.)")))
            chosen = offered;
    }
    if (chosen.isEmpty())
        chosen = m_services.fileDialogs->getOpenFileNames(
            QStringLiteral("Gate records files of the other gate computers"), folder,
            QStringLiteral("Gate records (*.dat);;All files (*)"));
    if (chosen.isEmpty())
        return;
    // This computer's records first; a computer without sign-ins yet has no file.
    QStringList files;
    if (QFileInfo(dmGate->GateFileName()).isFile())
        files << dmGate->GateFileName();
    files << chosen;
    TdmGate combined(*m_services.prompter, *m_services.shell);
    GateMergeReport report;
    {
        BusyCursor busy;
        report = MergeGateRecordFiles(files, combined);
    }
    // Two computers on one prefix: the steward must hear of it before trusting any total.
    if (!report.CanBeWritten())
        throw TollwardError(report.ClashMessage());
    m_services.prompter->information(report.Lines().join(QStringLiteral("\r\n")));
    TfmTollwardEdit viewer(combined, nullptr, editorServices(), this);
    viewer.exec();
}
