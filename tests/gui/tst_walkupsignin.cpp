// Walk-ups and affiliate members signed in end to end over fakes: the dialog opened from
// the Sign-in page and worked, the walk-up line in the booking line list, the tasks, Save,
// and the gate record as the file on disk holds it.
#include "../SignInFixtures.h"
#include "ModulesWindow.h"
#include "WhileShown.h"
#include "dialogs/frmTollwardAffiliate.h"
#include "dialogs/frmTollwardCasual.h"
#include "dialogs/frmTollwardGoLive.h"
#include "gate/dmTollward.h"
#include "platform/NullServices.h"
#include "registry/dmMRVAReg.h"
#include "registry/dmMRVNZREG.h"
#include "signin/SignInMessages.h"
#include "table/DateTime.h"
#include "util/mrvnzUtils.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using signinfixtures::Member;

namespace {

const QByteArray casualFieldNames = "[CasualFieldNames]\r\n"
                                    "Mundane Name=First Name[+]Last Name\r\n"
                                    "Age Category=Age\r\n"
                                    "Email=E-mail\r\n"
                                    "Booking Type=Ticket\r\n"
                                    "Booking ID=Booking ID\r\n";

QByteArray settings(bool australia, bool withOwed = true)
{
    return "[TfmTollwardMain]\r\n"
           "edEventName=Midwinter\r\n"
           "edRawBookingsInfo=bookings.csv\r\n"
           "edTollward=JB\r\n"
           "cbAustralia="
           + QByteArray(australia ? "TRUE" : "FALSE")
           + "\r\n"
             "cbIDRequired=TRUE\r\n"
             "ledAdultEventMembershipFee=10.00\r\n"
             "ledChildEventMembershipFee=5.00\r\n"
           + kBookingGridFields
           + "[ReminderFields]\r\n"
             "Ticket=Ticket\r\n"
             "[ActionFields]\r\n"
             "Owed=Owed\r\n"
           + casualFieldNames + (withOwed ? "Owed=Owed\r\n" : "")
           + "[CasualPrices]\r\n"
             "Days=F,Sa,Su,M\r\n"
             "Adult (18+)=A,60,15,25,25,10\r\n"
             "Child (5-15)=C,20,5,8,8,3\r\n";
}

const QByteArray bookings = "Booking ID,First Name,Last Name,Society Name,Member No,Ticket,Age,E-mail,Owed\r\n"
                            "B12,Ann,Smith,Lady Ann,4123,Adult weekend,Adult,ann@example.org,\r\n"
                            "B1,Bob,Osmium,Bob the Bold,77,Day,Adult,bob@example.org,\r\n";

// The next Friday after tomorrow: the day list opens with "F" chosen.
QDateTime aFriday()
{
    QDateTime at = QDateTime::currentDateTime().addDays(1); // the files are not from the future
    while (at.date().dayOfWeek() != Qt::Friday)
        at = at.addDays(1);
    return at;
}

struct WalkUpWindow : ModulesWindow<NoHttp> {

