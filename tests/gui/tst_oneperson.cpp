// One person at a time, driven as a tired volunteer would: arrow keys and letters in the
// registry grid, the next booking with a fee or a payment left from the one before, No to the
// unsaved-data question, a society name shared by a stranger, a quote in an updated note.
// Every case is read back from the gate records file.
#include "SignInWindow.h"
#include "signin/SignInMessages.h"
#include "widgets/Palette.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Ann Smith owes nothing, Bob Osmium (lapsed) owes $20.00 by his booking.
const QByteArray bookingsWithOwed = "Booking ID,First Name,Last Name,Society Name,Member No,Ticket,Age,E-mail,Owed\r\n"
                                    "B12,Ann,Smith,Lady Ann,4123,Adult weekend,Adult,ann@example.org,\r\n"
                                    "B1,Bob,Osmium,Bob the Bold,77,Day,Adult,bob@example.org,$20.00\r\n"
                                    "B5,Jane,Roe,,55,Day,Adult,jane@example.org,\r\n";

QByteArray settingsFile(bool owedEntry, bool idRequired = false)
{
    return "[TfmTollwardMain]\r\n"
           "edEventName=Midwinter\r\n"
           "edRawBookingsInfo=bookings.csv\r\n"
           "edTollward=JB\r\n"
           "cbAustralia=TRUE\r\n"
           "cbIDRequired="
           + QByteArray(idRequired ? "TRUE" : "FALSE")
           + "\r\n"
             "ledAdultEventMembershipFee=10.00\r\n"
             "ledChildEventMembershipFee=5.00\r\n"
           + kBookingGridFields + "[ActionFields]\r\n" + (owedEntry ? "Owed=Owed\r\n" : "");
}

const QStringList recordFields{"Booking ID",   "Member Number", "MemberStatus", "EventMembershipFee",
                               "PaidRefunded", "HowPaid",       "GateNotes"};

struct Gate : SignInWindow {
    using SignInWindow::SignInWindow;
    TfmTollwardMain &win() { return *f.window; }
    QTableView *bookings() { return find<QTableView>("grBook"); }
    QTableView *registry() { return find<QTableView>("grReg"); }
    int bookingRow(const QString &name)
    {
        QAbstractItemModel *model = bookings()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == name)
                return row;
        return -1;
    }
    int registryRow(const QString &memberNumber)
    {
        QAbstractItemModel *model = registry()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 3).data().toString() == memberNumber)
                return row;
        return -1;
    }
    void clickRow(QTableView *grid, int row)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, 0)).center());
    }
    // A filter that shows every booking, then a click on one of them.
    void choose(const QString &name)
    {
        if (control<QLineEdit>(win(), "Filter")->text().isEmpty()) {
            control<QLineEdit>(win(), "Filter")->setFocus();
            QTest::keyClicks(control<QLineEdit>(win(), "Filter"), QStringLiteral("example"));
        }
        clickRow(bookings(), bookingRow(name));
    }
    const SignInState &state() { return win().SignInStateOnScreen(); }
    QString saveNeeds() { return find<QLabel>("lblSaveNeeds")->text(); }
    QString openTasks() { return find<QLabel>("stOpenTasks")->text(); }
    QList<QStringList> stored() { return storedRecords(recordFields); }
};

} // namespace

class TestOnePerson : public QObject {
    Q_OBJECT

private slots:
    void registryKeysMoveTheCursorOnly_data();
    void registryKeysMoveTheCursorOnly();
    void spaceAcceptsTheRowAndTheMarkStays();
    void nothingOfThePreviousPersonReachesTheNext_data();
    void nothingOfThePreviousPersonReachesTheNext();
    void noToTheUnsavedQuestionKeepsThePerson_data();
    void noToTheUnsavedQuestionKeepsThePerson();
    void filterChangeOnTheSamePersonKeepsTheirRecord();
    void updateGateRecordReplacesDoubleQuotes();
    void societyNameMatchUnderOtherNamesIsConfirmed_data();
    void societyNameMatchUnderOtherNamesIsConfirmed();
    void pageSaysWhatSaveNeedsAndWhatWasSaved();
};

void TestOnePerson::registryKeysMoveTheCursorOnly_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::newRow("Down") << QList<int>{Qt::Key_Down};
    QTest::newRow("Up, then Down twice") << QList<int>{Qt::Key_Up, Qt::Key_Down, Qt::Key_Down};
    QTest::newRow("a letter jumps to a name") << QList<int>{Qt::Key_Q};
    QTest::newRow("Page Down") << QList<int>{Qt::Key_PageDown};
}

