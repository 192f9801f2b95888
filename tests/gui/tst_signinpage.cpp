// The Sign-in page driven end to end over fakes: a person found with the filter box,
// their booking clicked, the tasks worked through and the sign-in saved into the gate
// records file; a lapsed member signing in as an event member; a store that fails.
#include "SignInWindow.h"
#include "gate/dmTollward.h"
#include "platform/Http.h"
#include "registry/dmMRVAReg.h"
#include "registry/dmMRVNZREG.h"
#include "signin/SignInMessages.h"
#include "table/DateTime.h"
#include "widgets/DesignedSize.h"
#include "widgets/Palette.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>

using signinfixtures::Member;

class TestSignInPage : public QObject {
    Q_OBJECT

private slots:
    void currentMemberIsSignedInEndToEnd();
    void lapsedMemberSignsInAsEventMember();
    void failedStoreKeepsThePerson();
    void enterInTheBookingsGridPicksTheBooking();
    void shiftOnAPaymentCorrectsTheAmount();
    void signedInBookingOpensItsPanel();
    void signedInBookingWhoseRecordWasDeleted();
    void registryRowWithoutBookingNeedsAWalkUp();
    void enterInTheRegistryGridPicksTheRow();
    void fullDetailsAndBackToTheSummary();
    void detailsListAndWorkAreaFollowTheirPanels();
    void numberOfAnotherNameIsQueried();
    void clickOnAnotherBookingWarnsOnce();
    void reminderClickMarksItDone();
    void unsavedNoteSurvivesAnswerNo();
    void eftposPaymentTakesItsTransactionNumber();
    void personIsSignedInWithTheKeyboardAlone();
    void upDownAndEnterInTheFilterWorkTheBookingsGrid();
};

void TestSignInPage::currentMemberIsSignedInEndToEnd()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    QCOMPARE(control<QLabel>(win, "lblSignInCount")->text(),
             QStringLiteral("Signed in: 0 of 3 bookings (0 today), 0 walk-ups"));
    // Idle, nobody is there to identify, even under the ID rule.
    QCOMPARE(control<QGroupBox>(win, "rgIDMethod")->title(), QStringLiteral(" How was this person identified? "));
    QCOMPARE(control<QGroupBox>(win, "rgIDMethod")->accessibleDescription(), QString());
    w.pick(QStringLiteral("smith"));

    // The person's summary and tasks: only the identification is left to do.
    QCOMPARE(control<QLabel>(win, "lblMundaneName")->text(), QStringLiteral("Ann Smith"));
    QCOMPARE(control<QTreeWidget>(win, "lvDetails")->topLevelItemCount(), 1);
    QCOMPARE(control<QTreeWidget>(win, "lvDetails")->topLevelItem(0)->text(0), QStringLiteral("Ticket"));
    QCOMPARE(control<QTreeWidget>(win, "lvDetails")->topLevelItem(0)->text(1), QStringLiteral("Adult weekend"));
    QCOMPARE(signinfixtures::currentMember(w.registry.cdsMembers), 4123); // the match
    const QModelIndex matched = control<QTableView>(win, "grReg")->currentIndex();
    QCOMPARE(matched.siblingAtColumn(3).data().toString(), QStringLiteral("4123")); // shown in the registry grid
    QCOMPARE(control<QGroupBox>(win, "rgIDMethod")->accessibleDescription(), QStringLiteral("to do"));
    QVERIFY(control<QGroupBox>(win, "rgIDMethod")->title().startsWith(QLatin1String("TO DO - ")));
    QVERIFY(!control<QAction>(win, "acEventMember")->isEnabled()); // current: no membership decision
    QCOMPARE(control<QPushButton>(win, "btnEventMember")->accessibleDescription(), QString());
    QVERIFY(!control<QAction>(win, "acSave")->isEnabled());
    QCOMPARE(control<QPushButton>(win, "btnSaveSignin")->text(), QStringLiteral("Save Gate Record"));
    QCOMPARE(control<QGroupBox>(win, "rgHowPaid")->height(), 1); // nothing owed
    QVERIFY(control<QAction>(win, "acCancel")->isEnabled());

    w.click("rgIDMethod_0");
    QCOMPARE(control<QGroupBox>(win, "rgIDMethod")->accessibleDescription(), QStringLiteral("done"));
    QVERIFY(control<QGroupBox>(win, "rgIDMethod")->title().startsWith(QLatin1String("DONE - ")));
    QVERIFY(control<QAction>(win, "acSave")->isEnabled());
    QCOMPARE(control<QPushButton>(win, "btnSaveSignin")->text(), QStringLiteral("Save Record # A001"));
    QCOMPARE(w.complaints(), QStringList());

    w.click("btnSaveSignin");
    QCOMPARE(w.complaints(), QStringList());
    QCOMPARE(w.storedRecords(),
             (QList<QStringList>{{"A001", "B12", "4123", "Current", "", "", "", "Card or other ID", "JB"}}));
    QCOMPARE(w.bookingGateId(QStringLiteral("B12")), QStringLiteral("A001"));
    // Counted over all bookings, not the one the filter showed at Save.
    QCOMPARE(control<QLabel>(win, "lblSignInCount")->text(),
             QStringLiteral("Signed in: 1 of 3 bookings (1 today), 0 walk-ups"));
    // Idle again, ready for the next person.
    QCOMPARE(control<QLineEdit>(win, "Filter")->text(), QString());
    QVERIFY(win.SignInStateOnScreen().NoSelection);
    QCOMPARE(control<QLabel>(win, "lblMundaneName")->text(), QString());
    QCOMPARE(control<QTreeWidget>(win, "lvDetails")->topLevelItemCount(), 0);
    QVERIFY(!control<QAction>(win, "acSave")->isEnabled());
    QVERIFY(!control<QAction>(win, "acCancel")->isEnabled());
    QCOMPARE(control<QGroupBox>(win, "rgIDMethod")->title(), QStringLiteral(" How was this person identified? "));
    QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(win, "Filter"));

    // The next day the bookings imported again count afresh: Ann's sign-in is no longer today's.
    w.f.clock.time = w.f.clock.time.addDays(1);
    w.f.fileDialogs.answers = {w.f.programFolder() + QStringLiteral("bookings.csv")};
    control<QPushButton>(win, "btnBrowse")->click();
    QCOMPARE(w.complaints(), QStringList());
    QCOMPARE(control<QLabel>(win, "lblSignInCount")->text(),
             QStringLiteral("Signed in: 1 of 3 bookings (0 today), 0 walk-ups"));
}

