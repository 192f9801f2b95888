// The main window with the keyboard alone: Tab and Shift+Tab walk the Sign-in page in
// reading order and leave every grid; the arrow keys move inside a grid. And as a
// screen reader sees it: grids, lists and boxes by name.
#include "ModulesWindow.h"
#include "RegistryLines.h"
#include "gate/dmTollward.h"
#include "platform/Http.h"
#include "registry/dmMRVAReg.h"
#include "registry/dmMRVNZREG.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

using registrylines::au;
using registrylines::nz;

namespace {

class FakeHttp : public Http {
public:
    HttpResponse get(const HttpRequest &request, const HttpWaiting &) override
    {
        HttpResponse response;
        response.ok = true;
        response.status = 200;
        const bool australian = request.url.startsWith(QLatin1String("https://au.test/"));
        response.body = (australian ? QStringList{au({{1, "101"}, {2, "Smith"}, {3, "Ann"}}),
                                                  au({{1, "102"}, {2, "Osmium"}, {3, "Bob"}})}
                                    : QStringList{nz({{1, "501"}, {2, "Tane"}})})
                            .join(QStringLiteral("\r\n"))
                            .toUtf8();
        return response;
    }
};

const QByteArray settings = "[TfmTollwardMain]\r\n"
                            "edEventName=Midwinter\r\n"
                            "edRawBookingsInfo=bookings.csv\r\n"
                            "edTollward=JB\r\n"
                            "cbAustralia=TRUE\r\n"
                            "cbCollectCarRegistrations=TRUE\r\n"
                            "[MiscSettings]\r\n"
                            "RegistryHostAU=au.test\r\n"
                            "RegistryHostNZ=nz.test\r\n"
                            + kBookingGridFields;

const QByteArray bookings = "Booking ID,First Name,Last Name,Society Name,Member No,Ticket,Age,E-mail\r\n"
                            "B12,Ann,Smith,Lady Ann,4123,Adult weekend,Adult,ann@example.org\r\n"
                            "B1,Bob,Osmium,Bob the Bold,77,Day,Adult,bob@example.org\r\n"
                            "B3,Cy,Ng,,,Child weekend,Child,cy@example.org\r\n";

// A started window over a small event: three bookings, three registry members.
struct KeyboardWindow : ModulesWindow<FakeHttp> {

    KeyboardWindow()
    {
        f.write(QStringLiteral("Tollward.INI"), settings);
        f.write(QStringLiteral("bookings.csv"), bookings);
        f.write(QStringLiteral("Midwinter.rtf"), "{\\rtf1 Midwinter}");
        f.clock.time = QDateTime::currentDateTime().addDays(1);
    }
    bool start() { return startActive({QStringLiteral("FETCH")}); }
};

QString focusName()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("<none>");
}

// The controls the focus visits from the filter box until it comes back to it.
QStringList walk(Qt::Key key)
{
    QStringList visited;
    for (int i = 0; i < 60; ++i) {
        const Qt::KeyboardModifiers shift = key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::keyClick(QApplication::focusWidget(), key, shift);
        const QString name = focusName();
        if (name == QLatin1String("Filter"))
            return visited;
        visited << name;
    }
    return visited << QStringLiteral("<still walking after 60 keys>");
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT

private slots:
    void tabWalksTheSignInPageInReadingOrder_data();
    void tabWalksTheSignInPageInReadingOrder();
    void arrowKeysMoveInsideAGridAndTabLeavesIt_data();
    void arrowKeysMoveInsideAGridAndTabLeavesIt();
    void theCollapsedPaymentBoxIsLeftOutUntilItOpens();
    void enterOrSpaceOnThePrivacyLinkFollowsIt_data();
    void enterOrSpaceOnThePrivacyLinkFollowsIt();
    void gridsListsAndBoxesHaveAccessibleNames_data();
    void gridsListsAndBoxesHaveAccessibleNames();
    void everyEditBoxHasAnAccessibleName();
    void aMissingGatePersonIsSaidInWords();
    void clickableCaptionsAreControls_data();
    void clickableCaptionsAreControls();
    void enterOnTheFilterLabelClearsTheFilterAndTheFocusIsFramed();
};

namespace {

// Reading order of the Sign-in page at start, from the filter box: disabled buttons and
// empty reminders are passed over, each grid is one stop, the clickable captions are
// stops, the page's tab comes before the filter's label.
const QStringList signInOrder{
    "cbHideSignIns",  "edTollward",       "lblGroupSum", "btnEventInfo",        "btnHelp",
    "grBook",         "btnCasualBooking", "grReg",       "lvDetails",           "rgIDMethod_0",
    "ledNumberplate", "ledGateNotes",     "PrivacyURL",  "qt_tabwidget_tabbar", "lblFilter"};

} // namespace