    explicit WalkUpWindow(bool australia = true, bool withOwed = true)
    {
        f.write(QStringLiteral("Tollward.INI"), settings(australia, withOwed));
        f.write(QStringLiteral("bookings.csv"), bookings);
        f.clock.time = aFriday();
    }
    bool start()
    {
        if (!startModules(true))
            return false;
        const QDate today = f.clock.time.date();
        const double freshIndemnity = DateTimeFromQDate(today.addDays(-30));
        addMember({4123, "Smith", "Ann", {}, false, QDate(2099, 12, 1), freshIndemnity}, "ann@example.org");
        addMember({77, "Osmium", "Bob", {}, false, QDate(2020, 1, 1), freshIndemnity}, "bob@example.org");
        // Neither has a booking: Di's membership is current, Zed's has lapsed.
        addMember({55, "Quill", "Di", {}, false, QDate(2099, 12, 1), freshIndemnity}, "di@example.org");
        addMember({88, "Lapsed", "Zed", {}, false, QDate(2020, 1, 1), freshIndemnity}, "zed@example.org");
        f.window->activateWindow();
        return QTest::qWaitForWindowActive(f.window.get());
    }
    void addMember(const Member &m, const QString &email)
    {
        signinfixtures::addMember(registry.cdsMembers, m);
        registry.cdsMembers.Edit();
        registry.cdsMembers.FieldByName(QStringLiteral("Email")).SetAsString(email);
        registry.cdsMembers.Post();
    }
    TfmTollwardMain &win() { return *f.window; }
    template <typename T>
    T *find(const char *name)
    {
        return f.window->findChild<T *>(QLatin1String(name));
    }
    void click(const char *name)
    {
        QAbstractButton *button = find<QAbstractButton>(name);
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    // Filters for the text and clicks the registry row it shows first.
    void pickRegistryRow(const QString &filterText)
    {
        auto *filter = find<QLineEdit>("Filter");
        filter->setFocus();
        QTest::keyClicks(filter, filterText);
        auto *grid = find<QTableView>("grReg");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    }
    void pickBooking(const QString &filterText)
    {
        auto *filter = find<QLineEdit>("Filter");
        filter->setFocus();
        QTest::keyClicks(filter, filterText);
        auto *grid = find<QTableView>("grBook");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    }
    QString mark(const char *button) { return find<QPushButton>(button)->accessibleDescription(); }
    bool saveEnabled() { return find<QAction>("acSave")->isEnabled(); }
    QStringList complaints() { return f.prompter.texts(FakePrompter::Warning) + f.prompter.texts(FakePrompter::Error); }
    // The gate records as the file on disk holds them.
    QList<QStringList> storedRecords()
    {
        return signinfixtures::storedGateRecords(f.window->GateRecordsFileName(),
                                                 {"Booking ID", "Mundane Name", "Email", "Member Number",
                                                  "MemberStatus", "EventMembershipFee", "Booking Type", "Age Category",
                                                  "PaidRefunded", "HowPaid"});
    }
};

void clickRow(QListWidget *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// A walk-up entered in the dialog: name, e-mail, a type, and the days besides today's.
std::function<void(TfmTollwardCasual &)> enter(const QString &name, int type, const QList<int> &moreDays,
                                               bool fullEvent = false)
{
    return [=](TfmTollwardCasual &dialog) {
        dialog.ledName->setText(name);
        dialog.ledEmail->setText(QStringLiteral("walk@example.org"));
        if (type >= 0)
            clickRow(dialog.lbBookingType, type);
        if (fullEvent)
            dialog.rgAttendanceItems->button(0)->click();
        for (const int day : moreDays)
            clickRow(dialog.lbDays, day);
        if (dialog.btnOK->isEnabled())
            dialog.btnOK->click();
    };
}

} // namespace

class TestWalkUpSignIn : public QObject {
    Q_OBJECT

private slots:
    void dayTripWalkUpIsSignedIn();
    void matchedMemberWalksUpForTheFullEvent();
    void cancelledWalkUpLeavesTheLinesAlone();
    void walkUpEnteredTwiceLeavesNoLineBehind();
    void missingCasualFieldLeavesTheWalkUpToDo();
    void goLiveKeepsAnUnsavedWalkUpOutOfTheBookings();
    void affiliateUnderAustralianRules();
    void affiliateUnderNewZealandRules();
    void affiliateOfTheEmptyItem();
    void affiliateBeforeTheWalkUpKeepsItsSociety();
};

void TestWalkUpSignIn::dayTripWalkUpIsSignedIn()
{
    WalkUpWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = w.win();
    const qsizetype linesBefore = win.BookingLinesRead().size();
    QVERIFY(whileShown<TfmTollwardCasual>([&] { QTest::keyClick(&win, Qt::Key_C, Qt::AltModifier); },
                                          [&](TfmTollwardCasual &dialog) {
                                              QCOMPARE(dialog.ledName->text(), QString());
                                              QCOMPARE(dialog.lbBookingType->selectedItems().size(),
                                                       0); // no registry record: no type yet
                                              QCOMPARE(dialog.edInfo->text(), QStringLiteral("F")); // today
                                              // Beside the walk-up button, below the window's top.
                                              QCOMPARE(dialog.pos().y(), win.frameGeometry().top() + 60);
                                              enter(QStringLiteral("Wal Kup"), 0, {1})(dialog);
                                          }));
    QCOMPARE(win.BookingLinesRead().size(), linesBefore + 1);
    QCOMPARE(w.find<QLabel>("lblMundaneName")->text(), QStringLiteral("Wal Kup"));
    QCOMPARE(w.mark("btnCasualBooking"), QStringLiteral("done"));
    QCOMPARE(w.mark("btnEventMember"), QStringLiteral("to do"));
    auto *details = w.find<QTreeWidget>("lvDetails");
    QCOMPARE(details->topLevelItemCount(), 1);
    QCOMPARE(details->topLevelItem(0)->text(1), QStringLiteral("A Day F,Sa"));
    auto *payment = w.find<QGroupBox>("rgHowPaid");
    QCOMPARE(payment->title(), QStringLiteral("TO DO - Funds owed: $40.00 - how paid?"));

    w.f.prompter.answers = {true};
    QTRY_VERIFY(win.isActiveWindow()); // the window's shortcuts work again
    QTest::keyClick(&win, Qt::Key_E, Qt::AltModifier);
    QCOMPARE(payment->title(), QStringLiteral("TO DO - Funds owed: $50.00 - how paid?"));
    w.click("rgIDMethod_0");
    w.click("rgHowPaid_0");
    QVERIFY(w.saveEnabled());
    w.click("btnSaveSignin");
    const QList<QStringList> records = w.storedRecords();
    QCOMPARE(records.size(), 1);
    QVERIFY2(records[0][0].startsWith(QLatin1String("Casual")), qPrintable(records[0][0]));
    QCOMPARE(records[0].mid(1), (QStringList{"Wal Kup", "walk@example.org", "", "Event", "10.00", "A Day F,Sa",
                                             "Adult (18+)", "50.00", "Cash"}));
    // The walk-up leaves only its gate record behind.
    QCOMPARE(win.BookingLinesRead().size(), linesBefore);
    QVERIFY(win.SignInStateOnScreen().NoSelection);
    QCOMPARE(w.complaints(), QStringList());
}

void TestWalkUpSignIn::matchedMemberWalksUpForTheFullEvent()
{
    WalkUpWindow w;
    QVERIFY(w.start());
    w.pickRegistryRow(QStringLiteral("quill"));
    QCOMPARE(w.mark("btnCasualBooking"), QStringLiteral("to do"));
    QVERIFY(whileShown<TfmTollwardCasual>([&] { w.click("btnCasualBooking"); },
                                          [&](TfmTollwardCasual &dialog) {
                                              // The registry record's name and e-mail, and an adult's first type.
                                              QCOMPARE(dialog.ledName->text(), QStringLiteral("Di Quill"));
                                              QCOMPARE(dialog.ledEmail->text(), QStringLiteral("di@example.org"));
                                              QCOMPARE(dialog.lbBookingType->currentRow(), 0);
                                              dialog.rgAttendanceItems->button(0)->click();
                                              QCOMPARE(dialog.edOwed->text(), QStringLiteral("60"));
                                              dialog.btnOK->click();
                                          }));
    QCOMPARE(w.mark("btnCasualBooking"), QStringLiteral("done"));
    QCOMPARE(w.mark("btnEventMember"), QString()); // a current member decides nothing
    w.click("rgIDMethod_0");
    w.click("rgHowPaid_1");
    QVERIFY(w.saveEnabled());
    w.click("btnSaveSignin");
    const QList<QStringList> records = w.storedRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].mid(1), (QStringList{"Di Quill", "di@example.org", "55", "Current", "", "A Full", "Adult (18+)",
                                             "60.00", "EFTPOS"}));
    QCOMPARE(w.complaints(), QStringList());
}

