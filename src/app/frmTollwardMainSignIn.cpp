// The Sign-in page's handlers: each reads the work area's edit boxes into the sign-in
// state, forwards its event to the sign-in rules, and renders the state again. The rules
// decide; this file only shows their answer.
#include "app/frmTollwardMain.h"

#include "app/SharedGatesWatch.h"
#include "gate/dmTollward.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "registry/dmMRVAReg.h"
#include "signin/GateRecordLine.h"
#include "signin/Matching.h"
#include "signin/Membership.h"
#include "signin/SignInCount.h"
#include "signin/SignInMessages.h"
#include "signin/SignInScreen.h"
#include "util/mrvaUtils.h"
#include "widgets/DesignedSize.h"
#include "widgets/Guarded.h"
#include "widgets/Palette.h"
#include "widgets/TClickLabel.h"
#include "widgets/TDataSetModel.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

namespace {

const QStringList idMethods{IDCardOrOther, IDMinorNoNeed, IDPersonallyKnown};
const QStringList payMethods{PaidCash, PaidEFTPOS, PaidInternet};

// The words a screen reader gives for a mark, beside its colour.
QString markDescription(TaskMark mark)
{
    switch (mark) {
    case TaskMark::ToDo: return QStringLiteral("to do");
    case TaskMark::Done: return QStringLiteral("done");
    case TaskMark::NotNeeded: break;
    }
    return QString();
}

QString markColour(TaskMark mark)
{
    switch (mark) {
    case TaskMark::ToDo: return Palette::ToDo.name();
    case TaskMark::Done: return Palette::Done.name();
    case TaskMark::NotNeeded: break;
    }
    return QString();
}

// Keys with which a grid moves its cursor: the arrows, the page keys, and typed letters (which
// jump to the next row beginning with them).
bool movesGridCursor(const QKeyEvent &key)
{
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: break;
    }
    return !key.text().isEmpty() && key.text().at(0).isPrint() && key.key() != Qt::Key_Space
           && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// A group box's caption with the mark in words in front, as the reminders carry theirs
// (a caption that starts with a blank has its own space after the mark).
QString markedCaption(const QString &caption, TaskMark mark)
{
    const QString gap = caption.startsWith(u' ') ? QString() : QStringLiteral(" ");
    switch (mark) {
    case TaskMark::ToDo: return QStringLiteral("TO DO -") + gap + caption;
    case TaskMark::Done: return QStringLiteral("DONE -") + gap + caption;
    case TaskMark::NotNeeded: break;
    }
    return caption;
}

void setTextIfChanged(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

// A reminder text: its mark is in the text already ("TO DO - ", "DONE - ").
void showReminder(TClickLabel *label, const Reminder &reminder)
{
    label->setText(reminder.Text);
    label->setChecked(reminder.Mark == TaskMark::Done);
    const QString colour = markColour(reminder.Text.trimmed().isEmpty() ? TaskMark::NotNeeded : reminder.Mark);
    label->setStyleSheet(colour.isEmpty() ? QString() : QStringLiteral("color: %1;").arg(colour));
    label->setAccessibleDescription(markDescription(reminder.Mark));
}

// A membership button: colour, bold when done, and an icon that says the mark without colour.
void showButtonMark(QPushButton *button, TaskMark mark)
{
    const QString colour = markColour(mark);
    QString sheet;
    if (!colour.isEmpty())
        sheet = QStringLiteral("color: %1;").arg(colour);
    if (mark == TaskMark::Done)
        sheet += QStringLiteral(" font-weight: bold;");
    button->setStyleSheet(sheet);
    QIcon icon;
    if (mark == TaskMark::ToDo)
        icon = button->style()->standardIcon(QStyle::SP_MessageBoxWarning);
    else if (mark == TaskMark::Done)
        icon = button->style()->standardIcon(QStyle::SP_DialogApplyButton);
    button->setIcon(icon);
    button->setAccessibleDescription(markDescription(mark));
}

void showChoice(QButtonGroup *group, const QStringList &items, const QString &chosen)
{
    const int id = int(items.indexOf(chosen));
    if (group->checkedId() == id)
        return;
    if (id >= 0) {
        group->button(id)->setChecked(true);
    } else if (QAbstractButton *checked = group->checkedButton()) {
        // An exclusive group never lets its last choice go by itself.
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

// The details list's columns: the captions' 40 (designed) pixels wider than the widest caption,
// the values' the rest of the list's width, never less than 10 pixels.
void sizeDetailsColumns(QTreeWidget *list, int captionMargin)
{
    int widest = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        widest = std::max(widest, QFontMetrics(item->font(0)).horizontalAdvance(item->text(0)));
    }
    const int captions = std::max(widest + captionMargin, 10);
    list->setColumnWidth(0, captions);
    list->setColumnWidth(1, std::max(list->viewport()->width() - captions, 10));
}

} // namespace

void TfmTollwardMain::wireSignInPage()
{
    connectGuarded(Filter, &QLineEdit::textChanged, this, &TfmTollwardMain::FilterChange);
    connectGuarded(acCancel, &QAction::triggered, this, [this] { ClearFilter(); });
    connectGuarded(grBook, &QTableView::clicked, this, &TfmTollwardMain::grBookCellClick);
    connectGuarded(acEventMember, &QAction::triggered, this, &TfmTollwardMain::acEventMemberExecute);
    connectGuarded(acIndemnity, &QAction::triggered, this, &TfmTollwardMain::acIndemnityExecute);
    connectGuarded(acSave, &QAction::triggered, this, &TfmTollwardMain::acSaveExecute);
    connectGuarded(acCasual, &QAction::triggered, this, &TfmTollwardMain::acCasualExecute);
    connectGuarded(acAffiliateMember, &QAction::triggered, this, &TfmTollwardMain::acAffiliateMemberExecute);
    connectGuarded(grReg, &QTableView::clicked, this, &TfmTollwardMain::grRegCellClick);
    connectGuarded(btnViewFullDetails, &QPushButton::clicked, this, &TfmTollwardMain::btnViewFullDetailsClick);
    connectGuarded(btnOwedOK, &QPushButton::clicked, this, &TfmTollwardMain::btnOwedOKClick);
    connectGuarded(btnOwedCancel, &QPushButton::clicked, this, &TfmTollwardMain::btnOwedCancelClick);
    connectGuarded(btnTransactionOK, &QPushButton::clicked, this, &TfmTollwardMain::btnTransactionOKClick);
    // Typing an amount or a number only offers its OK button.
    connect(ledOwedAmount, &QLineEdit::textEdited, btnOwedOK, [this] { btnOwedOK->setEnabled(true); });
    connect(ledTransactionNumber, &QLineEdit::textEdited, btnTransactionOK,
            [this] { btnTransactionOK->setEnabled(true); });
    connectGuarded(ledEditCarReg, &QLineEdit::textChanged, this, &TfmTollwardMain::SignedInEditChange);
    connectGuarded(ledEditGateNotes, &QLineEdit::textChanged, this, &TfmTollwardMain::SignedInEditChange);
    connectGuarded(acUpdateGateRecord, &QAction::triggered, this, &TfmTollwardMain::acUpdateGateRecordExecute);
    // The two small panels float over the payment box rather than taking room below it.
    pnlSpecial->layout()->removeWidget(pnlOwedAmount);
    pnlSpecial->layout()->removeWidget(pnlEFTPOSTransaction);
    connectGuarded(lblFilter, &TClickLabel::clicked, this, [this] { ClearFilter(); });
    connectGuarded(lblGroupSum, &TClickLabel::clicked, this, &TfmTollwardMain::lblGroupSumClick);
    connectGuarded(stMinor, &TClickLabel::clicked, this, [this] { ReminderClick(-1); });
    for (int i = 0; i < 6; ++i)
        connectGuarded(Action[i], &TClickLabel::clicked, this, [this, i] { ReminderClick(i); });
    connectGuarded(rgIDMethodItems, &QButtonGroup::idClicked, this, &TfmTollwardMain::rgIDMethodClick);
    connectGuarded(rgHowPaidItems, &QButtonGroup::idClicked, this, &TfmTollwardMain::rgHowPaidClick);
    // A click in ledGateNotes arrives through the window's event filter, which sees every
    // event of the application.
    ResetScreen(m_signIn, signInSettings());
    RenderSignIn();
}

bool TfmTollwardMain::signInEventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == Filter) {
        // From the filter box the keyboard works the bookings grid: Up and Down move its
        // current row, Enter picks that row as a click does.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            QKeyEvent move(QEvent::KeyPress, key->key(), key->modifiers());
            QCoreApplication::sendEvent(grBook, &move);
            return true;
        }
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if (grBook->model()->rowCount() > 0) {
            // The focus goes to the grid first, so the match judges the name as for a click.
            grBook->setFocus(Qt::OtherFocusReason);
            RunGuarded(*m_services.prompter, [this] { grBookCellClick(); });
        }
        return true;
    }
    if (event->type() == QEvent::KeyPress && (watched == grBook || watched == grReg)) {
        // Enter picks the grid's current row, as a click does, for those who work without a mouse;
        // in the registry Space does too. Moving the registry's cursor accepts nothing.
        auto *key = static_cast<QKeyEvent *>(event);
        const bool pick = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                          || (watched == grReg && key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier);
        if (pick) {
            RunGuarded(*m_services.prompter, [this, watched] {
                if (watched == grBook)
                    grBookCellClick();
                else
                    grRegCellClick();
            });
            return true;
        }
        // In the bookings grid the cursor shows the person it moves to: unsaved data is asked
        // about before it moves, and No keeps the row and the person.
        if (watched == grBook && movesGridCursor(*key))
            return !MayLeavePerson();
        return false;
    }
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        && watched == grBook->viewport()) {
        // A press on another row moves the cursor at once; one on the person's own row is a
        // click, whose handler asks.
        const QModelIndex at = grBook->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (at.isValid() && at.row() != grBook->currentIndex().row())
            return !MayLeavePerson();
        return false;
    }
    if (event->type() == QEvent::Resize && watched == lvDetails->viewport()) {
        // The panel was resized, or the full details' scroll bar came or went.
        sizeDetailsColumns(lvDetails, DesignedSize(40, font()));
        return false;
    }
    if (event->type() == QEvent::Resize && watched == pnlSpecial && pnlAlreadySignedIn->isVisible()) {
        pnlAlreadySignedIn->setGeometry(pnlSpecial->rect());
        return false;
    }
    if (watched == ledGateNotes && event->type() == QEvent::MouseButtonPress) {
        // Typing a note does not run the Save check; a click in the box does.
        RunGuarded(*m_services.prompter, [this] {
            pullSignInEdits();
            RenderSignIn();
        });
    }
    return false;
}