void TestKeyboard::tabWalksTheSignInPageInReadingOrder_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("expected");
    QStringList back = signInOrder;
    std::reverse(back.begin(), back.end());
    // A radio group is one stop too, entered at its last item from below.
    back.replace(back.indexOf(QStringLiteral("rgIDMethod_0")), QStringLiteral("rgIDMethod_2"));
    QTest::newRow("Tab walks forward through every control and out of both grids") << int(Qt::Key_Tab) << signInOrder;
    QTest::newRow("Shift+Tab walks the same way back") << int(Qt::Key_Backtab) << back;
}

void TestKeyboard::tabWalksTheSignInPageInReadingOrder()
{
    QFETCH(int, key);
    QFETCH(QStringList, expected);
    KeyboardWindow k;
    QVERIFY(k.start());
    TfmTollwardMain &w = *k.f.window;
    QCOMPARE(k.f.prompter.texts(FakePrompter::Error), QStringList{});
    QCOMPARE(control<QTableView>(w, "grBook")->model()->rowCount(), 3);
    QCOMPARE(control<QTableView>(w, "grReg")->model()->rowCount(), 3);
    const int booking = k.gate.cdsBookings.RecNo();
    const int member = k.registry.cdsMembers.RecNo();
    control<QLineEdit>(w, "Filter")->setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("Filter"));
    QCOMPARE(walk(Qt::Key(key)), expected);
    // Passing through a grid chooses nothing.
    QCOMPARE(k.gate.cdsBookings.RecNo(), booking);
    QCOMPARE(k.registry.cdsMembers.RecNo(), member);
}

void TestKeyboard::arrowKeysMoveInsideAGridAndTabLeavesIt_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("previous");
    QTest::newRow("the bookings grid") << "grBook"
                                       << "btnCasualBooking"
                                       << "btnHelp";
    QTest::newRow("the registry grid") << "grReg"
                                       << "lvDetails"
                                       << "btnCasualBooking";
}

void TestKeyboard::arrowKeysMoveInsideAGridAndTabLeavesIt()
{
    QFETCH(QString, grid);
    QFETCH(QString, next);
    QFETCH(QString, previous);
    KeyboardWindow k;
    QVERIFY(k.start());
    TfmTollwardMain &w = *k.f.window;
    auto *view = w.findChild<QTableView *>(grid);
    QVERIFY(view);
    view->setFocus();
    QTRY_COMPARE(focusName(), grid);
    const int row = view->currentIndex().row();
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->currentIndex().row(), row + 1);
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(view->currentIndex().column(), 1);
    QCOMPARE(focusName(), grid);
    QTest::keyClick(view, Qt::Key_Tab);
    QCOMPARE(focusName(), next);
    view->setFocus();
    QTRY_COMPARE(focusName(), grid);
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusName(), previous);
    QCOMPARE(view->currentIndex().row(), row + 1);
}

void TestKeyboard::theCollapsedPaymentBoxIsLeftOutUntilItOpens()
{
    KeyboardWindow k;
    QVERIFY(k.start());
    TfmTollwardMain &w = *k.f.window;
    QCOMPARE(control<QGroupBox>(w, "rgHowPaid")->height(), 1);
    control<QLineEdit>(w, "Filter")->setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("Filter"));
    QVERIFY(!walk(Qt::Key_Tab).contains(QStringLiteral("rgHowPaid_0")));
    control<QGroupBox>(w, "rgHowPaid")->setMinimumHeight(0);
    control<QGroupBox>(w, "rgHowPaid")->setMaximumHeight(QWIDGETSIZE_MAX);
    QTRY_VERIFY(control<QGroupBox>(w, "rgHowPaid")->height()
                >= control<QGroupBox>(w, "rgHowPaid")->minimumSizeHint().height());
    const QStringList order = walk(Qt::Key_Tab);
    QCOMPARE(order.indexOf(QStringLiteral("rgHowPaid_0")), order.indexOf(QStringLiteral("rgIDMethod_0")) + 1);
}

void TestKeyboard::enterOrSpaceOnThePrivacyLinkFollowsIt_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void TestKeyboard::enterOrSpaceOnThePrivacyLinkFollowsIt()
{
    QFETCH(int, key);
    KeyboardWindow k;
    QVERIFY(k.start());
    TfmTollwardMain &w = *k.f.window;
    control<TClickLabel>(w, "PrivacyURL")->setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("PrivacyURL"));
    QTest::keyClick(control<TClickLabel>(w, "PrivacyURL"), Qt::Key(key));
    QCOMPARE(k.f.shell.opened.size(), 1);
    QCOMPARE(k.f.shell.opened[0].first, QStringLiteral("https://www.oaic.gov.au/privacy/the-privacy-act"));
}