void TestSignInPage::lapsedMemberSignsInAsEventMember()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    w.pick(QStringLiteral("osmium"));
    QCOMPARE(control<QLabel>(win, "lblMundaneName")->text(), QStringLiteral("Bob Osmium"));
    QVERIFY(control<QAction>(win, "acEventMember")->isEnabled());
    QCOMPARE(control<QPushButton>(win, "btnEventMember")->accessibleDescription(), QStringLiteral("to do"));

    w.f.prompter.answers = {true};
    w.click("btnEventMember");
    QCOMPARE(w.f.prompter.texts(FakePrompter::Question),
             QStringList{QStringLiteral("EVENT MEMBERSHIP/INDEMNITY FORM REQUIRED\r\nAs a non-current member, the "
                                        "attendee needs to complete an event membership/indemnity form\r\n\r\n- "
                                        "is this underway?")});
    QCOMPARE(control<QPushButton>(win, "btnEventMember")->accessibleDescription(), QStringLiteral("done"));
    QVERIFY(control<QPushButton>(win, "btnEventMember")->font().bold()); // done: green and bold
    QVERIFY(!control<QPushButton>(win, "btnAffiliateMember")->font().bold());
    // The fee opens the payment box, to do.
    QVERIFY(control<QGroupBox>(win, "rgHowPaid")->height() > 1);
    QCOMPARE(control<QGroupBox>(win, "rgHowPaid")->title(), QStringLiteral("TO DO - Funds owed: $10.00 - how paid?"));
    QCOMPARE(control<QGroupBox>(win, "rgHowPaid")->accessibleDescription(), QStringLiteral("to do"));

    w.click("rgIDMethod_2");
    QVERIFY(!control<QAction>(win, "acSave")->isEnabled()); // still unpaid
    w.click("rgHowPaid_0");
    QCOMPARE(control<QGroupBox>(win, "rgHowPaid")->accessibleDescription(), QStringLiteral("done"));
    QVERIFY(!control<QAction>(win, "acSave")->isEnabled()); // the reminder is still to do
    QTest::mouseClick(control<TClickLabel>(win, "Action1"), Qt::LeftButton);
    QVERIFY(control<QAction>(win, "acSave")->isEnabled());
    QTest::keyClick(&win, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w.storedRecords(),
             (QList<QStringList>{{"A001", "B1", "77", "Event", "10.00", "10.00", "Cash", "Personally known", "JB"}}));
    QCOMPARE(control<TClickLabel>(win, "lblGroupSum")->text(), QStringLiteral("$10.00"));
    QCOMPARE(control<QLineEdit>(win, "Filter")->text(), QString());
    QVERIFY(!control<QPushButton>(win, "btnEventMember")->font().bold()); // the screen reset gives it the normal style
    // The group sum is cleared from the keyboard as by a click.
    control<TClickLabel>(win, "lblGroupSum")->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), control<TClickLabel>(win, "lblGroupSum"));
    QTest::keyClick(control<TClickLabel>(win, "lblGroupSum"), Qt::Key_Space);
    QCOMPARE(control<TClickLabel>(win, "lblGroupSum")->text(), QStringLiteral("$0.00"));
}