SignInSettings TfmTollwardMain::signInSettings() const
{
    SignInSettings settings;
    settings.Australia = cbAustralia->isChecked();
    settings.IDRequired = cbIDRequired->isChecked();
    settings.AdultFeeText = ledAdultEventMembershipFee->text();
    settings.ChildFeeText = ledChildEventMembershipFee->text();
    return settings;
}

// The edit boxes are the state's texts while the user types; each handler reads them first.
void TfmTollwardMain::pullSignInEdits()
{
    m_signIn.Numberplate = ledNumberplate->text();
    m_signIn.GateNotes = ledGateNotes->text();
    m_signIn.GatePerson = edTollward->text();
    m_signIn.TransactionNumber = ledTransactionNumber->text();
}

bool TfmTollwardMain::MayLeavePerson()
{
    bool mayLeave = false;
    RunGuarded(*m_services.prompter, [this, &mayLeave] { mayLeave = AskUnsavedData(); });
    return mayLeave;
}

bool TfmTollwardMain::AskUnsavedData()
{
    pullSignInEdits();
    if (!HasUnsavedData(m_signIn))
        return true;
    if (!m_services.prompter->question(SignInMessages::unsavedDataQuestion()))
        return false;
    ForgetUnsavedData(m_signIn);
    RenderSignIn();
    return true;
}

