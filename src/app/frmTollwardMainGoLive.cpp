// Go Live: the steward's last steps before the gate opens. The dialog chooses the steps;
// the gate module's Go Live rules do the work and word the summary.
#include "app/frmTollwardMain.h"

#include "app/SharedGatesWatch.h"
#include "dialogs/frmTollwardGoLive.h"
#include "gate/GoLive.h"
#include "gate/dmTollward.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "registry/RegistryDownload.h"
#include "util/mrvaUtils.h"

#include <QCheckBox>
#include <QLineEdit>

void TfmTollwardMain::btnGoLiveClick()
{
    if (!dmGate)
        return;
    // The filter is cleared first; declining to lose an unsaved sign-in keeps it, and Go
    // Live goes on.
    ClearFilter();

    // Without bookings there is nothing to go live with.
    if (!dmGate->cdsBookings.Active() || dmGate->cdsBookings.RecordCount() == 0) {
        m_services.prompter->information(QStringLiteral("Tollward currently has no booking records loaded - please "
                                                        "provide a valid Booking records CSV name!"));
        return;
    }

    // The dialog chooses the steps.
    TfmTollwardGoLive dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const bool clear = dialog.cbClearTollwardRecords->isChecked();
    const bool remove = dialog.cbRemoveUnencryptedBookings->isChecked();
    const bool fetch = dialog.cbFetchData->isChecked();
    cbSaveTransformedSpreadsheet->setChecked(false);
    QString summary;
    bool allDone = true;
    const auto add = [&](GoLiveStep step, const GoLiveResult &result) {
        summary += GoLiveSummaryLine(step, result);
        allDone = allDone && result.Done && result.Note.isEmpty();
    };

    // Clearing the sign-in records, after a question.
    if (clear
        && m_services.prompter->question(
            QStringLiteral("Are you SURE you want to clear all existing sign-in records? "
                           "- \r\n(If you do so by mistake, there are backups, but...)"))) {
        // Its own backup, read back before anything is cleared; its failure is told in the summary.
        const GoLiveClearing clearing{EventFileNamePart(), DateTimeFromQDateTime(m_services.clock->now()),
                                      edTollward->text()};
        const GoLiveResult result = ClearSignInRecordsWithBackup(*dmGate, Filter->text(), cbHideSignIns->isChecked(),
                                                                 clearing);
        add(GoLiveStep::Clear, result);
        RefreshTitle();
        RefreshSignInCount();
        // A new Go Live stamp: which other gates belong to this run of the event changes.
        if (m_sharedGates)
            m_sharedGates->RequestRead();
    }

    // Removing the unencrypted bookings CSV.
    if (remove) {
        // A walk-up being signed in (kept when the filter was cleared) is no booking: its line
        // reaches no file but as a gate record.
        const GoLiveResult result = RemoveBookingsCsv(
            BookingLinesToKeep(BookingLines, m_signIn.WalkUpLine), ResolvePath(DataFolder(), edRawBookingsInfo->text()),
            ProgramFolder(), [this] {
                m_services.prompter->information(
                    QStringLiteral("If you have any CSV files open in Excel or a text editor, please close them now!"
                                   "\r\nPlease also consider manually deleting any Tollward-<date>.csv export files "
                                   "which are no longer needed."));
            });
        add(GoLiveStep::Remove, result);
    }

    // Fetching the registry. A failed New Zealand download ends Go Live here, shown as the
    // fetch's error; a cancelled fetch has said so, and the summary tells what is left to do.
    if (fetch) {
        int australian = 0;
        bool cancelled = false;
        try {
            australian = btnFetchClick();
        } catch (const FetchCancelled &) {
            cancelled = true;
        }
        // A download refused as not looking like a member list left its country as it was.
        if (!cancelled && !m_fetchRefusal.isEmpty())
            add(GoLiveStep::Fetch,
                GoLiveResult::notDone(QStringLiteral("the registry was not fully updated - check the registry "
                                                     "website, then click Fetch on the Setup page"),
                                      m_fetchRefusal));
        else
            add(GoLiveStep::Fetch, FetchResult(australian, cancelled));
    }

    // The summary: a step left undone makes it a warning, so it is not read past as a success.
    if (allDone)
        m_services.prompter->information(GoLiveSummaryText(summary));
    else
        m_services.prompter->warning(GoLiveSummaryText(summary));
}