void TestKeyboard::gridsListsAndBoxesHaveAccessibleNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("the bookings grid") << "grBook"
                                       << "Bookings";
    QTest::newRow("the registry grid") << "grReg"
                                       << "Registry";
    QTest::newRow("the booking details list") << "lvDetails"
                                              << "Booking Details";
    QTest::newRow("the filter box, by its label") << "Filter"
                                                  << "Filter:";
    QTest::newRow("the gate person box, by its label") << "edTollward"
                                                       << "Tollward:";
    QTest::newRow("the event name box, by its label") << "edEventName"
                                                      << "Event name";
    QTest::newRow("the booking file box, by its label") << "edRawBookingsInfo"
                                                        << "Booking records CSV:";
    QTest::newRow("a labelled edit, by its caption") << "ledNumberplate"
                                                     << "Car reg: ";
}

void TestKeyboard::gridsListsAndBoxesHaveAccessibleNames()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    WindowFixture f;
    QVERIFY(f.start());
    auto *widget = f.window->findChild<QWidget *>(control);
    QVERIFY(widget);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

void TestKeyboard::everyEditBoxHasAnAccessibleName()
{
    WindowFixture f;
    QVERIFY(f.start());
    // Boxes that only carry values and are never shown.
    const QStringList neverShown{"FromName",  "FromAddress", "MailServer",    "edMailUser",     "edMailPassword",
                                 "edFTPHost", "edFTPUser",   "edFTPPassword", "edClipboardCopy"};
    QStringList unnamed;
    for (QLineEdit *edit : f.window->findChildren<QLineEdit *>()) {
        // qt_: the parts of other controls (a combo box's edit).
        if (edit->objectName().startsWith(QLatin1String("qt_")) || neverShown.contains(edit->objectName()))
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(edit);
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << edit->objectName();
    }
    QCOMPARE(unnamed.join(u','), QString());
}

void TestKeyboard::aMissingGatePersonIsSaidInWords()
{
    KeyboardWindow k;
    QVERIFY(k.start());
    TfmTollwardMain &w = *k.f.window;
    QCOMPARE(control<QLineEdit>(w, "edTollward")->accessibleDescription(), QString());
    control<QLineEdit>(w, "edTollward")->setText(QStringLiteral("  "));
    QCOMPARE(control<QLineEdit>(w, "edTollward")->accessibleDescription(), QStringLiteral("to do"));
    control<QLineEdit>(w, "edTollward")->clear();
    QCOMPARE(control<QLineEdit>(w, "edTollward")->placeholderText(), QStringLiteral("required"));
    QCOMPARE(control<QLineEdit>(w, "edTollward")->accessibleDescription(), QStringLiteral("to do"));
    control<QLineEdit>(w, "edTollward")->setText(QStringLiteral("JB"));
    QCOMPARE(control<QLineEdit>(w, "edTollward")->accessibleDescription(), QString());
}

void TestKeyboard::clickableCaptionsAreControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::newRow("the filter label clears the filter") << "lblFilter" << int(QAccessible::Button) << "Filter:";
    QTest::newRow("the group sum") << "lblGroupSum" << int(QAccessible::Button) << "$0";
    QTest::newRow("the privacy notice") << "PrivacyURL" << int(QAccessible::Link)
                                        << "Registry and booking information is controlled by the Privacy Act - "
                                           "CLICK FOR EXPLANATION";
}

void TestKeyboard::clickableCaptionsAreControls()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    WindowFixture f;
    QVERIFY(f.start());
    auto *widget = f.window->findChild<QWidget *>(control);
    QVERIFY(widget);
    QVERIFY(widget->focusPolicy() & Qt::TabFocus);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QVERIFY(accessible->actionInterface());
    QVERIFY(!accessible->actionInterface()->actionNames().isEmpty());
}

void TestKeyboard::enterOnTheFilterLabelClearsTheFilterAndTheFocusIsFramed()
{
    KeyboardWindow k;
    QVERIFY(k.start());
    TfmTollwardMain &w = *k.f.window;
    QTest::keyClicks(control<QLineEdit>(w, "Filter"), QStringLiteral("smith"));
    const QImage unfocused = control<TClickLabel>(w, "lblFilter")->grab().toImage();
    QTest::keyClick(control<QLineEdit>(w, "Filter"), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(focusName(), QStringLiteral("lblFilter"));
    QVERIFY(control<TClickLabel>(w, "lblFilter")->grab().toImage() != unfocused);
    QTest::keyClick(control<TClickLabel>(w, "lblFilter"), Qt::Key_Return);
    QCOMPARE(control<QLineEdit>(w, "Filter")->text(), QString());
    QCOMPARE(focusName(), QStringLiteral("Filter"));
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