void TfmTollwardMain::FilterChange()
{
    if (AskUnsavedData())
        ChangeFilters();
}

void TfmTollwardMain::ChangeFilters()
{
    ForgetPeerSignIn();
    pullSignInEdits();
    const int dropped = FilterChanged(m_signIn, Filter->text().isEmpty(), signInSettings());
    if (dropped >= 0 && dropped < BookingLines.size())
        BookingLines.removeAt(dropped);
    RenderSignIn();
    ApplyRegistryFilter();
    if (dmGate && dmGate->cdsBookings.Active()) {
        // The bookings table's current row moves: the booking-selected refresh follows it.
        dmGate->SetTableFilter(Filter->text(), cbHideSignIns->isChecked(), dmGate->cdsBookings);
        dmGate->cdsBookings.First();
        RefreshTitle();
    }
    showDetails({});
    lblMundaneName->clear();
    m_detailsShown = false;
    RenderSignIn();
}

bool TfmTollwardMain::ClearFilter()
{
    if (!AskUnsavedData())
        return false;
    {
        const QSignalBlocker quiet(Filter);
        Filter->clear();
    }
    if (PageControl->currentWidget() == SignIn && isVisible())
        Filter->setFocus();
    ChangeFilters();
    return true;
}

void TfmTollwardMain::cbHideSignInsClick()
{
    if (AskUnsavedData()) {
        ClearFilter();
        return;
    }
    const QSignalBlocker quiet(cbHideSignIns);
    cbHideSignIns->setChecked(!cbHideSignIns->isChecked());
}