// Bob's membership has lapsed; the cursor passes current members on its way.
void TestOnePerson::registryKeysMoveTheCursorOnly()
{
    QFETCH(QList<int>, keys);
    Gate g(settingsFile(true), bookingsWithOwed);
    QVERIFY(g.start());
    g.choose(QStringLiteral("Bob Osmium"));
    QCOMPARE(g.state().Registry.MemberNumber, QStringLiteral("77"));
    QCOMPARE(g.state().EventMemberMark, TaskMark::ToDo);
    const int bobRow = g.registryRow(QStringLiteral("77"));
    g.registry()->setFocus();
    for (int key : keys)
        QTest::keyClick(g.registry(), Qt::Key(key));
    QVERIFY(g.registry()->currentIndex().row() != bobRow);

    QCOMPARE(g.state().Registry.MemberNumber, QStringLiteral("77"));
    QCOMPARE(g.state().EventMemberMark, TaskMark::ToDo);
    QVERIFY(control<QAction>(g.win(), "acEventMember")->isEnabled());
    QVERIFY(!control<QAction>(g.win(), "acSave")->isEnabled());
    QCOMPARE(g.saveNeeds(), QStringLiteral("Save needs: Event member or Affiliate member, how paid"));
    // The accepted record keeps its mark away from the cursor; the cursor's row says it is not accepted.
    const QModelIndex bob = g.registry()->model()->index(bobRow, 0);
    QCOMPARE(bob.data(Qt::BackgroundRole).value<QBrush>().color(), Palette::Silver);
    QCOMPARE(bob.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("accepted for this sign-in"));
    QVERIFY(g.registry()
                ->currentIndex()
                .siblingAtColumn(0)
                .data(Qt::AccessibleDescriptionRole)
                .toString()
                .startsWith(QStringLiteral("not accepted")));

    g.f.prompter.answers = {true};
    g.click("btnEventMember");
    g.click("rgHowPaid_0");
    g.click("btnSaveSignin");
    QCOMPARE(g.stored(), (QList<QStringList>{{"B1", "77", "Event", "10.00", "30.00", "Cash", ""}}));
}

void TestOnePerson::spaceAcceptsTheRowAndTheMarkStays()
{
    Gate g(settingsFile(false), bookingsWithOwed);
    QVERIFY(g.start());
    g.choose(QStringLiteral("Bob Osmium"));
    g.registry()->setFocus();
    QTest::keyClick(g.registry(), Qt::Key_Q); // Di Quill
    QCOMPARE(g.registry()->currentIndex().siblingAtColumn(3).data().toString(), QStringLiteral("55"));
    QTest::keyClick(g.registry(), Qt::Key_Space);
    QCOMPARE(g.state().Registry.MemberNumber, QStringLiteral("55"));
    QCOMPARE(g.state().EventMemberMark, TaskMark::NotNeeded); // a current member
    // The cursor goes on; the accepted row stays accepted, and is the one recorded.
    QTest::keyClick(g.registry(), Qt::Key_Up);
    const QModelIndex quill = g.registry()->model()->index(g.registryRow(QStringLiteral("55")), 0);
    QVERIFY(g.registry()->currentIndex().row() != quill.row());
    QCOMPARE(quill.data(Qt::BackgroundRole).value<QBrush>().color(), Palette::Silver);
    QCOMPARE(g.state().Registry.MemberNumber, QStringLiteral("55"));
    g.click("btnSaveSignin");
    QCOMPARE(g.stored(), (QList<QStringList>{{"B1", "55", "Current", "", "", "", ""}}));
}

void TestOnePerson::nothingOfThePreviousPersonReachesTheNext_data()
{
    QTest::addColumn<bool>("owedEntry"); // the bookings' Owed column is read
    QTest::addColumn<QString>("left");   // what was done for Bob before moving to Ann
    QTest::addColumn<QString>("move");   // how the page turned to Ann
    QTest::newRow("Bob's event membership fee, Up in the bookings grid") << true << "event fee"
                                                                         << "up";
    QTest::newRow("Bob's event membership fee, a click on Ann") << true << "event fee"
                                                                << "click";
    QTest::newRow("Bob's payment method, to Ann who owes nothing") << true << "cash"
                                                                   << "up";
    QTest::newRow("Bob's Shift-corrected amount, without an Owed column") << false << "corrected"
                                                                          << "up";
    QTest::newRow("Bob's payment method, without an Owed column") << false << "cash after correcting"
                                                                  << "click";
    QTest::newRow("the owed-amount panel open for Bob") << true << "owed panel"
                                                        << "up";
    QTest::newRow("the EFTPOS panel open for Bob") << true << "eftpos panel"
                                                   << "click";
}