void TestSignInPage::failedStoreKeepsThePerson()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    // Where the gate records file belongs stands a folder: the store cannot write it.
    QFile::remove(win.GateRecordsFileName());
    QVERIFY(QDir().mkpath(win.GateRecordsFileName()));
    w.pick(QStringLiteral("smith"));
    w.click("rgIDMethod_0");
    control<QLineEdit>(win, "ledGateNotes")->setText(QStringLiteral("Tent at the gate"));
    QVERIFY(control<QAction>(win, "acSave")->isEnabled());

    w.click("btnSaveSignin");
    QStringList told = w.f.prompter.texts(FakePrompter::Information);
    told.removeFirst(); // the start-up's note on the new registry file
    QCOMPARE(told.size(), 1);
    // A file that cannot be written is the disk's fault, and the message says so.
    QVERIFY2(told[0].startsWith(QLatin1String("This person's record was NOT saved: the gate records file could not "
                                              "be written.")),
             qPrintable(told[0]));
    QVERIFY2(told[0].contains(QLatin1String("booking data is not the problem")), qPrintable(told[0]));
    QCOMPARE(w.gate.cdsBookings.FieldByName(QStringLiteral("Gate ID")).AsString(), QString());
    QCOMPARE(control<QLabel>(win, "lblMundaneName")->text(), QStringLiteral("Ann Smith"));
    QCOMPARE(control<QLineEdit>(win, "Filter")->text(), QStringLiteral("smith"));
    QCOMPARE(control<QLineEdit>(win, "ledGateNotes")->text(), QStringLiteral("Tent at the gate"));
    QCOMPARE(control<QButtonGroup>(win, "rgIDMethodItems")->checkedId(), 0);
    QCOMPARE(control<TClickLabel>(win, "lblGroupSum")->text(), QStringLiteral("$0"));
}

void TestSignInPage::enterInTheBookingsGridPicksTheBooking()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    QTest::keyClicks(control<QLineEdit>(win, "Filter"), QStringLiteral("o"));
    QCOMPARE(control<QLabel>(win, "lblMundaneName")->text(), QString()); // filtering only: nobody chosen yet
    control<QTableView>(win, "grBook")->setFocus();
    QTest::keyClick(control<QTableView>(win, "grBook"), Qt::Key_Down);
    QTest::keyClick(control<QTableView>(win, "grBook"), Qt::Key_Return);
    QCOMPARE(control<QLabel>(win, "lblMundaneName")->text(),
             w.gate.cdsBookings.FieldByName(QStringLiteral("Mundane Name")).AsString());
    QVERIFY(!win.SignInStateOnScreen().NoSelection);
    // Esc abandons the sign-in.
    QTest::keyClick(control<QTableView>(win, "grBook"), Qt::Key_Escape);
    QCOMPARE(control<QLineEdit>(win, "Filter")->text(), QString());
    QCOMPARE(control<QLabel>(win, "lblMundaneName")->text(), QString());
    QVERIFY(win.SignInStateOnScreen().NoSelection);
}