void TfmTollwardMain::grBookCellClick()
{
    const bool refreshedByPress = m_rowMovedByPress && !m_signIn.NoSelection && m_signIn.WalkUpLine == -1;
    m_rowMovedByPress = false;
    if (!dmGate || !AskUnsavedData())
        return;
    const int dropped = BookingClicked(m_signIn);
    if (dropped >= 0 && dropped < BookingLines.size())
        BookingLines.removeAt(dropped);
    if (refreshedByPress)
        RenderSignIn();
    else
        BookingSelectedRefresh();
}

void TfmTollwardMain::showDetails(const QList<SummaryRow> &rows)
{
    lvDetails->clear();
    QFont bold = lvDetails->font();
    bold.setBold(true);
    for (const SummaryRow &row : rows) {
        auto *item = new QTreeWidgetItem(lvDetails, {row.Caption, row.Value});
        item->setFont(0, bold);
        item->setForeground(0, QColor(Qt::darkBlue));
    }
    sizeDetailsColumns(lvDetails, DesignedSize(40, font()));
    lvDetails->scrollToTop();
}

void TfmTollwardMain::showSummary(KeepTyped keepTyped)
{
    pullSignInEdits();
    showSummary(BuildSummary(m_signIn, *dmGate, BookingLines, signInSettings(), keepTyped));
}