void TestWalkUpSignIn::cancelledWalkUpLeavesTheLinesAlone()
{
    WalkUpWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = w.win();
    w.pickRegistryRow(QStringLiteral("quill"));
    const QStringList linesBefore = win.BookingLinesRead();
    QVERIFY(whileShown<TfmTollwardCasual>([&] { w.click("btnCasualBooking"); },
                                          [](TfmTollwardCasual &dialog) { dialog.btnCancel->click(); }));
    QCOMPARE(win.BookingLinesRead(), linesBefore);
    QCOMPARE(w.mark("btnCasualBooking"), QStringLiteral("to do"));
    // The registry's name was taken for the walk-up: the person is not changed unasked.
    w.f.prompter.answers = {false};
    QTRY_VERIFY(win.isActiveWindow()); // the keyboard is the window's again: Esc
    QTest::keyClick(w.find<QLineEdit>("Filter"), Qt::Key_Escape);
    QCOMPARE(w.f.prompter.texts(FakePrompter::Question), QStringList{SignInMessages::unsavedDataQuestion()});
    QCOMPARE(w.find<QLineEdit>("Filter")->text(), QStringLiteral("quill"));
}

void TestWalkUpSignIn::walkUpEnteredTwiceLeavesNoLineBehind()
{
    WalkUpWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = w.win();
    const qsizetype linesBefore = win.BookingLinesRead().size();
    QVERIFY(
        whileShown<TfmTollwardCasual>([&] { w.click("btnCasualBooking"); }, enter(QStringLiteral("Wal Kup"), 0, {})));
    QVERIFY(whileShown<TfmTollwardCasual>([&] { w.click("btnCasualBooking"); },
                                          [](TfmTollwardCasual &dialog) {
                                              // Green: the walk-up being entered keeps its name.
                                              QCOMPARE(dialog.ledName->text(), QStringLiteral("Wal Kup"));
                                              enter(QStringLiteral("Wal Kupper"), 1, {})(dialog);
                                          }));
    QCOMPARE(win.BookingLinesRead().size(), linesBefore + 1);
    QCOMPARE(w.find<QLabel>("lblMundaneName")->text(), QStringLiteral("Wal Kupper"));
    w.f.prompter.answers = {true};
    w.click("btnEventMember");
    w.click("rgIDMethod_0");
    w.click("rgHowPaid_0");
    w.click("btnSaveSignin");
    QCOMPARE(w.storedRecords().size(), 1);
    QCOMPARE(w.storedRecords()[0][1], QStringLiteral("Wal Kupper"));
    QCOMPARE(win.BookingLinesRead().size(), linesBefore);
}