void TestSignInPage::shiftOnAPaymentCorrectsTheAmount()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    w.pick(QStringLiteral("osmium"));
    w.f.prompter.answers = {true};
    w.click("btnEventMember");
    QVERIFY(control<QGroupBox>(win, "rgHowPaid")->height() > 1);

    // Shift held over a payment method, as gate staff correct the amount.
    QTest::keyPress(&win, Qt::Key_Shift, Qt::ShiftModifier);
    w.click("rgHowPaid_0");
    QTest::keyRelease(&win, Qt::Key_Shift, Qt::NoModifier);
    QVERIFY(control<QFrame>(win, "pnlOwedAmount")->isVisible());
    QCOMPARE(control<QLineEdit>(win, "ledOwedAmount")->text(), QStringLiteral("0.00"));
    QCOMPARE(control<QButtonGroup>(win, "rgHowPaidItems")->checkedId(), -1); // still to do
    QVERIFY(!control<QPushButton>(win, "btnOwedOK")->isEnabled());
    control<QLineEdit>(win, "ledOwedAmount")->selectAll();
    QTest::keyClicks(control<QLineEdit>(win, "ledOwedAmount"), QStringLiteral("abc"));
    w.click("btnOwedOK");
    QCOMPARE(w.f.prompter.texts(FakePrompter::Warning),
             QStringList{QStringLiteral("\"abc\" is not a valid amount - please try again.")});
    QVERIFY(control<QFrame>(win, "pnlOwedAmount")->isVisible());
    control<QLineEdit>(win, "ledOwedAmount")->selectAll();
    QTest::keyClicks(control<QLineEdit>(win, "ledOwedAmount"), QStringLiteral("5"));
    w.click("btnOwedOK");
    QVERIFY(!control<QFrame>(win, "pnlOwedAmount")->isVisible());
    // The box shows what Save will record: the corrected amount and the fee.
    QCOMPARE(control<QGroupBox>(win, "rgHowPaid")->title(), QStringLiteral("TO DO - Funds owed: $15.00 - how paid?"));
}

void TestSignInPage::signedInBookingOpensItsPanel()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    w.pick(QStringLiteral("smith"));
    w.click("rgIDMethod_0");
    control<QLineEdit>(win, "ledNumberplate")->setText(QStringLiteral("ABC123"));
    w.click("btnSaveSignin");
    QCOMPARE(w.bookingGateId(QStringLiteral("B12")), QStringLiteral("A001"));

    w.pick(QStringLiteral("smith"));
    QVERIFY(control<QFrame>(win, "pnlAlreadySignedIn")->isVisible());
    const QWidget *workArea = control(win, "pnlSpecial");
    QCOMPARE(control<QFrame>(win, "pnlAlreadySignedIn")->geometry(), workArea->rect());
    // It takes the work area's full size as the work area changes.
    auto *splitter = control<QSplitter>(win, "splBottom");
    const int before = workArea->width();
    splitter->setSizes({control(win, "pnlDetails")->minimumSizeHint().width(), win.width()});
    QTRY_VERIFY(workArea->width() > before);
    QCOMPARE(control<QFrame>(win, "pnlAlreadySignedIn")->geometry(), workArea->rect());
    QCOMPARE(control<QPushButton>(win, "btnUpdateGateRecord")->text(), QStringLiteral("Update Gate Record A001"));
    QCOMPARE(win.findChild<QLabel *>(QStringLiteral("lblAlreadySignedIn"))->text(),
             QStringLiteral("Signed in as A001 at %1 by JB").arg(w.f.clock.time.toString(QStringLiteral("hh:mm")))
                 + QStringLiteral("\r\nThis person is already signed in. If you need to edit their Car Reg or Gate "
                                  "Notes, use the fields below.\r\n\r\nIf you need to edit different information, "
                                  "ask the Gate steward to use the Gate Records button. If the steward is not "
                                  "around, add the info to the Gate Notes field for now, and remember to tell them "
                                  "later!"));
    QCOMPARE(control<QLineEdit>(win, "ledEditCarReg")->text(), QStringLiteral("ABC123"));
    QVERIFY(!control<QAction>(win, "acUpdateGateRecord")->isEnabled());
    control<QLineEdit>(win, "ledEditCarReg")->setText(QStringLiteral("XYZ999"));
    QVERIFY(control<QAction>(win, "acUpdateGateRecord")->isEnabled());
    control<QLineEdit>(win, "ledEditCarReg")->setText(QStringLiteral("ABC123"));
    QVERIFY(!control<QAction>(win, "acUpdateGateRecord")->isEnabled());
    control<QLineEdit>(win, "ledEditGateNotes")->setText(QStringLiteral("Late arrival"));
    w.click("btnUpdateGateRecord");
    QVERIFY(!control<QAction>(win, "acUpdateGateRecord")->isEnabled());
    QCOMPARE(w.complaints(), QStringList());
    FakePrompter prompter;
    FakeShell shell;
    TdmGate reader(prompter, shell);
    reader.LoadGateRecords(win.GateRecordsFileName());
    QVERIFY(reader.FindGateRecord(QStringLiteral("A001")));
    QCOMPARE(reader.cdsGate.FieldByName(QStringLiteral("GateNotes")).AsString(), QStringLiteral("Late arrival"));
}

