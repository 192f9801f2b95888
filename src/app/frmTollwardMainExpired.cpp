// The expired-membership report: the booked attendees whose membership has run out, with
// the e-mail text to send them, written beside the event's other files and opened.
#include "app/frmTollwardMain.h"

#include "gate/dmTollward.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "registry/ExpiredReport.h"
#include "registry/dmMRVAReg.h"
#include "util/mrvaUtils.h"

#include <QLineEdit>

void TfmTollwardMain::btnExpiredClick()
{
    if (!dmGate || !dmMRVA)
        return;
    // A fetch first, if the user wants one; an error that ends the fetch ends the report:
    // nothing is examined or written.
    if (m_services.prompter->question(QStringLiteral("It's desirable to do a Fetch to update the Registry records "
                                                     "before using this feature.\r\n\r\nDo a Fetch now?")))
        btnFetchClick();

    // The booked attendees whose membership has expired, as report lines.
    const QStringList lines = ExpiredMemberLines(dmGate->cdsBookings, dmMRVA->cdsMembers,
                                                 DateTimeFromQDateTime(m_services.clock->now()));
    // Nobody expired: said so, and no report.
    if (lines.isEmpty()) {
        m_services.prompter->information(QStringLiteral("No attendees with expired memberships!"));
        return;
    }
    // The report is written in the data folder, with the event's other files, and opened
    // by that name.
    const QString fileName = DataFolder() + QLatin1String(ExpiredReportFileName);
    WriteTextFileLines(fileName,
                       ExpiredReportLines(lines, edEventName->text(), Misc.registrySiteAU, Misc.registrySiteNZ));
    OpenWithShell(*m_services.shell, fileName);
}