void TestOnePerson::nothingOfThePreviousPersonReachesTheNext()
{
    QFETCH(bool, owedEntry);
    QFETCH(QString, left);
    QFETCH(QString, move);
    Gate g(settingsFile(owedEntry), bookingsWithOwed);
    QVERIFY(g.start());
    TfmTollwardMain &win = g.win();
    g.choose(QStringLiteral("Bob Osmium"));
    // Shift held over a payment method corrects the amount instead.
    const auto shiftClickCash = [&] {
        QTest::keyPress(&win, Qt::Key_Shift, Qt::ShiftModifier);
        g.click("rgHowPaid_0");
        QTest::keyRelease(&win, Qt::Key_Shift, Qt::NoModifier);
    };
    const auto correctAmount = [&] {
        shiftClickCash();
        control<QLineEdit>(win, "ledOwedAmount")->selectAll();
        QTest::keyClicks(control<QLineEdit>(win, "ledOwedAmount"), QStringLiteral("5"));
        g.click("btnOwedOK");
    };
    if (left == u"event fee") {
        g.f.prompter.answers = {true};
        g.click("btnEventMember");
        QCOMPARE(control<QGroupBox>(win, "rgHowPaid")->title(),
                 QStringLiteral("TO DO - Funds owed: $30.00 - how paid?"));
    } else if (left == u"cash") {
        g.click("rgHowPaid_0");
    } else if (left == u"corrected") {
        correctAmount();
        QCOMPARE(g.state().Amount, Cents(500));
    } else if (left == u"cash after correcting") {
        correctAmount();
        g.click("rgHowPaid_0");
    } else if (left == u"owed panel") {
        shiftClickCash();
        QVERIFY(control<QFrame>(win, "pnlOwedAmount")->isVisible());
    } else if (left == u"eftpos panel") {
        control<QCheckBox>(win, "cbEFTPOSTransactionRequired")->setChecked(true);
        g.click("rgHowPaid_1");
        QVERIFY(control<QFrame>(win, "pnlEFTPOSTransaction")->isVisible());
    }
    if (move == u"up") {
        g.bookings()->setFocus();
        QTest::keyClick(g.bookings(), Qt::Key_Up);
    } else {
        g.clickRow(g.bookings(), g.bookingRow(QStringLiteral("Ann Smith")));
    }
    QCOMPARE(control<QLabel>(win, "lblMundaneName")->text(), QStringLiteral("Ann Smith"));
    QCOMPARE(g.state().Amount, Cents(0));
    QCOMPARE(control<QGroupBox>(win, "rgHowPaid")->height(), 1);
    QVERIFY(!control<QFrame>(win, "pnlOwedAmount")->isVisible());
    QVERIFY(!control<QFrame>(win, "pnlEFTPOSTransaction")->isVisible());
    QCOMPARE(control<QButtonGroup>(win, "rgHowPaidItems")->checkedId(), -1);
    QVERIFY(control<QAction>(win, "acSave")->isEnabled());
    g.click("btnSaveSignin");
    QCOMPARE(g.stored(), (QList<QStringList>{{"B12", "4123", "Current", "", "", "", ""}}));
}

void TestOnePerson::noToTheUnsavedQuestionKeepsThePerson_data()
{
    QTest::addColumn<QString>("move");
    QTest::newRow("a click on another booking") << "click";
    QTest::newRow("Down in the bookings grid") << "down";
    QTest::newRow("Down from the filter box") << "filter down";
    QTest::newRow("a letter in the bookings grid") << "letter";
}