void TestSignInPage::signedInBookingWhoseRecordWasDeleted()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    w.pick(QStringLiteral("smith"));
    w.click("rgIDMethod_0");
    w.click("btnSaveSignin");
    QCOMPARE(w.bookingGateId(QStringLiteral("B12")), QStringLiteral("A001"));
    QVERIFY(w.gate.FindGateRecord(QStringLiteral("A001")));
    w.gate.cdsGate.Delete(); // as the records editor would

    w.pick(QStringLiteral("smith"));
    QVERIFY(control<QFrame>(win, "pnlAlreadySignedIn")->isVisible());
    const auto *text = win.findChild<QLabel *>(QStringLiteral("lblAlreadySignedIn"));
    QCOMPARE(text->text(), QStringLiteral("\r\nThe gate record A001 of this booking no longer exists - ask the Gate "
                                          "steward."));
    QVERIFY(!control<QPushButton>(win, "btnUpdateGateRecord")->isVisible());
    QVERIFY(!control<QLineEdit>(win, "ledEditCarReg")->isVisible());
}

void TestSignInPage::registryRowWithoutBookingNeedsAWalkUp()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    QTest::keyClicks(control<QLineEdit>(win, "Filter"), QStringLiteral("quill"));
    QCOMPARE(control<QTableView>(win, "grBook")->model()->rowCount(), 0);
    QCOMPARE(control<QTableView>(win, "grReg")->model()->rowCount(), 1);
    QTest::mouseClick(control<QTableView>(win, "grReg")->viewport(), Qt::LeftButton, {},
                      control<QTableView>(win, "grReg")
                          ->visualRect(control<QTableView>(win, "grReg")->model()->index(0, 0))
                          .center());
    QVERIFY(!win.SignInStateOnScreen().NoSelection);
    QVERIFY(win.SignInStateOnScreen().RegistryMatch);
    QCOMPARE(control<QPushButton>(win, "btnCasualBooking")->accessibleDescription(), QStringLiteral("to do"));
    w.click("rgIDMethod_0");
    QVERIFY(!control<QAction>(win, "acSave")->isEnabled()); // a person without a booking is recorded as a walk-up
}

void TestSignInPage::enterInTheRegistryGridPicksTheRow()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    QTest::keyClicks(control<QLineEdit>(win, "Filter"), QStringLiteral("quill"));
    control<QTableView>(win, "grReg")->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), control<QTableView>(win, "grReg"));
    QTest::keyClick(control<QTableView>(win, "grReg"), Qt::Key_Return);
    QVERIFY(!win.SignInStateOnScreen().NoSelection);
    QVERIFY(win.SignInStateOnScreen().RegistryMatch);
    QCOMPARE(control<QPushButton>(win, "btnCasualBooking")->accessibleDescription(), QStringLiteral("to do"));
}

void TestSignInPage::fullDetailsAndBackToTheSummary()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    w.pick(QStringLiteral("smith"));
    w.click("rgIDMethod_0");
    QVERIFY(control<QPushButton>(win, "btnViewFullDetails")->isEnabled());
    w.click("btnViewFullDetails");
    QCOMPARE(control<QPushButton>(win, "btnViewFullDetails")->text(), QStringLiteral("Summary"));
    QCOMPARE(control<QTreeWidget>(win, "lvDetails")->topLevelItemCount(), 8); // every column of the booking file
    QCOMPARE(control<QTreeWidget>(win, "lvDetails")->topLevelItem(0)->text(0), QStringLiteral("Booking ID"));
    QCOMPARE(control<QTreeWidget>(win, "lvDetails")->topLevelItem(0)->text(1), QStringLiteral("B12"));
    w.click("btnViewFullDetails");
    QCOMPARE(control<QPushButton>(win, "btnViewFullDetails")->text(), QStringLiteral("Full Details"));
    QCOMPARE(control<QTreeWidget>(win, "lvDetails")->topLevelItemCount(), 1);
    QCOMPARE(control<QButtonGroup>(win, "rgIDMethodItems")->checkedId(), -1); // the summary is built afresh
    QCOMPARE(QApplication::focusWidget(), control<QTableView>(win, "grBook"));
}

