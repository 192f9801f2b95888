// The Sign-in page's two dialogs: a walk-up attendee entered through the walk-up dialog
// becomes a line of the booking line list that the sign-in then treats as a booking; an
// affiliate member's society and card number become the membership the sign-in records.
#include "app/frmTollwardMain.h"

#include "dialogs/frmTollwardAffiliate.h"
#include "dialogs/frmTollwardCasual.h"
#include "gate/dmTollward.h"
#include "platform/Clock.h"
#include "registry/dmMRVAReg.h"
#include "signin/Membership.h"
#include "signin/SignInScreen.h"
#include "signin/WalkUp.h"

#include <QCheckBox>
#include <QLocale>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>

namespace {

// Places a dialog with its top-left corner at the point, moved only as far as it takes to
// be seen whole on the screen.
void placeDialog(QDialog &dialog, QPoint topLeft, const QScreen *screen)
{
    dialog.adjustSize();
    if (screen) {
        const QRect room = screen->availableGeometry();
        const QSize size = dialog.frameGeometry().size();
        topLeft.setX(std::max(room.left(), std::min(topLeft.x(), room.right() + 1 - size.width())));
        topLeft.setY(std::max(room.top(), std::min(topLeft.y(), room.bottom() + 1 - size.height())));
    }
    dialog.move(topLeft);
}

// Shows the dialog modally; true when it was confirmed. The window takes the keyboard back
// afterwards, so its shortcuts work at once even where no window manager hands it back.
bool runDialog(QDialog &dialog, QWidget &window)
{
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    window.activateWindow();
    return confirmed;
}

} // namespace

void TfmTollwardMain::acCasualExecute()
{
    if (!dmGate)
        return;
    pullSignInEdits();
    const SignInSettings settings = signInSettings();
    // Green: a walk-up is being entered already, and keeps its name.
    if (m_signIn.WalkUpMark != TaskMark::Done) {
        ResetWorkArea(m_signIn, settings);
        m_signIn.WalkUpName.clear();
    }
    QString email;
    bool adult = false;
    if (m_signIn.RegistryMatch) {
        // The accepted registry record is the person's: the dialog starts from what it says.
        const RegistryPerson &person = m_signIn.Registry;
        email = person.Email;
        m_signIn.WalkUpName = person.FirstName + u' ' + person.LastName;
        adult = !person.Under18;
    }
    RenderSignIn();

    TfmTollwardCasual dialog(*m_services.prompter, this);
    const QDate today = m_services.clock->now().date();
    dialog.SetUp(m_casualPrices, m_signIn.WalkUpName, email, adult,
                 QLocale::system().dayName(today.dayOfWeek(), QLocale::ShortFormat));
    placeDialog(dialog, frameGeometry().topLeft() + QPoint(btnCasualBooking->mapTo(this, QPoint()).x() + 100, 60),
                screen());
    // Cancelled: a name taken from the registry stays, so the person is not changed unasked.
    if (!runDialog(dialog, *this))
        return;

    pullSignInEdits();
    const QString bookingId = NewWalkUpBookingID(TakenBookingIDs(dmGate->cdsBookings, dmGate->cdsGate),
                                                 *QRandomGenerator::global());
    showSummary(WalkUpConfirmed(m_signIn, *dmGate, BookingLines, dialog.Results(), bookingId, settings));
    RenderSignIn();
}

void TfmTollwardMain::acAffiliateMemberExecute()
{
    pullSignInEdits();
    TfmTollwardAffiliateInfo dialog(this);
    dialog.SetUp(m_signIn.AffiliateName, m_signIn.AffiliateMemberNumber, cbAustralia->isChecked());
    const QRect room = screen() ? screen()->geometry() : QRect();
    placeDialog(dialog,
                QPoint(frameGeometry().left() + btnAffiliateMember->mapTo(this, QPoint()).x() - 180, room.top() + 250),
                screen());
    if (!runDialog(dialog, *this))
        return;
    pullSignInEdits();
    AffiliateConfirmed(m_signIn, dialog.AffiliateName(), dialog.AffiliateMemberNumber(), signInSettings());
    RenderSignIn();
}