void TfmTollwardMain::showSummary(const SummaryResult &summary)
{
    lvDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showDetails(summary.Rows);
    m_detailsShown = summary.Shown;
    lblMundaneName->setText(summary.MundaneName);
    CurrentBookingRow = m_signIn.CurrentBookingRow;
    if (!summary.SignedInGateID.isEmpty()) {
        const bool found = dmGate->cdsGate.Active() && dmGate->FindGateRecord(summary.SignedInGateID);
        acUpdateGateRecord->setEnabled(false);
        acUpdateGateRecord->setText(QStringLiteral("Update Gate Record ") + summary.SignedInGateID);
        // No record of that Gate ID (deleted in the editor): nothing to update, so no other record is offered,
        // and the panel says why.
        btnUpdateGateRecord->setVisible(found);
        ledEditCarReg->parentWidget()->setVisible(found);
        ledEditGateNotes->parentWidget()->setVisible(found);
        const TClientDataSet &records = dmGate->cdsGate;
        findChild<QLabel *>(QStringLiteral("lblAlreadySignedIn"))
            ->setText(found ? SignedInAsText(
                                  summary.SignedInGateID, records.FieldByName(QStringLiteral("Date")).AsString(),
                                  records.FieldByName(QStringLiteral("GatePerson")).AsString(), m_services.clock->now())
                                  + AlreadySignedInText()
                            : QStringLiteral("\r\nThe gate record ") + summary.SignedInGateID
                                  + QStringLiteral(" of this booking no longer exists - ask the Gate steward."));
        ledEditCarReg->setText(found ? records.FieldByName(QStringLiteral("Numberplate")).AsString() : QString());
        ledEditGateNotes->setText(found ? records.FieldByName(QStringLiteral("GateNotes")).AsString() : QString());
        acUpdateGateRecord->setEnabled(false);
    }
    if (btnSignInHereToo)
        btnSignInHereToo->setVisible(false);
    ShowPeerSignIn();
}

void TfmTollwardMain::BookingSelectedRefresh(KeepTyped keepTyped)
{
    if (!dmGate)
        return;
    showSummary(keepTyped);
    const SignInSettings settings = signInSettings();
    if (!m_signIn.NoSelection && dmMRVA && dmMRVA->cdsMembers.Active()) {
        const bool bookingsGridHasFocus = QApplication::focusWidget() == grBook;
        const MatchOutcome outcome = MatchBooking(m_signIn, dmMRVA->cdsMembers, bookingsGridHasFocus,
                                                  m_services.clock->now(), settings);
        // The grid was kept still while the table moved: bring the record it ended on into view.
        if (grReg->currentIndex().isValid())
            grReg->scrollTo(grReg->currentIndex());
        RenderSignIn();
        if (!outcome.Warning.isEmpty())
            m_services.prompter->warning(outcome.Warning);
    }
    RenderSignIn();
}

void TfmTollwardMain::rgIDMethodClick(int item)
{
    pullSignInEdits();
    if (item >= 0 && item < idMethods.size())
        ChooseIdentification(m_signIn, idMethods[item]);
    RenderSignIn();
}

void TfmTollwardMain::layOverPaymentBox(QWidget *panel, int minimumWidth)
{
    const QRect box = rgHowPaid->geometry();
    panel->setGeometry(box.left(), box.top(), std::max(box.width(), minimumWidth), panel->sizeHint().height());
    if (!panel->isVisible()) {
        panel->show();
        panel->raise();
    }
}

void TfmTollwardMain::rgHowPaidClick(int item)
{
    pullSignInEdits();
    if (ShiftDown) {
        // Shift: correct the amount instead; the payment stays to do.
        ledOwedAmount->setText(FormatPlainAmount(m_signIn.BookingOwed));
        btnOwedOK->setEnabled(false);
        m_signIn.OwedPanelOpen = true;
        RenderSignIn();
        ledOwedAmount->setFocus();
        return;
    }
    if (item < 0 || item >= payMethods.size())
        return;
    ChoosePayment(m_signIn, payMethods[item]);
    if (payMethods[item] == PaidEFTPOS && cbEFTPOSTransactionRequired->isChecked()) {
        btnTransactionOK->setEnabled(false);
        m_signIn.TransactionPanelOpen = true;
    }
    RenderSignIn();
    if (m_signIn.TransactionPanelOpen)
        ledTransactionNumber->setFocus();
}

void TfmTollwardMain::btnOwedOKClick()
{
    pullSignInEdits();
    const QString text = ledOwedAmount->text();
    if (!AcceptOwedAmount(m_signIn, text, signInSettings())) {
        m_services.prompter->warning(SignInMessages::invalidOwedAmount(text));
        return;
    }
    m_signIn.OwedPanelOpen = false;
    RenderSignIn();
}

