// The walk-up and affiliate dialogs on their own: set-up from the price list, the lists
// sized to their items, the fee and OK rules as staff click and type, the keyboard alone
// (Tab order, Space, Enter, Esc), accessible names, and whole captions in small and
// large fonts.
#include "FakePrompter.h"
#include "dialogs/frmTollwardAffiliate.h"
#include "dialogs/frmTollwardCasual.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

const QStringList demoPrices{"Days=F,Sa,Su,M", "Adult (18+)=A,60,15,25,25,10", "Youth (16-17)=Y,30,8,12,12,5",
                             "Child (5-15)=C,20,5,8,8,3", "Infant (under 5)=I,0,0,0,0,0"};

QString focusName()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("<none>");
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    QCoreApplication::processEvents(); // a focus handed on after the key
}

bool showActive(QDialog &dialog)
{
    dialog.show();
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

// Where Tab leads from the focus, once round.
QStringList tabChain(int stops)
{
    QStringList chain;
    for (int i = 0; i < stops; ++i) {
        chain << focusName();
        press(Qt::Key_Tab);
    }
    return chain;
}

QStringList chosenRows(const QListWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows << list->item(i)->text();
    return rows;
}

QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// Every visible caption of the dialog shown whole: a single-line text fits its width, a
// wrapped one its height; every list item lies inside its list.
void verifyWholeCaptions(QWidget &dialog)
{
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QRect room = label->contentsRect();
        if (label->wordWrap())
            QVERIFY2(label->heightForWidth(room.width()) <= room.height(), qPrintable(label->objectName()));
        else
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= room.width(),
                     qPrintable(label->objectName()));
    }
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        if (button->isVisible())
            QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(button->objectName()));
    for (QGroupBox *box : dialog.findChildren<QGroupBox *>())
        if (box->isVisible())
            QVERIFY2(box->minimumSizeHint().width() <= box->width(), qPrintable(box->objectName()));
    for (QListWidget *list : dialog.findChildren<QListWidget *>()) {
        if (!list->isVisible())
            continue;
        for (int i = 0; i < list->count(); ++i) {
            const QRect item = list->visualItemRect(list->item(i));
            const int textWidth = list->fontMetrics().horizontalAdvance(list->item(i)->text());
            QVERIFY2(list->viewport()->rect().contains(item), qPrintable(list->objectName()));
            QVERIFY2(textWidth < list->viewport()->width(), qPrintable(list->objectName()));
        }
    }
}

struct FontScope {
    QFont previous = QApplication::font();
    explicit FontScope(int pointSize)
    {
        QFont font = previous;
        if (pointSize > 0)
            font.setPointSize(pointSize);
        QApplication::setFont(font);
    }
    ~FontScope() { QApplication::setFont(previous); }
};

} // namespace

class TestWalkUpDialogs : public QObject {
    Q_OBJECT

private slots:
    void casualSetUpOnAFriday();
    void casualWithoutDays();
    void casualDaysTypeAndFeeByMouse();
    void casualEmailErrorAndTypedFee();
    void casualFeeFailureIsShown();
    void casualWithTheKeyboardAlone();
    void casualEscCancels();
    void affiliateSetUp();
    void affiliateNumberRule();
    void affiliateWithTheKeyboardAlone();
    void captionsAreWhole_data();
    void captionsAreWhole();
};

