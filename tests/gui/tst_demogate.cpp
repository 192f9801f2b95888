// The demo event at the gate, worked with the keyboard as a volunteer would: one person of
// every kind the demo means to show, each gate record read back from the file. The committed
// demo files are made for the weekend of 20 June 2026, so the clock stands there.
#include "../SignInFixtures.h"
#include "RegistryWindow.h"
#include "TestFiles.h"
#include "WhileShown.h"
#include "dialogs/frmTollwardAffiliate.h"
#include "dialogs/frmTollwardCasual.h"
#include "util/mrvaUtils.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

// A file of the demo event, which every case here needs.
QByteArray demoFile(const char *name)
{
    return ReadExistingFileBytes(QStringLiteral(TOLLWARD_SOURCE_DIR "/demo/") + QLatin1String(name));
}

QString focusName()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

// A key for whatever has the focus; after a dialog the window takes it back a moment later.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    (void)QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 2000);
    if (QWidget *focus = QApplication::focusWidget())
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    else
        QFAIL("nothing has the keyboard focus");
}

const QStringList fields{"Booking ID",         "Mundane Name", "Member Number", "MemberStatus",
                         "EventMembershipFee", "PaidRefunded", "HowPaid",       "HowIDed"};

struct DemoGate : RegistryWindow {
    DemoGate()
    {
        QByteArray ini = demoFile("Demo.INI");
        ini.replace("\nedTollward=", "\nedTollward=JB");
        ini += "\r\n[MiscSettings]\r\nRegistryHostAU=au.test\r\nRegistryHostNZ=nz.test\r\nFetchUser=gate\r\n";
        f.write(QStringLiteral("Tollward.INI"), ini);
        f.write(QStringLiteral("bookings.csv"), demoFile("bookings.csv"));
        http.auBody = QString::fromUtf8(demoFile("registry/au-master.txt"));
        http.nzBody = QString::fromUtf8(demoFile("registry/nz-master.txt"));
        withBookings = true;
    }
    bool start()
    {
        if (!RegistryWindow::start({"FETCH"}))
            return false;
        f.clock.time = QDateTime(QDate(2026, 6, 20), QTime(10, 31));
        f.window->activateWindow();
        return QTest::qWaitForWindowActive(f.window.get());
    }
    TfmTollwardMain &win() { return *f.window; }
    const SignInState &state() { return f.window->SignInStateOnScreen(); }

    // The filter box from anywhere (Esc empties it), the text, Enter on the first booking.
    void find(const QString &text, int down = 0)
    {
        control<QLineEdit>(win(), "Filter")->setFocus();
        QTest::keyClicks(control<QLineEdit>(win(), "Filter"), text);
        for (int i = 0; i < down; ++i)
            press(Qt::Key_Down);
        press(Qt::Key_Return);
    }
    // Tab through the page; Space on every task still to do, until Save is enabled.
    bool workTasks()
    {
        for (int i = 0; i < 60 && !control<QAction>(win(), "acSave")->isEnabled(); ++i) {
            press(Qt::Key_Tab);
            const QString name = focusName();
            const SignInState &s = state();
            const bool reminder = name == u"stMinor" || name.startsWith(u"Action");
            if ((name == u"rgIDMethod_0" && s.IDMark == TaskMark::ToDo)
                || (name == u"rgHowPaid_0" && s.PaymentMark == TaskMark::ToDo && s.PaymentBoxOpen)
                || (reminder && QApplication::focusWidget()->property("text").toString().startsWith(u"TO DO"))) {
                press(Qt::Key_Space);
            } else if (name == u"btnIndemnity" && s.IndemnityEnabled && s.IndemnityMark == TaskMark::ToDo) {
                f.prompter.answers = {true};
                press(Qt::Key_Space);
            }
        }
        if (!control<QAction>(win(), "acSave")->isEnabled())
            qWarning("%s", qPrintable(win().findChild<QLabel *>(QStringLiteral("lblSaveNeeds"))->text()));
        return control<QAction>(win(), "acSave")->isEnabled();
    }
    // In the registry grid: the cursor to a member number with the arrow keys, then Space.
    bool acceptRegistryRow(const QString &memberNumber)
    {
        QTableView *registry = grid();
        registry->setFocus();
        const int row = rowOf(memberNumber);
        if (row < 0)
            return false;
        const int key = row < registry->currentIndex().row() ? Qt::Key_Up : Qt::Key_Down;
        for (int i = 0; i < 5000 && registry->currentIndex().row() != row; ++i)
            press(key);
        press(Qt::Key_Space);
        return state().RegistryMatch && state().Registry.MemberNumber == memberNumber;
    }
    void save() { press(Qt::Key_S, Qt::ControlModifier); }
    QStringList lastStored()
    {
        const QList<QStringList> records = signinfixtures::storedGateRecords(f.window->GateRecordsFileName(), fields);
        return records.isEmpty() ? QStringList() : records.last();
    }
};

} // namespace