void TfmTollwardMain::btnOwedCancelClick()
{
    m_signIn.OwedPanelOpen = false;
    RenderSignIn();
}

void TfmTollwardMain::btnTransactionOKClick()
{
    pullSignInEdits();
    m_signIn.TransactionPanelOpen = false;
    RenderSignIn();
}

void TfmTollwardMain::grRegCellClick()
{
    if (!dmGate || !dmMRVA || !AskUnsavedData())
        return;
    m_signIn.NoSelection = false;
    showSummary(KeepTyped::Yes);
    AcceptRegistryRow(m_signIn, ReadRegistryPerson(dmMRVA->cdsMembers), CurrentRecordCounter(dmGate->cdsBookings) >= 1,
                      m_services.clock->now(), signInSettings());
    RenderSignIn();
}

void TfmTollwardMain::btnViewFullDetailsClick()
{
    if (!dmGate || m_signIn.NoSelection)
        return;
    pullSignInEdits();
    if (m_signIn.FullDetails) {
        // Back to the summary, built afresh as when the booking was selected; what was typed stays.
        if (m_signIn.WalkUpLine == -1) {
            BookingSelectedRefresh(KeepTyped::Yes);
        } else {
            showSummary(KeepTyped::Yes);
            RenderSignIn();
        }
        grBook->setFocus();
        return;
    }
    const QStringList row = PersonBookingRow(m_signIn, *dmGate, BookingLines);
    const QStringList headings = BookingLines.isEmpty() ? QStringList() : SplitCommaText(BookingLines.first());
    QList<SummaryRow> rows;
    for (qsizetype i = 0; i < headings.size(); ++i)
        if (!headings[i].trimmed().isEmpty())
            rows.append({TidyColumnTitle(headings[i]), i < row.size() ? row[i] : QString()}); // short lines: empty
    if (m_signIn.WalkUpLine != -1)
        lblMundaneName->setText(m_signIn.WalkUpName);
    m_signIn.FullDetails = true;
    showDetails(rows);
    lvDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lvDetails->setFocus();
    RenderSignIn();
}

void TfmTollwardMain::lblGroupSumClick()
{
    GroupSumClick(m_signIn);
    lblGroupSum->setText(GroupSumText(m_signIn)); // shown even when it comes back to zero
    RenderSignIn();
}

void TfmTollwardMain::SignedInEditChange()
{
    if (!dmGate || !pnlAlreadySignedIn->isVisible() || !btnUpdateGateRecord->isVisible() || !dmGate->cdsGate.Active())
        return;
    const bool changed = ledEditCarReg->text() != dmGate->cdsGate.FieldByName(QStringLiteral("Numberplate")).AsString()
                         || ledEditGateNotes->text()
                                != dmGate->cdsGate.FieldByName(QStringLiteral("GateNotes")).AsString();
    acUpdateGateRecord->setEnabled(changed);
}

void TfmTollwardMain::acUpdateGateRecordExecute()
{
    if (!dmGate || !btnUpdateGateRecord->isVisible())
        return;
    // The same value rule as Save: the record's line cannot carry a double quote.
    dmGate->UpdateGateRecord(QuotesToApostrophes(ledEditCarReg->text()), QuotesToApostrophes(ledEditGateNotes->text()));
    acUpdateGateRecord->setEnabled(false);
    RefreshSignInCount();
}

void TfmTollwardMain::RefreshSignInCount()
{
    if (!dmGate) {
        lblSignInCount->clear();
        return;
    }
    // The other gates' view, while a shared gates folder is set; without one, this gate alone.
    const std::shared_ptr<const SharedGatesView> view = m_sharedGates && !m_sharedGates->Folder().isEmpty()
                                                            ? m_sharedGates->View()
                                                            : nullptr;
    const TDateTime now = DateTimeFromQDateTime(m_services.clock->now());
    const SignInCount count = CountSignIns(dmGate->cdsBookings, dmGate->cdsGate, now, view.get());
    lblSignInCount->setText(SignInCountText(count, view.get(), now));
}