void TestOnePerson::noToTheUnsavedQuestionKeepsThePerson()
{
    QFETCH(QString, move);
    Gate g(settingsFile(true), bookingsWithOwed);
    QVERIFY(g.start());
    TfmTollwardMain &win = g.win();
    g.choose(QStringLiteral("Ann Smith"));
    const int annRow = g.bookings()->currentIndex().row();
    control<QLineEdit>(win, "ledGateNotes")->setFocus();
    QTest::keyClicks(control<QLineEdit>(win, "ledGateNotes"), QStringLiteral("Tent 7"));
    const auto doMove = [&] {
        if (move == u"click") {
            g.clickRow(g.bookings(), g.bookingRow(QStringLiteral("Bob Osmium")));
        } else if (move == u"down") {
            g.bookings()->setFocus();
            QTest::keyClick(g.bookings(), Qt::Key_Down);
        } else if (move == u"filter down") {
            control<QLineEdit>(win, "Filter")->setFocus();
            QTest::keyClick(control<QLineEdit>(win, "Filter"), Qt::Key_Down);
        } else {
            g.bookings()->setFocus();
            QTest::keyClick(g.bookings(), Qt::Key_J); // Jane Roe
        }
    };
    g.f.prompter.answers = {false};
    doMove();
    QCOMPARE(g.f.prompter.texts(FakePrompter::Question), QStringList{SignInMessages::unsavedDataQuestion()});
    QCOMPARE(g.bookings()->currentIndex().row(), annRow);
    QCOMPARE(control<QLabel>(win, "lblMundaneName")->text(), QStringLiteral("Ann Smith"));
    QCOMPARE(control<QLineEdit>(win, "ledGateNotes")->text(), QStringLiteral("Tent 7"));

    // Yes: the next person, without Ann's note.
    g.f.prompter.clear();
    g.f.prompter.answers = {true};
    doMove();
    QCOMPARE(g.f.prompter.texts(FakePrompter::Question).size(), 1);
    QVERIFY(control<QLabel>(win, "lblMundaneName")->text() != QStringLiteral("Ann Smith"));
    QCOMPARE(control<QLineEdit>(win, "ledGateNotes")->text(), QString());

    // Back to Ann, the note typed again, saved with her.
    g.clickRow(g.bookings(), annRow);
    control<QLineEdit>(win, "ledGateNotes")->setText(QStringLiteral("Tent 7"));
    g.click("btnSaveSignin");
    QCOMPARE(g.stored(), (QList<QStringList>{{"B12", "4123", "Current", "", "", "", "Tent 7"}}));
}

// The filter box changed while a person is on screen, their booking still the first shown: the
// person is made again from it, registry record and all, not left half forgotten.
void TestOnePerson::filterChangeOnTheSamePersonKeepsTheirRecord()
{
    Gate g(settingsFile(false), bookingsWithOwed);
    QVERIFY(g.start());
    g.choose(QStringLiteral("Ann Smith"));
    QCOMPARE(g.bookings()->currentIndex().row(), 0);
    control<QLineEdit>(g.win(), "Filter")->setFocus();
    QTest::keyClicks(control<QLineEdit>(g.win(), "Filter"), QStringLiteral(".org"));
    QCOMPARE(control<QLabel>(g.win(), "lblMundaneName")->text().isEmpty()
                 ? g.state().Booking.MundaneName
                 : control<QLabel>(g.win(), "lblMundaneName")->text(),
             QStringLiteral("Ann Smith"));
    QVERIFY(g.state().RegistryMatch);
    QCOMPARE(g.state().Registry.MemberNumber, QStringLiteral("4123"));
    g.click("btnSaveSignin");
    QCOMPARE(g.stored(), (QList<QStringList>{{"B12", "4123", "Current", "", "", "", ""}}));
}

void TestOnePerson::updateGateRecordReplacesDoubleQuotes()
{
    Gate g(settingsFile(false), bookingsWithOwed);
    QVERIFY(g.start());
    TfmTollwardMain &win = g.win();
    g.choose(QStringLiteral("Ann Smith"));
    g.click("btnSaveSignin");
    g.choose(QStringLiteral("Ann Smith"));
    QVERIFY(control<QFrame>(win, "pnlAlreadySignedIn")->isVisible());
    control<QLineEdit>(win, "ledEditGateNotes")->setText(QStringLiteral("tent \"7\""));
    g.click("btnUpdateGateRecord");
    QCOMPARE(g.stored(), (QList<QStringList>{{"B12", "4123", "Current", "", "", "", "tent '7'"}}));
    QVERIFY(!control<QAction>(win, "acUpdateGateRecord")->isEnabled());

    // Bob, lapsed, signed in as an event member and chosen again: nothing is left to do for him,
    // so no membership task asks for anything.
    g.choose(QStringLiteral("Bob Osmium"));
    g.f.prompter.answers = {true};
    g.click("btnEventMember");
    g.click("rgHowPaid_0");
    g.click("btnSaveSignin");
    g.choose(QStringLiteral("Bob Osmium"));
    QVERIFY(control<QFrame>(win, "pnlAlreadySignedIn")->isVisible());
    for (QPushButton *button :
         {control<QPushButton>(win, "btnEventMember"), control<QPushButton>(win, "btnAffiliateMember"),
          control<QPushButton>(win, "btnIndemnity"), control<QPushButton>(win, "btnCasualBooking")})
        QCOMPARE(button->accessibleDescription(), QString());
    QVERIFY(!control<QAction>(win, "acEventMember")->isEnabled());
    QVERIFY(!control<QAction>(win, "acAffiliateMember")->isEnabled());
}