class TestDemoGate : public QObject {
    Q_OBJECT

private slots:
    void everyKindOfPersonIsSignedInByKeyboard();
};

void TestDemoGate::everyKindOfPersonIsSignedInByKeyboard()
{
    DemoGate g;
    QVERIFY(g.start());
    TfmTollwardMain &win = g.win();
    QVERIFY(g.rows() > 4000);
    g.f.prompter.clear();

    // A current member: nothing to pay.
    g.find(QStringLiteral("thornworth"));
    QCOMPARE(control<QLabel>(win, "lblMundaneName")->text(), QStringLiteral("Cara Thornworth"));
    QVERIFY(g.workTasks());
    g.save();
    QCOMPARE(g.lastStored(),
             (QStringList{"4563", "Cara Thornworth", "34789", "Current", "", "", "", "Card or other ID"}));
    QCOMPARE(focusName(), QStringLiteral("Filter"));

    // A lapsed member becomes an event member and pays the fee.
    g.find(QStringLiteral("piet.ashbrook"));
    QCOMPARE(g.state().EventMemberMark, TaskMark::ToDo);
    g.f.prompter.answers = {true};
    press(Qt::Key_E, Qt::AltModifier);
    QVERIFY(g.workTasks());
    g.save();
    QCOMPARE(g.lastStored(),
             (QStringList{"5116", "Piet Ashbrook", "46448", "Event", "10.00", "10.00", "Cash", "Card or other ID"}));

    // Another person's number: the warning, then his own record accepted with the keyboard.
    g.find(QStringLiteral("morhurst"));
    QCOMPARE(g.f.prompter.texts(FakePrompter::Warning).size(), 1);
    QVERIFY(g.f.prompter.texts(FakePrompter::Warning)
                .first()
                .startsWith(QStringLiteral("The Registry name of Maeve Ellford doesn't precisely match")));
    QVERIFY(g.acceptRegistryRow(QStringLiteral("35641")));
    QVERIFY(g.workTasks());
    g.save();
    QCOMPARE(g.lastStored(),
             (QStringList{"4422", "Hugo Morhurst", "35641", "Current", "", "", "", "Card or other ID"}));

    // Found by the full name alone.
    g.find(QStringLiteral("stanwick"));
    QVERIFY(g.state().RegistryMatch);
    QVERIFY(g.workTasks());
    g.save();
    QCOMPARE(g.lastStored(),
             (QStringList{"4564", "Cara Stanwick", "80087", "Current", "", "", "", "Card or other ID"}));

    // Found by the society name under another name: staff confirm the row.
    g.find(QStringLiteral("ivelby"));
    QVERIFY(!g.state().RegistryMatch);
    QVERIFY(!control<QAction>(win, "acSave")->isEnabled());
    QCOMPARE(g.grid()->currentIndex().siblingAtColumn(0).data().toString(), QStringLiteral("Dunwell"));
    QVERIFY(g.acceptRegistryRow(QStringLiteral("80140")));
    QVERIFY(g.workTasks());
    g.save();
    QCOMPARE(g.lastStored(), (QStringList{"4828", "Dev Ivelby", "80140", "Current", "", "", "", "Card or other ID"}));

    // A family: the refund for the mother, the children minors from the registry.
    g.find(QStringLiteral("maeve.wexford"));
    QVERIFY(control<QGroupBox>(win, "rgHowPaid")->title().contains(QStringLiteral("REFUND DUE: $5.00")));
    QVERIFY(g.workTasks());
    g.save();
    QCOMPARE(g.lastStored(),
             (QStringList{"5631", "Maeve Wexford", "79138", "Current", "", "-5.00", "Cash", "Card or other ID"}));
    g.find(QStringLiteral("family.wexford"), 1); // Alys first, then Jonah
    QCOMPARE(control<QLabel>(win, "lblMundaneName")->text(), QStringLiteral("Jonah Wexford"));
    QCOMPARE(g.state().Minor.Text, QStringLiteral("TO DO - Minor (from Registry record) - with parent or guardian?"));
    QCOMPARE(g.state().IDMethod, IDMinorNoNeed);
    QVERIFY(g.workTasks());
    g.save();
    QCOMPARE(g.lastStored(), (QStringList{"4146", "Jonah Wexford", "80007", "Current", "", "", "", "Minor, no need"}));

    // A walk-up who is a member: no booking, his registry row accepted, the walk-up dialog from it.
    g.find(QStringLiteral("wiremu ashby"));
    QCOMPARE(control<QTableView>(win, "grBook")->model()->rowCount(), 0);
    QCOMPARE(g.rows(), 1);
    QVERIFY(g.acceptRegistryRow(QStringLiteral("23785")));
    QCOMPARE(g.state().WalkUpMark, TaskMark::ToDo);
    QVERIFY(whileShown<TfmTollwardCasual>([] { press(Qt::Key_C, Qt::AltModifier); },
                                          [](TfmTollwardCasual &dialog) {
                                              QCOMPARE(dialog.ledName->text(), QStringLiteral("Wiremu Ashby"));
                                              dialog.rgAttendanceItems->button(0)->setFocus(); // the full event
                                              QTest::keyClick(dialog.rgAttendanceItems->button(0), Qt::Key_Space);
                                              QVERIFY(dialog.btnOK->isEnabled());
                                              QTest::keyClick(dialog.ledName, Qt::Key_Return);
                                          }));
    QCOMPARE(g.state().WalkUpMark, TaskMark::Done);
    QVERIFY(g.workTasks());
    g.save();
    QVERIFY(g.lastStored()[0].startsWith(QStringLiteral("Casual")));
    QCOMPARE(g.lastStored().mid(1),
             (QStringList{"Wiremu Ashby", "23785", "Current", "", "60.00", "Cash", "Card or other ID"}));

    // An affiliate: a number neither registry knows, the society's card instead.
    g.find(QStringLiteral("ivelfield"));
    QVERIFY(!g.state().RegistryMatch);
    QVERIFY(whileShown<TfmTollwardAffiliateInfo>([] { press(Qt::Key_A, Qt::AltModifier); },
                                                 [](TfmTollwardAffiliateInfo &dialog) {
                                                     // The keys go to the dialog's controls: it may not be the active window yet.
                                                     QTest::keyClick(dialog.lbAffiliate,
                                                                     Qt::Key_Home); // the first society
                                                     QTest::keyClicks(dialog.ledCardNumber, QStringLiteral("4711"));
                                                     QTest::keyClick(dialog.ledCardNumber, Qt::Key_Return);
                                                 }));
    QCOMPARE(g.state().AffiliateMemberMark, TaskMark::Done);
    QVERIFY(g.workTasks());
    g.save();
    // The first society of the list.
    QCOMPARE(g.lastStored(),
             (QStringList{"5531", "Quinn Ivelfield", "4711", "MRV Inc. (USA)", "", "", "", "Card or other ID"}));

    // Already signed in: the panel says who and when; only the car reg and notes change.
    g.find(QStringLiteral("thornworth"));
    QVERIFY(control<QFrame>(win, "pnlAlreadySignedIn")->isVisible());
    QVERIFY(win.findChild<QLabel *>(QStringLiteral("lblAlreadySignedIn"))
                ->text()
                .startsWith(QStringLiteral("Signed in as A001 at 10:31 by JB")));
    QVERIFY(!control<QAction>(win, "acSave")->isEnabled());
    press(Qt::Key_Escape);
    QVERIFY(g.state().NoSelection);

    QCOMPARE(control<QLabel>(win, "lblSignInCount")->text(),
             QStringLiteral("Signed in: 8 of 276 bookings (8 today), 1 walk-ups"));
}

QTEST_MAIN(TestDemoGate)
#include "tst_demogate.moc"