void TfmTollwardMain::ReminderClick(int reminder)
{
    pullSignInEdits();
    ToggleReminder(reminder < 0 ? m_signIn.Minor : m_signIn.Actions[size_t(reminder)]);
    RenderSignIn();
}

void TfmTollwardMain::acEventMemberExecute()
{
    pullSignInEdits();
    const SignInSettings settings = signInSettings();
    const bool shift = ShiftDown;
    if (shift)
        m_services.prompter->information(SignInMessages::shiftNoFee());
    const bool yes = m_services.prompter->question(SignInMessages::eventMembershipQuestion(settings.Australia));
    EventMemberAnswered(m_signIn, shift, yes, settings);
    ShiftDown = false;
    RenderSignIn();
}

void TfmTollwardMain::acIndemnityExecute()
{
    pullSignInEdits();
    IndemnityAnswered(m_signIn, m_services.prompter->question(SignInMessages::indemnityQuestion()));
    RenderSignIn();
}

void TfmTollwardMain::acSaveExecute()
{
    if (!dmGate)
        return;
    pullSignInEdits();
    if (!SaveCheck(m_signIn, dmGate).Enabled)
        return;
    NoteAlsoAt();
    const SignInSaveResult result = SaveSignIn(m_signIn, *dmGate, BookingLines, signInSettings(),
                                               m_services.clock->now());
    if (!result.Stored) {
        // The person stays on screen, notes and all, to be noted by hand.
        RenderSignIn();
        m_services.prompter->information(result.FailureMessage);
        return;
    }
    ForgetPeerSignIn();
    RenderSignIn();
    RefreshSignInCount();
    ClearFilter();
}