namespace {

// What is wrong with the details list's sizes, or nothing: the caption column 40 designed pixels
// wider than its widest caption in bold, the value column the rest of the list's width (at
// least 10), the list 15 designed pixels narrower than its panel.
QString detailsListSizeFault(const TfmTollwardMain &win)
{
    const QTreeWidget *list = control<QTreeWidget>(win, "lvDetails");
    QFont bold = list->font();
    bold.setBold(true);
    int widest = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        widest = std::max(widest, QFontMetrics(bold).horizontalAdvance(list->topLevelItem(i)->text(0)));
    const int captions = widest + DesignedSize(40, win.font());
    if (list->columnWidth(0) != captions)
        return QStringLiteral("caption column %1, not %2").arg(list->columnWidth(0)).arg(captions);
    const int values = std::max(list->viewport()->width() - captions, 10);
    if (list->columnWidth(1) != values)
        return QStringLiteral("value column %1, not %2").arg(list->columnWidth(1)).arg(values);
    const int listWidth = control(win, "pnlDetails")->width() - DesignedSize(15, win.font());
    if (list->width() != listWidth)
        return QStringLiteral("list %1 wide, not %2").arg(list->width()).arg(listWidth);
    return QString();
}

// Where the gate notes box ends, from the work area's right edge.
int gateNotesGapToTheRight(const TfmTollwardMain &win)
{
    const QWidget *workArea = control(win, "pnlSpecial");
    return workArea->width()
           - control<QLineEdit>(win, "ledGateNotes")
                 ->mapTo(workArea, QPoint(control<QLineEdit>(win, "ledGateNotes")->width(), 0))
                 .x();
}

} // namespace

void TestSignInPage::detailsListAndWorkAreaFollowTheirPanels()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    win.findChild<QCheckBox *>(QStringLiteral("cbCollectCarRegistrations"))->setChecked(true);
    w.pick(QStringLiteral("smith"));
    QCOMPARE(control<QTreeWidget>(win, "lvDetails")->topLevelItem(0)->text(0), QStringLiteral("Ticket"));
    QCOMPARE(detailsListSizeFault(win), QString());
    w.click("btnViewFullDetails");
    QCOMPARE(control<QTreeWidget>(win, "lvDetails")->topLevelItemCount(), 8);
    QCOMPARE(detailsListSizeFault(win), QString());

    // The car registration sits in one row with the gate notes, which reach the work area's right margin.
    const int gap = gateNotesGapToTheRight(win);
    QCOMPARE(gap, control(win, "pnlSpecial")->layout()->contentsMargins().right());
    QCOMPARE(control<QLineEdit>(win, "ledNumberplate")->mapTo(&win, QPoint()).y(),
             control<QLineEdit>(win, "ledGateNotes")->mapTo(&win, QPoint()).y());
    QVERIFY(control<QLineEdit>(win, "ledNumberplate")->mapTo(&win, QPoint()).x()
            < control<QLineEdit>(win, "ledGateNotes")->mapTo(&win, QPoint()).x());

    // From the narrowest details panel the splitter allows to the widest.
    auto *splitter = control<QSplitter>(win, "splBottom");
    const QWidget *details = control(win, "pnlDetails");
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    const int narrowest = details->minimumSizeHint().width();
    const int widest = total - control(win, "pnlSpecial")->minimumSizeHint().width();
    QVERIFY(narrowest < widest);
    for (const int detailsWidth : {narrowest, (narrowest + widest) / 2, widest}) {
        splitter->setSizes({detailsWidth, total - detailsWidth});
        QTRY_COMPARE(details->width(), detailsWidth);
        QCOMPARE(detailsListSizeFault(win), QString());
        QCOMPARE(gateNotesGapToTheRight(win), gap);
    }
}

void TestSignInPage::numberOfAnotherNameIsQueried()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    QTest::keyClicks(control<QLineEdit>(win, "Filter"), QStringLiteral("roe"));
    control<QTableView>(win, "grBook")->setFocus();
    QTest::keyClick(control<QTableView>(win, "grBook"), Qt::Key_Return);
    QCOMPARE(signinfixtures::currentMember(w.registry.cdsMembers), 55); // taken by number all the same
    const QStringList warnings = w.f.prompter.texts(FakePrompter::Warning);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].startsWith(QLatin1String("The Registry name of Di Quill doesn't precisely match the\r\n"
                                                  "Booking name of Jane Roe for membership number 55.")),
             qPrintable(warnings[0]));
}

void TestSignInPage::clickOnAnotherBookingWarnsOnce()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    const auto clickRow = [&](const QString &name) {
        for (int row = 0; row < control<QTableView>(win, "grBook")->model()->rowCount(); ++row)
            if (control<QTableView>(win, "grBook")->model()->index(row, 0).data().toString() == name)
                QTest::mouseClick(control<QTableView>(win, "grBook")->viewport(), Qt::LeftButton, {},
                                  control<QTableView>(win, "grBook")
                                      ->visualRect(control<QTableView>(win, "grBook")->model()->index(row, 0))
                                      .center());
    };
    clickRow(QStringLiteral("Ann Smith"));
    QCOMPARE(control<QLabel>(win, "lblMundaneName")->text(), QStringLiteral("Ann Smith"));
    QCOMPARE(w.complaints(), QStringList());
    clickRow(QStringLiteral("Jane Roe"));
    QCOMPARE(control<QLabel>(win, "lblMundaneName")->text(), QStringLiteral("Jane Roe"));
    QCOMPARE(w.f.prompter.texts(FakePrompter::Warning).size(), 1);
}

