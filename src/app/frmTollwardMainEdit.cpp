// The Setup page's "Gate records" button: the records editor with its backup, its loop and
// the question about changes that would be lost.
#include "app/frmTollwardMain.h"

#include "dialogs/frmTollwardEdit.h"
#include "gate/GateEditor.h"
#include "gate/GateEdits.h"
#include "gate/dmTollward.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/TollwardError.h"

#include <QLineEdit>

void TfmTollwardMain::btnEditGateRecordsClick()
{
    if (!dmGate)
        return;
    dmGate->RequireUsableGateRecords();
    BackupFile(dmGate->GateFileName());
    Prompter &prompter = *m_services.prompter;
    GateEditSession session(*dmGate);
    TEditorServices services;
    services.prompter = &prompter;
    services.shell = m_services.shell;
    services.clock = m_services.clock;
    services.DataFolder = DataFolder();
    services.EventName = EventFileNamePart();
    services.GatePerson = edTollward->text();
    TfmTollwardEdit editor(*dmGate, &session, services, this);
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