void TfmTollwardMain::RenderSignIn()
{
    const SignInState &s = m_signIn;
    const bool selected = !s.NoSelection;
    // Its colours say whether a sign-in runs and which record is accepted.
    if (m_registryModel)
        m_registryModel->refreshColours();

    lblFilter->setStyleSheet(
        Filter->text().isEmpty() ? QString() : QStringLiteral("QLabel { background: %1; }").arg(Palette::Lime.name()));
    acCancel->setEnabled(selected || !Filter->text().isEmpty());
    btnViewFullDetails->setEnabled(selected && m_detailsShown);
    btnViewFullDetails->setText(s.FullDetails ? QStringLiteral("Summary") : QStringLiteral("Full Details"));

    // The work area: open membership tasks, reminders, identification, payment, the typed texts.
    const QStringList openTasks = OpenMembershipTasks(s);
    QStringList taskLines;
    for (const QString &task : openTasks)
        taskLines << QStringLiteral("TO DO - ") + task;
    stOpenTasks->setText(taskLines.join(u'\n'));
    stOpenTasks->setVisible(!taskLines.isEmpty());
    showReminder(stMinor, s.Minor);
    for (size_t i = 0; i < s.Actions.size(); ++i)
        showReminder(Action[i], s.Actions[i]);
    showChoice(rgIDMethodItems, idMethods, s.IDMethod);
    rgIDMethod->setTitle(markedCaption(QStringLiteral(" How was this person identified? "), s.IDMark));
    const QString idColour = markColour(s.IDMark);
    rgIDMethod->setStyleSheet(idColour.isEmpty() ? QString()
                                                 : QStringLiteral("QGroupBox#rgIDMethod { color: %1; }").arg(idColour));
    rgIDMethod->setAccessibleDescription(markDescription(s.IDMark));

    showChoice(rgHowPaidItems, payMethods, s.HowPaid);
    rgHowPaid->setTitle(s.PaymentBoxOpen ? markedCaption(s.PaymentCaption, s.PaymentMark) : QString());
    const QColor paidColour = s.PaymentMark == TaskMark::Done ? Palette::Done : Palette::ToDo;
    rgHowPaid->setStyleSheet(
        QStringLiteral("QGroupBox#rgHowPaid { color: %1; font-weight: bold; }").arg(paidColour.name()));
    rgHowPaid->setAccessibleDescription(s.PaymentBoxOpen ? markDescription(s.PaymentMark) : QString());
    if (m_signInConnected) // until start-up collapses it, the box keeps its designed height
        rgHowPaid->setFixedHeight(s.PaymentBoxOpen ? DesignedSize(46, font()) : 1);
    // The two small panels belong to the person they were opened for.
    // Laid over again at every render: the lines above the box come and go with the tasks.
    pnlSpecial->layout()->activate();
    const auto showOverPaymentBox = [this](QWidget *panel, bool open, int minimumWidth) {
        if (open)
            layOverPaymentBox(panel, minimumWidth);
        else
            panel->hide();
    };
    showOverPaymentBox(pnlOwedAmount, selected && s.OwedPanelOpen, 0);
    showOverPaymentBox(pnlEFTPOSTransaction, selected && s.TransactionPanelOpen, 600);

    setTextIfChanged(ledNumberplate, s.Numberplate);
    setTextIfChanged(ledGateNotes, s.GateNotes);
    setTextIfChanged(ledTransactionNumber, s.TransactionNumber);

    // Membership. Someone already signed in has nothing left to do here: no mark asks for it.
    const bool working = selected && !s.AlreadySignedIn;
    const auto markIfWorking = [working](TaskMark mark) { return working ? mark : TaskMark::NotNeeded; };
    showButtonMark(btnCasualBooking, markIfWorking(s.WalkUpMark));
    showButtonMark(btnEventMember, markIfWorking(s.EventMemberMark));
    showButtonMark(btnAffiliateMember, markIfWorking(s.AffiliateMemberMark));
    showButtonMark(btnIndemnity, markIfWorking(s.IndemnityEnabled ? s.IndemnityMark : TaskMark::NotNeeded));
    acEventMember->setEnabled(working && s.EventMemberEnabled);
    acAffiliateMember->setEnabled(working && s.AffiliateMemberEnabled);
    acIndemnity->setEnabled(working && s.IndemnityEnabled);
    if (!selected)
        stCasualBookingInfo->clear();

    // The already-signed-in panel covers the whole work area.
    pnlAlreadySignedIn->setVisible(selected && s.AlreadySignedIn);
    if (pnlAlreadySignedIn->isVisible()) {
        pnlAlreadySignedIn->setGeometry(pnlSpecial->rect());
        pnlAlreadySignedIn->raise();
    }

    // The designed "$0" stays until a sign-in is saved.
    if (s.GroupSum != 0 || s.LastAmount != 0)
        lblGroupSum->setText(GroupSumText(s));
    lblGroupSum->setStyleSheet(s.GroupSum != 0 ? Palette::TextColourStyle(Palette::Done) : QString());

    // A missing gate person: a red caption, and in words in the box and for screen readers.
    const bool gatePersonMissing = GatePersonMissing(s);
    lblTollward->setStyleSheet(gatePersonMissing ? Palette::TextColourStyle(Palette::ToDo) : QString());
    edTollward->setAccessibleDescription(gatePersonMissing ? markDescription(TaskMark::ToDo) : QString());
    const SaveCheckResult check = SaveCheck(s, dmGate);
    // The action keeps its caption "Save"; the button shows the check's (set after the
    // enabled state, whose change makes the button take the action's caption again).
    acSave->setEnabled(check.Enabled);
    btnSaveSignin->setText(check.Caption);
    // Beside a disabled Save, what it still needs; with nobody on screen, what was saved last.
    const QString needs = SaveNeedsText(check);
    lblSaveNeeds->setText(needs);
    lblSaveNeeds->setToolTip(needs);
    lblSaveNeeds->setVisible(!needs.isEmpty());
    btnSaveSignin->setAccessibleDescription(needs);
    lblLastSaved->setText(s.LastSaved);
    lblLastSaved->setVisible(!selected && !s.LastSaved.isEmpty());
}