void TestSignInPage::reminderClickMarksItDone()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    w.pick(QStringLiteral("osmium"));
    QLabel *reminder = control<TClickLabel>(win, "Action1");
    QCOMPARE(reminder->text(), QStringLiteral("TO DO - Bring lunch (Day)"));
    QCOMPARE(reminder->accessibleDescription(), QStringLiteral("to do"));
    QVERIFY(reminder->styleSheet().contains(Palette::ToDo.name()));
    QTest::mouseClick(reminder, Qt::LeftButton);
    QCOMPARE(reminder->text(), QStringLiteral("DONE - Bring lunch (Day)"));
    QCOMPARE(reminder->accessibleDescription(), QStringLiteral("done"));
    QVERIFY(reminder->styleSheet().contains(Palette::Done.name()));
    QTest::mouseClick(reminder, Qt::LeftButton);
    QCOMPARE(reminder->text(), QStringLiteral("TO DO - Bring lunch (Day)"));
}

void TestSignInPage::unsavedNoteSurvivesAnswerNo()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    w.pick(QStringLiteral("smith"));
    control<QLineEdit>(win, "ledGateNotes")->setText(QStringLiteral("Tent at the gate"));

    // No to the question: the hide box goes back, the filter and the person stay.
    w.f.prompter.answers = {false};
    QTest::mouseClick(control<QCheckBox>(win, "cbHideSignIns"), Qt::LeftButton, {},
                      QPoint(6, control<QCheckBox>(win, "cbHideSignIns")->height() / 2));
    QVERIFY(!control<QCheckBox>(win, "cbHideSignIns")->isChecked());
    QCOMPARE(w.f.prompter.texts(FakePrompter::Question), QStringList{SignInMessages::unsavedDataQuestion()});
    QCOMPARE(control<QLineEdit>(win, "Filter")->text(), QStringLiteral("smith"));
    QCOMPARE(control<QLabel>(win, "lblMundaneName")->text(), QStringLiteral("Ann Smith"));
    QCOMPARE(control<QLineEdit>(win, "ledGateNotes")->text(), QStringLiteral("Tent at the gate"));

    // Esc, answered No: nothing changes either; answered Yes: the note goes with the sign-in.
    w.f.prompter.answers = {false};
    QTest::keyClick(control<QLineEdit>(win, "Filter"), Qt::Key_Escape);
    QCOMPARE(control<QLineEdit>(win, "Filter")->text(), QStringLiteral("smith"));
    QCOMPARE(control<QLineEdit>(win, "ledGateNotes")->text(), QStringLiteral("Tent at the gate"));
    w.f.prompter.answers = {true};
    QTest::keyClick(control<QLineEdit>(win, "Filter"), Qt::Key_Escape);
    QCOMPARE(control<QLineEdit>(win, "Filter")->text(), QString());
    QCOMPARE(control<QLineEdit>(win, "ledGateNotes")->text(), QString());
    QVERIFY(win.SignInStateOnScreen().NoSelection);
}

void TestSignInPage::eftposPaymentTakesItsTransactionNumber()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    control<QCheckBox>(win, "cbEFTPOSTransactionRequired")->setChecked(true);
    w.pick(QStringLiteral("osmium"));
    w.f.prompter.answers = {true};
    w.click("btnEventMember");
    w.click("rgIDMethod_0");
    QTest::mouseClick(control<TClickLabel>(win, "Action1"), Qt::LeftButton);
    w.click("rgHowPaid_1");
    QVERIFY(control<QFrame>(win, "pnlEFTPOSTransaction")->isVisible());
    QCOMPARE(control<QFrame>(win, "pnlEFTPOSTransaction")->geometry().top(),
             control<QGroupBox>(win, "rgHowPaid")->geometry().top());
    QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(win, "ledTransactionNumber"));
    QVERIFY(!control<QPushButton>(win, "btnTransactionOK")->isEnabled());
    QTest::keyClicks(control<QLineEdit>(win, "ledTransactionNumber"), QStringLiteral("123456"));
    QVERIFY(control<QPushButton>(win, "btnTransactionOK")->isEnabled());
    w.click("btnTransactionOK");
    QVERIFY(!control<QFrame>(win, "pnlEFTPOSTransaction")->isVisible());
    w.click("btnSaveSignin");
    QCOMPARE(w.storedRecords(), (QList<QStringList>{{"A001", "B1", "77", "Event", "10.00", "10.00", "EFTPOS 123456",
                                                     "Card or other ID", "JB"}}));
}