void TestWalkUpSignIn::goLiveKeepsAnUnsavedWalkUpOutOfTheBookings()
{
    WalkUpWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = w.win();
    const QStringList bookingLines = win.BookingLinesRead();
    QVERIFY(
        whileShown<TfmTollwardCasual>([&] { w.click("btnCasualBooking"); }, enter(QStringLiteral("Wal Kup"), 0, {1})));
    QCOMPARE(win.BookingLinesRead().size(), bookingLines.size() + 1);

    // Go Live with the walk-up confirmed but not saved; the user keeps it (No to losing it).
    w.f.prompter.clear();
    w.f.prompter.answers = {false};
    control<QTabWidget>(win, "PageControl")->setCurrentWidget(control<QWidget>(win, "Setup"));
    QVERIFY(whileShown<TfmTollwardGoLive>([&] { control<QPushButton>(win, "btnGoLive")->click(); },
                                          [](TfmTollwardGoLive &dialog) {
                                              dialog.cbClearTollwardRecords->setChecked(false);
                                              dialog.cbFetchData->setChecked(false);
                                              dialog.btnOK->click();
                                          }));
    QCOMPARE(w.f.prompter.texts(FakePrompter::Question).size(), 1); // the unsaved-data question
    const QStringList copy = LoadLinesFile(w.f.programFolder() + QStringLiteral("bookings.DAT"));
    QCOMPARE(copy, bookingLines);
    QVERIFY(!copy.join(u'\n').contains(QLatin1String("Wal Kup")));

    // The walk-up is still on screen, its line where the sign-in state says.
    QCOMPARE(win.BookingLinesRead().size(), bookingLines.size() + 1);
    QCOMPARE(win.SignInStateOnScreen().WalkUpLine, int(bookingLines.size()));
    QCOMPARE(w.find<QLabel>("lblMundaneName")->text(), QStringLiteral("Wal Kup"));
    QCOMPARE(w.complaints(), QStringList());
}