void TestOnePerson::societyNameMatchUnderOtherNamesIsConfirmed_data()
{
    QTest::addColumn<QString>("booked");     // the booking's legal name; no member number, society "Sir Gawain"
    QTest::addColumn<QString>("registered"); // the registry's first name of Hale, "Sir Gawain"
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a stranger sharing the society name") << "Cat Nguyen"
                                                         << "Gawain" << false;
    QTest::newRow("another last name") << "Robert Hales"
                                       << "Robert" << false;
    QTest::newRow("a nickname of the registry's first name") << "Bob Hale"
                                                             << "Robert" << true;
}

void TestOnePerson::societyNameMatchUnderOtherNamesIsConfirmed()
{
    QFETCH(QString, booked);
    QFETCH(QString, registered);
    QFETCH(bool, accepted);
    const QStringList name = booked.split(u' ');
    const QByteArray bookings = bookingsWithOwed + "B8," + name[0].toUtf8() + ',' + name[1].toUtf8()
                                + ",Sir Gawain,,Day,Adult,hale@example.org,\r\n";
    Gate g(settingsFile(false), bookings);
    g.extraMembers = {{3001, QStringLiteral("Hale"), registered, QStringLiteral("Sir Gawain"), false,
                       QDate(2099, 12, 1), DateTimeFromQDate(QDate::currentDate())}};
    QVERIFY(g.start());
    g.choose(booked);
    // The grid shows the record found, accepted or not, and no box asks anything.
    QCOMPARE(g.registry()->currentIndex().siblingAtColumn(3).data().toString(), QStringLiteral("3001"));
    QVERIFY(g.f.prompter.texts(FakePrompter::Warning).isEmpty());
    QCOMPARE(g.state().RegistryMatch, accepted);
    QCOMPARE(control<QAction>(g.win(), "acSave")->isEnabled(), accepted);
    if (!accepted) {
        QVERIFY2(g.openTasks().startsWith(QStringLiteral("TO DO - Confirm registry record")),
                 qPrintable(g.openTasks()));
        QVERIFY(g.saveNeeds().startsWith(QStringLiteral("Save needs: Confirm registry record")));
        g.registry()->setFocus();
        QTest::keyClick(g.registry(), Qt::Key_Space);
        QVERIFY(control<QAction>(g.win(), "acSave")->isEnabled());
        QVERIFY(!g.find<QLabel>("stOpenTasks")->isVisible());
    }
    g.click("btnSaveSignin");
    QCOMPARE(g.stored(), (QList<QStringList>{{"B8", "3001", "Current", "", "", "", ""}}));
}

void TestOnePerson::pageSaysWhatSaveNeedsAndWhatWasSaved()
{
    Gate g(settingsFile(true, true), bookingsWithOwed);
    QVERIFY(g.start());
    TfmTollwardMain &win = g.win();
    auto *saved = g.find<QLabel>("lblLastSaved");
    auto *needs = g.find<QLabel>("lblSaveNeeds");
    QVERIFY(!needs->isVisible());
    g.choose(QStringLiteral("Bob Osmium"));
    control<QLineEdit>(win, "edTollward")->clear();
    QCOMPARE(
        g.saveNeeds(),
        QStringLiteral("Save needs: Event member or Affiliate member, identification, how paid, gate person's name"));
    QCOMPARE(control<QPushButton>(win, "btnSaveSignin")->accessibleDescription(), g.saveNeeds());
    QCOMPARE(g.openTasks(), QStringLiteral("TO DO - Membership not current: Event member or Affiliate member"));
    QTest::keyClicks(control<QLineEdit>(win, "edTollward"), QStringLiteral("Jo"));
    g.f.prompter.answers = {true};
    g.click("btnEventMember");
    g.click("rgIDMethod_0");
    g.click("rgHowPaid_0");
    QVERIFY(!needs->isVisible());
    QVERIFY(!g.find<QLabel>("stOpenTasks")->isVisible());
    g.click("btnSaveSignin");
    // Back to idle, the line says what was recorded, until the next person is chosen.
    QCOMPARE(saved->text(), QStringLiteral("Saved A001 \u2014 Bob Osmium, Event, $30.00 Cash, %1")
                                .arg(g.f.clock.time.toString(QStringLiteral("hh:mm"))));
    QVERIFY(saved->isVisible());
    g.choose(QStringLiteral("Ann Smith"));
    QVERIFY(!saved->isVisible());
}

QTEST_MAIN(TestOnePerson)
#include "tst_oneperson.moc"