namespace {

QString focusName()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("<none>");
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

} // namespace

void TestSignInPage::personIsSignedInWithTheKeyboardAlone()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    control<QLineEdit>(win, "Filter")->setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("Filter"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("osmium"));
    press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("grBook"));
    QCOMPARE(control<QLabel>(win, "lblMundaneName")->text(), QStringLiteral("Bob Osmium"));
    w.f.prompter.answers = {true};
    press(Qt::Key_E, Qt::AltModifier);
    QCOMPARE(control<QPushButton>(win, "btnEventMember")->accessibleDescription(), QStringLiteral("done"));

    // Tab leads through the work area top to bottom; Space works each task.
    for (int i = 0; i < 10 && focusName() != QLatin1String("rgIDMethod_0"); ++i)
        press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("rgIDMethod_0"));
    press(Qt::Key_Space);
    QCOMPARE(control<QGroupBox>(win, "rgIDMethod")->accessibleDescription(), QStringLiteral("done"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("rgHowPaid_0"));
    press(Qt::Key_Space);
    QCOMPARE(control<QGroupBox>(win, "rgHowPaid")->accessibleDescription(), QStringLiteral("done"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Action1"));
    QVERIFY(!control<QAction>(win, "acSave")->isEnabled());
    press(Qt::Key_Space);
    QCOMPARE(control<TClickLabel>(win, "Action1")->text(), QStringLiteral("DONE - Bring lunch (Day)"));
    QCOMPARE(control<TClickLabel>(win, "Action1")->accessibleDescription(), QStringLiteral("done"));
    QVERIFY(QAccessible::queryAccessibleInterface(control<TClickLabel>(win, "Action1"))->state().checked);
    press(Qt::Key_Space); // and back
    QVERIFY(!QAccessible::queryAccessibleInterface(control<TClickLabel>(win, "Action1"))->state().checked);
    QCOMPARE(control<TClickLabel>(win, "Action1")->text(), QStringLiteral("TO DO - Bring lunch (Day)"));
    press(Qt::Key_Space);
    QVERIFY(control<QAction>(win, "acSave")->isEnabled());
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("ledGateNotes"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("btnSaveSignin"));
    press(Qt::Key_Space);
    QCOMPARE(w.storedRecords(),
             (QList<QStringList>{{"A001", "B1", "77", "Event", "10.00", "10.00", "Cash", "Card or other ID", "JB"}}));
    QCOMPARE(focusName(), QStringLiteral("Filter"));
    QCOMPARE(w.complaints(), QStringList{SignInMessages::eventMembershipQuestion(true)});
}

void TestSignInPage::upDownAndEnterInTheFilterWorkTheBookingsGrid()
{
    SignInWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = *w.f.window;
    control<QLineEdit>(win, "Filter")->setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("Filter"));
    QTest::keyClicks(control<QLineEdit>(win, "Filter"), QStringLiteral("o"));
    QVERIFY(control<QTableView>(win, "grBook")->model()->rowCount() >= 2);
    const int first = control<QTableView>(win, "grBook")->currentIndex().row();
    press(Qt::Key_Down);
    QCOMPARE(control<QTableView>(win, "grBook")->currentIndex().row(), first + 1);
    QCOMPARE(focusName(), QStringLiteral("Filter"));
    QCOMPARE(control<QLineEdit>(win, "Filter")->text(), QStringLiteral("o"));
    QCOMPARE(control<QLabel>(win, "lblMundaneName")->text(), QString()); // moving chooses nobody
    press(Qt::Key_Up);
    press(Qt::Key_Down);
    QCOMPARE(control<QTableView>(win, "grBook")->currentIndex().row(), first + 1);
    press(Qt::Key_Enter);
    QCOMPARE(focusName(), QStringLiteral("grBook"));
    QVERIFY(!win.SignInStateOnScreen().NoSelection);
    QCOMPARE(control<QLabel>(win, "lblMundaneName")->text(),
             control<QTableView>(win, "grBook")->currentIndex().siblingAtColumn(0).data().toString());
}

QTEST_MAIN(TestSignInPage)
#include "tst_signinpage.moc"