void TestWalkUpSignIn::missingCasualFieldLeavesTheWalkUpToDo()
{
    WalkUpWindow w(true, false); // [CasualFieldNames] without "Owed"
    QVERIFY(w.start());
    TfmTollwardMain &win = w.win();
    w.pickRegistryRow(QStringLiteral("quill"));
    w.click("rgIDMethod_0");
    const QStringList linesBefore = win.BookingLinesRead();
    QVERIFY(whileShown<TfmTollwardCasual>([&] { w.click("btnCasualBooking"); },
                                          [](TfmTollwardCasual &dialog) { dialog.btnOK->click(); }));
    const QStringList errors = w.f.prompter.texts(FakePrompter::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QLatin1String("SetCasualField: field \"Owed\" not found in booking records")),
             qPrintable(errors[0]));
    // Nothing half made is left for Save to record.
    QCOMPARE(win.BookingLinesRead(), linesBefore);
    QCOMPARE(w.mark("btnCasualBooking"), QStringLiteral("to do"));
    w.click("rgIDMethod_0");
    QVERIFY(!w.saveEnabled());
}

void TestWalkUpSignIn::affiliateUnderAustralianRules()
{
    WalkUpWindow w;
    QVERIFY(w.start());
    TfmTollwardMain &win = w.win();
    w.pickBooking(QStringLiteral("osmium"));
    QCOMPARE(w.mark("btnAffiliateMember"), QStringLiteral("to do"));
    QVERIFY(whileShown<TfmTollwardAffiliateInfo>([&] { QTest::keyClick(&win, Qt::Key_A, Qt::AltModifier); },
                                                 [&](TfmTollwardAffiliateInfo &dialog) {
                                                     QCOMPARE(dialog.lbAffiliate->currentRow(), 0);
                                                     QVERIFY(dialog.lblIndemnity->isVisibleTo(&dialog));
                                                     QCOMPARE(dialog.pos().y(), win.screen()->geometry().top() + 250);
                                                     clickRow(dialog.lbAffiliate, 1);
                                                     QTest::keyClicks(dialog.ledCardNumber, QStringLiteral("12345678"));
                                                     QVERIFY(
                                                         !dialog.btnOK->isEnabled()); // it would be stored as 1234567
                                                     QTest::keyClick(dialog.ledCardNumber, Qt::Key_Backspace);
                                                     dialog.btnOK->click();
                                                 }));
    QCOMPARE(w.mark("btnAffiliateMember"), QStringLiteral("done"));
    QCOMPARE(w.mark("btnEventMember"), QString());
    QVERIFY(w.find<QAction>("acIndemnity")->isEnabled());
    QCOMPARE(w.mark("btnIndemnity"), QStringLiteral("to do"));
    QCOMPARE(w.find<QGroupBox>("rgHowPaid")->height(), 1); // no event membership fee

    // Opened again for the same person: the society and number chosen last time.
    QVERIFY(whileShown<TfmTollwardAffiliateInfo>([&] { w.click("btnAffiliateMember"); },
                                                 [](TfmTollwardAffiliateInfo &dialog) {
                                                     QCOMPARE(dialog.lbAffiliate->currentRow(), 1);
                                                     QCOMPARE(dialog.ledCardNumber->text(), QStringLiteral("1234567"));
                                                     dialog.btnCancel->click();
                                                 }));
    QCOMPARE(w.mark("btnAffiliateMember"), QStringLiteral("done"));

    w.click("rgIDMethod_0");
    QVERIFY(!w.saveEnabled()); // the indemnity
    w.f.prompter.answers = {true};
    w.click("btnIndemnity");
    QVERIFY(w.saveEnabled());
    w.click("btnSaveSignin");
    // The status is cut to the 20 characters the record keeps; the number is whole.
    QCOMPARE(w.storedRecords(), (QList<QStringList>{{"B1", "Bob Osmium", "bob@example.org", "1234567",
                                                     "OVKs etc (Farrowmere", "", "Day", "Adult", "", ""}}));
    QCOMPARE(w.complaints(), QStringList());
}