void TestWalkUpDialogs::casualSetUpOnAFriday()
{
    FakePrompter prompter;
    TfmTollwardCasual dialog(prompter);
    const int designedHeight = dialog.sizeHint().height();
    const int designedList = dialog.lbBookingType->height();
    dialog.SetUp(demoPrices, QStringLiteral("Wal Kup"), QStringLiteral("wal@example.org"), true, QStringLiteral("Fri"));
    QVERIFY(showActive(dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Casual/Walkup"));
    QCOMPARE(dialog.ledName->text(), QStringLiteral("Wal Kup"));
    QCOMPARE(dialog.lbBookingType->count(), 4);
    QCOMPARE(chosenRows(dialog.lbBookingType), QStringList{"Adult (18+)"});
    QCOMPARE(chosenRows(dialog.lbDays), QStringList{"F"});
    QCOMPARE(dialog.edInfo->text(), QStringLiteral("F"));
    QCOMPARE(dialog.edType->text(), QStringLiteral("Day"));
    QCOMPARE(dialog.edAge->text(), QStringLiteral("A"));
    QVERIFY(!dialog.edAge->isVisible());
    QCOMPARE(dialog.edOwed->text(), QStringLiteral("15"));
    QVERIFY(dialog.rgAttendanceItems->button(1)->isChecked());
    QVERIFY(dialog.btnOK->isEnabled());
    QVERIFY(!dialog.lblEmailError->isVisible());
    // The type list shows every type without scrolling, and the form grew with it.
    const QRect last = dialog.lbBookingType->visualItemRect(dialog.lbBookingType->item(3));
    QVERIFY(dialog.lbBookingType->viewport()->rect().contains(last));
    QCOMPARE(dialog.height() - designedHeight, dialog.lbBookingType->height() - designedList);
    QCOMPARE(prompter.count(), 0);

    const WalkUpResults r = dialog.Results();
    QCOMPARE(r.TypeText, QStringLiteral("A Day"));
    QCOMPARE(r.Fee, QStringLiteral("15"));
    QCOMPARE(r.DayInfo, QStringLiteral("F"));
    QCOMPARE(r.Email, QStringLiteral("wal@example.org"));
}

void TestWalkUpDialogs::casualWithoutDays()
{
    FakePrompter prompter;
    TfmTollwardCasual dialog(prompter);
    dialog.SetUp({"Adult=A,60", "Child=C,20"}, QString(), QString(), false, QStringLiteral("Fri"));
    QVERIFY(showActive(dialog));
    QVERIFY(!dialog.rgAttendanceItems->button(1)->isVisible()); // no "Day trip"
    QVERIFY(dialog.rgAttendanceItems->button(0)->isChecked());
    QVERIFY(!dialog.lbDays->isVisible());
    QVERIFY(!dialog.lblWhichDays->isVisible());
    QCOMPARE(dialog.edType->text(), QStringLiteral("Full"));
    QCOMPARE(chosenRows(dialog.lbBookingType), QStringList()); // no adult flag: no type yet
    QCOMPARE(dialog.edOwed->text(), QString());
    QTest::mouseClick(dialog.lbBookingType->viewport(), Qt::LeftButton, {},
                      dialog.lbBookingType->visualItemRect(dialog.lbBookingType->item(1)).center());
    QCOMPARE(dialog.edOwed->text(), QStringLiteral("20"));
    QCOMPARE(dialog.edAge->text(), QStringLiteral("C"));
}

void TestWalkUpDialogs::casualDaysTypeAndFeeByMouse()
{
    FakePrompter prompter;
    TfmTollwardCasual dialog(prompter);
    dialog.SetUp(demoPrices, QStringLiteral("Wal Kup"), QStringLiteral("wal@example.org"), true, QStringLiteral("Thu"));
    QVERIFY(showActive(dialog));
    QCOMPARE(chosenRows(dialog.lbDays), QStringList());
    QVERIFY(!dialog.btnOK->isEnabled()); // a day trip without a day
    const auto clickDay = [&](int row) {
        QTest::mouseClick(dialog.lbDays->viewport(), Qt::LeftButton, {},
                          dialog.lbDays->visualItemRect(dialog.lbDays->item(row)).center());
    };
    clickDay(1);
    clickDay(2);
    QCOMPARE(dialog.edInfo->text(), QStringLiteral("Sa,Su"));
    QCOMPARE(dialog.edOwed->text(), QStringLiteral("50"));
    QVERIFY(dialog.btnOK->isEnabled());
    clickDay(1); // unchosen again
    QCOMPARE(dialog.edInfo->text(), QStringLiteral("Su"));
    QCOMPARE(dialog.edOwed->text(), QStringLiteral("25"));

    // The full event: the days go, and the list with them.
    QAbstractButton *full = dialog.rgAttendanceItems->button(0);
    QTest::mouseClick(full, Qt::LeftButton, {}, QPoint(6, full->height() / 2));
    QVERIFY(!dialog.lbDays->isEnabled());
    QCOMPARE(chosenRows(dialog.lbDays), QStringList());
    QCOMPARE(dialog.edType->text(), QStringLiteral("Full"));
    QCOMPARE(dialog.edInfo->text(), QString());
    QCOMPARE(dialog.edOwed->text(), QStringLiteral("60"));
    QTest::mouseClick(dialog.lbBookingType->viewport(), Qt::LeftButton, {},
                      dialog.lbBookingType->visualItemRect(dialog.lbBookingType->item(3)).center());
    QCOMPARE(dialog.edOwed->text(), QStringLiteral("0"));
    QVERIFY(dialog.btnOK->isEnabled()); // a free infant
    QCOMPARE(dialog.Results().TypeText, QStringLiteral("I Full"));
}

void TestWalkUpDialogs::casualEmailErrorAndTypedFee()
{
    FakePrompter prompter;
    TfmTollwardCasual dialog(prompter);
    dialog.SetUp(demoPrices, QStringLiteral("Wal Kup"), QString(), true, QStringLiteral("Fri"));
    QVERIFY(showActive(dialog));
    QVERIFY(!dialog.btnOK->isEnabled());
    QVERIFY(!dialog.lblEmailError->isVisible()); // nothing typed yet
    dialog.ledEmail->setFocus();
    QTest::keyClicks(dialog.ledEmail, QStringLiteral("a@b."));
    QVERIFY(dialog.lblEmailError->isVisible());
    QCOMPARE(dialog.lblEmailError->text(), QStringLiteral("Email address is not valid!"));
    QCOMPARE(dialog.ledEmail->accessibleDescription(), QStringLiteral("Email address is not valid!"));
    QVERIFY(!dialog.btnOK->isEnabled());
    QTest::keyClicks(dialog.ledEmail, QStringLiteral("c"));
    QVERIFY(!dialog.lblEmailError->isVisible());
    QVERIFY(dialog.btnOK->isEnabled());

    // A fee typed by hand: letters keep OK disabled, 0 is a fee.
    dialog.edOwed->selectAll();
    QTest::keyClicks(dialog.edOwed, QStringLiteral("abc"));
    QVERIFY(!dialog.btnOK->isEnabled());
    dialog.edOwed->selectAll();
    QTest::keyClicks(dialog.edOwed, QStringLiteral("0"));
    QVERIFY(dialog.btnOK->isEnabled());
    QCOMPARE(dialog.Results().Fee, QStringLiteral("0"));
    // Emptying the name disables OK again.
    dialog.ledName->clear();
    QVERIFY(!dialog.btnOK->isEnabled());
}

void TestWalkUpDialogs::casualFeeFailureIsShown()
{
    FakePrompter prompter;
    TfmTollwardCasual dialog(prompter);
    dialog.SetUp({"Days=F,Sa", "Adult=A,40,15,20", "Helper=H"}, QStringLiteral("Wal Kup"),
                 QStringLiteral("wal@example.org"), true, QStringLiteral("Fri"));
    QVERIFY(showActive(dialog));
    QCOMPARE(dialog.edOwed->text(), QStringLiteral("15"));
    QTest::mouseClick(dialog.lbBookingType->viewport(), Qt::LeftButton, {},
                      dialog.lbBookingType->visualItemRect(dialog.lbBookingType->item(1)).center());
    const QStringList errors = prompter.texts(FakePrompter::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(QLatin1String("\"Helper=H\" has no fees for a day trip")), qPrintable(errors[0]));
    QCOMPARE(dialog.edOwed->text(), QStringLiteral("15"));
}

void TestWalkUpDialogs::casualWithTheKeyboardAlone()
{
    FakePrompter prompter;
    TfmTollwardCasual dialog(prompter);
    dialog.SetUp(demoPrices, QString(), QString(), false, QStringLiteral("Fri"));
    QVERIFY(showActive(dialog));
    dialog.ledName->setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("ledName"));
    // Reading order; OK is left out while it is disabled, and Tab enters the attendance at its choice.
    QCOMPARE(tabChain(9), (QStringList{"ledName", "ledEmail", "rgAttendance_1", "edType", "edInfo", "lbBookingType",
                                       "lbDays", "edOwed", "btnCancel"}));
    QCOMPARE(focusName(), QStringLiteral("ledName"));
    for (QWidget *edit : {static_cast<QWidget *>(dialog.ledName), static_cast<QWidget *>(dialog.ledEmail),
                          static_cast<QWidget *>(dialog.edType), static_cast<QWidget *>(dialog.edInfo),
                          static_cast<QWidget *>(dialog.edOwed), static_cast<QWidget *>(dialog.lbBookingType),
                          static_cast<QWidget *>(dialog.lbDays)})
        QVERIFY2(!accessibleName(edit).isEmpty(), qPrintable(edit->objectName()));
    QCOMPARE(accessibleName(dialog.ledName), QStringLiteral("Legal Name"));
    QCOMPARE(accessibleName(dialog.ledEmail), QStringLiteral("Email Address"));
    QCOMPARE(accessibleName(dialog.edOwed), QStringLiteral("Fee $"));

    QTest::keyClicks(dialog.ledName, QStringLiteral("Wal Kup"));
    press(Qt::Key_Tab);
    QTest::keyClicks(dialog.ledEmail, QStringLiteral("wal@example.org"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("rgAttendance_1"));
    press(Qt::Key_Backtab);
    QCOMPARE(focusName(), QStringLiteral("ledEmail"));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("lbBookingType"));
    press(Qt::Key_Space); // the first type, which Tab made current
    QCOMPARE(chosenRows(dialog.lbBookingType), QStringList{"Adult (18+)"});
    QCOMPARE(dialog.edOwed->text(), QStringLiteral("15"));
    press(Qt::Key_Down);
    QCOMPARE(chosenRows(dialog.lbBookingType), QStringList{"Youth (16-17)"});
    QCOMPARE(dialog.edOwed->text(), QStringLiteral("8"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("lbDays"));
    press(Qt::Key_Down);
    press(Qt::Key_Space); // Saturday as well as Friday
    QCOMPARE(chosenRows(dialog.lbDays), (QStringList{"F", "Sa"}));
    QCOMPARE(dialog.edInfo->text(), QStringLiteral("F,Sa"));
    QCOMPARE(dialog.edOwed->text(), QStringLiteral("20"));
    QVERIFY(dialog.btnOK->isEnabled());
    // Enter confirms from the list as from an edit box.
    press(Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.Results().TypeText, QStringLiteral("Y Day"));
}

void TestWalkUpDialogs::casualEscCancels()
{
    FakePrompter prompter;
    TfmTollwardCasual dialog(prompter);
    dialog.SetUp(demoPrices, QString(), QString(), false, QStringLiteral("Fri"));
    QVERIFY(showActive(dialog));
    dialog.ledName->setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("ledName"));
    QTest::keyClicks(dialog.ledName, QStringLiteral("Wal Kup"));
    press(Qt::Key_Return); // OK is disabled: Enter does nothing
    QVERIFY(dialog.isVisible());
    press(Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestWalkUpDialogs::affiliateSetUp()
{
    TfmTollwardAffiliateInfo dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Affiliate info"));
    QCOMPARE(dialog.lbAffiliate->count(), 3);
    QCOMPARE(dialog.lbAffiliate->item(2)->text(), QString());
    dialog.SetUp(QStringLiteral("ovks etc (farrowmere)"), QStringLiteral("4711"), true);
    QVERIFY(showActive(dialog));
    QCOMPARE(chosenRows(dialog.lbAffiliate), QStringList{"OVKs etc (Farrowmere)"});
    QCOMPARE(dialog.ledCardNumber->text(), QStringLiteral("4711"));
    QVERIFY(dialog.lblIndemnity->isVisible());
    QVERIFY(dialog.lblExpiryWarning->isVisible());
    QVERIFY(dialog.btnOK->isEnabled());
    QCOMPARE(dialog.AffiliateName(), QStringLiteral("OVKs etc (Farrowmere)"));

    TfmTollwardAffiliateInfo newZealand;
    newZealand.SetUp(QString(), QString(), false);
    QVERIFY(showActive(newZealand));
    QVERIFY(!newZealand.lblIndemnity->isVisible());
    QCOMPARE(chosenRows(newZealand.lbAffiliate), QStringList{"MRV Inc. (USA)"});
    QVERIFY(!newZealand.lblExpiryWarning->isVisible());
    QVERIFY(!newZealand.btnOK->isEnabled());
}

void TestWalkUpDialogs::affiliateNumberRule()
{
    TfmTollwardAffiliateInfo dialog;
    dialog.SetUp(QString(), QString(), true);
    QVERIFY(showActive(dialog));
    const int heightBefore = dialog.height();
    const auto type = [&](const QString &text) {
        dialog.ledCardNumber->selectAll();
        QTest::keyClick(dialog.ledCardNumber, Qt::Key_Delete);
        QTest::keyClicks(dialog.ledCardNumber, text);
    };
    for (const char *refused : {"0", "-5", "abc"}) {
        type(QLatin1String(refused));
        QVERIFY2(!dialog.btnOK->isEnabled(), refused);
        QCOMPARE(dialog.lblExpiryWarning->text(), QStringLiteral("Please check expiry date before clicking OK"));
    }
    type(QStringLiteral("12345"));
    QVERIFY(dialog.btnOK->isEnabled());
    QVERIFY(dialog.lblExpiryWarning->isVisible());
    // The gate record keeps 7 characters: a longer number is refused rather than stored cut.
    type(QStringLiteral("12345678"));
    QVERIFY(!dialog.btnOK->isEnabled());
    QCOMPARE(dialog.lblExpiryWarning->text(), QStringLiteral("At most 7 digits"));
    QCOMPARE(dialog.ledCardNumber->accessibleDescription(), QStringLiteral("At most 7 digits"));
    QTest::keyClick(dialog.ledCardNumber, Qt::Key_Backspace);
    QVERIFY(dialog.btnOK->isEnabled());
    QCOMPARE(dialog.lblExpiryWarning->text(), QStringLiteral("Please check expiry date before clicking OK"));
    // Deleting the number hides the warning and disables OK; the form keeps its size.
    type(QString());
    QVERIFY(!dialog.lblExpiryWarning->isVisible());
    QVERIFY(!dialog.btnOK->isEnabled());
    QCOMPARE(dialog.height(), heightBefore);
    // The empty society can be chosen and confirmed.
    QTest::mouseClick(dialog.lbAffiliate->viewport(), Qt::LeftButton, {},
                      dialog.lbAffiliate->visualItemRect(dialog.lbAffiliate->item(2)).center());
    type(QStringLiteral("99"));
    QVERIFY(dialog.btnOK->isEnabled());
    QCOMPARE(dialog.AffiliateName(), QString());
}

void TestWalkUpDialogs::affiliateWithTheKeyboardAlone()
{
    TfmTollwardAffiliateInfo dialog;
    dialog.SetUp(QString(), QString(), true);
    QVERIFY(showActive(dialog));
    QCOMPARE(accessibleName(dialog.lbAffiliate), QStringLiteral("Please select an affiliate"));
    QCOMPARE(accessibleName(dialog.ledCardNumber), QStringLiteral("Membership Number"));
    dialog.lbAffiliate->setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("lbAffiliate"));
    press(Qt::Key_Down);
    QCOMPARE(chosenRows(dialog.lbAffiliate), QStringList{"OVKs etc (Farrowmere)"});
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("ledCardNumber"));
    QTest::keyClicks(dialog.ledCardNumber, QStringLiteral("1234567"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("btnOK"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("btnCancel"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("lbAffiliate"));
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.AffiliateMemberNumber(), QStringLiteral("1234567"));

    TfmTollwardAffiliateInfo cancelled;
    cancelled.SetUp(QString(), QString(), false);
    QVERIFY(showActive(cancelled));
    cancelled.ledCardNumber->setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("ledCardNumber"));
    QTest::keyClicks(cancelled.ledCardNumber, QStringLiteral("12"));
    press(Qt::Key_Escape);
    QCOMPARE(cancelled.result(), int(QDialog::Rejected));
}

void TestWalkUpDialogs::captionsAreWhole_data()
{
    QTest::addColumn<int>("pointSize"); // 0: the platform's own font
    QTest::newRow("the platform's own font") << 0;
    QTest::newRow("a large desktop font") << 14;
    QTest::newRow("a small desktop font") << 7;
}

void TestWalkUpDialogs::captionsAreWhole()
{
    QFETCH(int, pointSize);
    FontScope scope(pointSize);
    FakePrompter prompter;
    TfmTollwardCasual casual(prompter);
    casual.SetUp(demoPrices, QStringLiteral("Wal Kup"), QStringLiteral("a@b."), true, QStringLiteral("Fri"));
    QVERIFY(showActive(casual));
    QVERIFY(casual.lblEmailError->isVisible());
    verifyWholeCaptions(casual);

    TfmTollwardAffiliateInfo affiliate;
    affiliate.SetUp(QString(), QStringLiteral("12345678"), true);
    QVERIFY(showActive(affiliate));
    verifyWholeCaptions(affiliate);
}

QTEST_MAIN(TestWalkUpDialogs)
#include "tst_walkupdialogs.moc"
