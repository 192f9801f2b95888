// The Setup page's "Gate records" button: the records editor with its backup, its loop and
// the question about changes that would be lost; and "Combine gate records...": the
// records of the other gate computers' files and this one's together, read only.
#include "app/frmTollwardMain.h"

#include "widgets/BusyCursor.h"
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

#include <QFileInfo>
#include <QLineEdit>

TEditorServices TfmTollwardMain::editorServices() const
{
    TEditorServices services;
    services.prompter = m_services.prompter;
    services.shell = m_services.shell;
    services.clock = m_services.clock;
    services.DataFolder = DataFolder();
    services.EventName = EventFileNamePart();
    services.GatePerson = edTollward->text();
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
    const QStringList chosen = m_services.fileDialogs->getOpenFileNames(
        QStringLiteral("Gate records files of the other gate computers"), DataFolder(),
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