void TestWalkUpSignIn::affiliateUnderNewZealandRules()
{
    WalkUpWindow w(false);
    QVERIFY(w.start());
    w.pickBooking(QStringLiteral("osmium"));
    QVERIFY(whileShown<TfmTollwardAffiliateInfo>([&] { w.click("btnAffiliateMember"); },
                                                 [](TfmTollwardAffiliateInfo &dialog) {
                                                     QVERIFY(!dialog.lblIndemnity->isVisibleTo(&dialog));
                                                     QTest::keyClicks(dialog.ledCardNumber, QStringLiteral("4711"));
                                                     dialog.btnOK->click();
                                                 }));
    QVERIFY(!w.find<QAction>("acIndemnity")->isEnabled());
    w.click("rgIDMethod_0");
    QVERIFY(w.saveEnabled());
    w.click("btnSaveSignin");
    QCOMPARE(w.storedRecords(), (QList<QStringList>{{"B1", "Bob Osmium", "bob@example.org", "4711", "MRV Inc. (USA)",
                                                     "", "Day", "Adult", "", ""}}));
}

void TestWalkUpSignIn::affiliateOfTheEmptyItem()
{
    WalkUpWindow w;
    QVERIFY(w.start());
    w.pickBooking(QStringLiteral("osmium"));
    QVERIFY(whileShown<TfmTollwardAffiliateInfo>([&] { w.click("btnAffiliateMember"); },
                                                 [](TfmTollwardAffiliateInfo &dialog) {
                                                     clickRow(dialog.lbAffiliate, 2);
                                                     QTest::keyClicks(dialog.ledCardNumber, QStringLiteral("99"));
                                                     dialog.btnOK->click();
                                                 }));
    QCOMPARE(w.mark("btnAffiliateMember"), QStringLiteral("done"));
    // An empty society is no unsaved data: the next person comes without a question,
    // and the dialog opens for them with the first society and no number.
    w.click("btnCancel");
    QCOMPARE(w.f.prompter.texts(FakePrompter::Question), QStringList());
    w.pickRegistryRow(QStringLiteral("lapsed"));
    QVERIFY(whileShown<TfmTollwardAffiliateInfo>([&] { w.click("btnAffiliateMember"); },
                                                 [](TfmTollwardAffiliateInfo &dialog) {
                                                     QCOMPARE(dialog.lbAffiliate->currentRow(), 0);
                                                     QCOMPARE(dialog.ledCardNumber->text(), QString());
                                                     dialog.btnCancel->click();
                                                 }));
}

void TestWalkUpSignIn::affiliateBeforeTheWalkUpKeepsItsSociety()
{
    WalkUpWindow w;
    QVERIFY(w.start());
    w.pickRegistryRow(QStringLiteral("lapsed"));
    QCOMPARE(w.mark("btnCasualBooking"), QStringLiteral("to do"));
    QVERIFY(whileShown<TfmTollwardAffiliateInfo>([&] { w.click("btnAffiliateMember"); },
                                                 [](TfmTollwardAffiliateInfo &dialog) {
                                                     QTest::keyClicks(dialog.ledCardNumber, QStringLiteral("4711"));
                                                     dialog.btnOK->click();
                                                 }));
    QVERIFY(whileShown<TfmTollwardCasual>([&] { w.click("btnCasualBooking"); },
                                          [](TfmTollwardCasual &dialog) {
                                              QCOMPARE(dialog.ledName->text(), QStringLiteral("Zed Lapsed"));
                                              dialog.rgAttendanceItems->button(0)->click();
                                              dialog.btnOK->click();
                                          }));
    QCOMPARE(w.mark("btnAffiliateMember"), QStringLiteral("done"));
    w.f.prompter.answers = {true};
    w.click("btnIndemnity");
    w.click("rgIDMethod_0");
    w.click("rgHowPaid_0");
    QVERIFY(w.saveEnabled());
    w.click("btnSaveSignin");
    const QList<QStringList> records = w.storedRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].mid(1), (QStringList{"Zed Lapsed", "zed@example.org", "4711", "MRV Inc. (USA)", "", "A Full",
                                             "Adult (18+)", "60.00", "Cash"}));
}

QTEST_MAIN(TestWalkUpSignIn)
#include "tst_walkupsignin.moc"
