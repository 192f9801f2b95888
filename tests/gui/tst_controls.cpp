// Every control and action of the main window by its name: captions, hints, keys and
// the enabled state at start, as later code and the gate staff rely on them.
#include "WindowFixture.h"
#include "dialogs/frmTollwardCasual.h"
#include "gate/dmTollward.h"
#include "platform/QtPrompter.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

class TestControls : public QObject {
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void actions_data();
    void actions();
    void hiddenMailControls_data();
    void hiddenMailControls();
    void prefixOffersFourLetters();
    void typedBoxesTakeNoMoreThanTheGateRecordKeeps_data();
    void typedBoxesTakeNoMoreThanTheGateRecordKeeps();
    void outsideTextIsShownAsPlainText_data();
    void outsideTextIsShownAsPlainText();
    void messageBoxesShowPlainText();
};

namespace {

QString captionOf(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    return QString();
}

} // namespace

void TestControls::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("enabled");

    // Sign-in page, top bar.
    QTest::newRow("the filter label clears all filters") << "lblFilter"
                                                         << "Filter:"
                                                         << "Click on this label to CLEAR ALL FILTERS" << true;
    QTest::newRow("the filter box names what it searches")
        << "Filter"
        << ""
        << "Text of membership #, name, MRV name, email etc. " << true;
    QTest::newRow("the hide-signed-in box") << "cbHideSignIns"
                                            << "Hide people already signed in"
                                            << "" << true;
    QTest::newRow("the gate person label")
        << "lblTollward"
        << "Tollward:"
        << "Name or initials of current Gate person in charge of this computer" << true;
    QTest::newRow("the gate person box shares its hint")
        << "edTollward"
        << ""
        << "Name or initials of current Gate person in charge of this computer" << true;
    QTest::newRow("the group sum caption") << "Label12"
                                           << "Group sum: "
                                           << "" << true;
    QTest::newRow("the group sum starts at $0")
        << "lblGroupSum"
        << "$0"
        << "Click once to clear group sum, again to set to amount due for last person checked in " << true;
    QTest::newRow("the event info button") << "btnEventInfo"
                                           << "&Event info"
                                           << "Show event-specific documentation" << true;
    QTest::newRow("the help button runs the help action") << "btnHelp"
                                                          << "&Help"
                                                          << "Read Tollward.rtf " << true;
    // Upper and lower panels.
    QTest::newRow("the walk-up button") << "btnCasualBooking"
                                        << "Casual/Walkup"
                                        << "Record unbooked attendee, e.g. day trip (Alt+C)" << true;
    QTest::newRow("the event member button has its own longer hint")
        << "btnEventMember"
        << "Event member"
        << "Click to sign in as an event member (Alt+E) - hold down SHIFT to prevent event membership fee from being "
           "added"
        << false;
    QTest::newRow("the indemnity button") << "btnIndemnity"
                                          << "Complete indemnity"
                                          << "Click when attendee is completing a new indemnity" << false;
    QTest::newRow("the affiliate button")
        << "btnAffiliateMember"
        << "Affiliate member"
        << "Record affiliate member, e.g. MRV Ltd, MRV US, Farrowmere (Alt+A)" << false;
    QTest::newRow("the full details button starts disabled") << "btnViewFullDetails"
                                                             << "Full Details"
                                                             << "Toggle between summary and full detail views" << false;
    QTest::newRow("the save button") << "btnSaveSignin"
                                     << "Save Gate Record"
                                     << "Save sign-in and prepare for next one" << false;
    QTest::newRow("the cancel button") << "btnCancel"
                                       << "Cancel"
                                       << "Abandon sign-in and clear filter for next time (ESC)" << false;
    QTest::newRow("the privacy link")
        << "PrivacyURL"
        << "Registry and booking information is controlled by the Privacy Act - CLICK FOR EXPLANATION"
        << "" << true;
    // Setup page.
    QTest::newRow("the event name box")
        << "edEventName"
        << ""
        << "e.g. Midwinter 2025 - note that if you also provide a Midwinter 2025.rtf document, it will be available "
           "from a button on the main screen"
        << true;
    QTest::newRow("the browse button") << "btnBrowse"
                                       << "Browse..."
                                       << "Edit Tollward CSV records manually in notepad - maximum care "
                                          "required!\r\nBut a backup IS made beforehand - "
                                          "see Backups folder."
                                       << true;
    QTest::newRow("the prefix list")
        << "cbxPrefix"
        << ""
        << "Change from A for the second or subsequent computers running Tollward at an event" << true;
    QTest::newRow("the car registrations box") << "cbCollectCarRegistrations"
                                               << "Collect car registrations"
                                               << "Turn on if this event needs to manage carparking" << true;
    QTest::newRow("the EFTPOS transaction box")
        << "cbEFTPOSTransactionRequired"
        << "Collect transaction number for each EFTPOS transaction"
        << "Turn on if an EFTPOS transaction number must be collected for each transaction" << true;
    QTest::newRow("the gate records button")
        << "btnEditGateRecords"
        << "Gate records"
        << "Edit Tollward records manually - maximum care required! \r\nBut a backup IS made beforehand - see Backups "
           "subfolder."
        << true;
    QTest::newRow("the expired button") << "btnExpired"
                                        << "Expired"
                                        << "Generate and load a list of attendees whose membership has expired" << true;
    QTest::newRow("the go live button") << "btnGoLive"
                                        << "Go Live!"
                                        << "Take final steps to prepare Tollward for live use for this event" << true;
    QTest::newRow("the status label's first text")
        << "Status"
        << "If you have a GOOD internet connection, start with a Fetch to update membership data from Registry?"
        << "" << true;
    QTest::newRow("the fetch button") << "btnFetch"
                                      << "Fetch"
                                      << "Fetch latest membership database from Registry Web site" << true;
    QTest::newRow("the country box")
        << "cbAustralia"
        << "Using in Australia   (NB: this will change other settings below - please review them!)"
        << "Turn ON if Australia, OFF for New Zealand" << true;
    QTest::newRow("the identification box")
        << "cbIDRequired"
        << "Attendee's ID method must be specified (i.e. not optional)"
        << "Turn on if formal ID must be presented or vouched for each attendee" << true;
    QTest::newRow("the review copies box") << "cbSaveTransformedSpreadsheet"
                                           << "Save transformed/pruned spreadsheets for review"
                                           << "" << true;
}

void TestControls::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(bool, enabled);

    WindowFixture f;
    QVERIFY(f.start());
    auto *widget = f.window->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(captionOf(widget), caption);
    if (!hint.isEmpty())
        QCOMPARE(widget->toolTip(), hint);
    QCOMPARE(widget->isEnabled(), enabled);
}

void TestControls::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("save, Ctrl+S, disabled")
        << "acSave"
        << "Save" << QKeySequence(Qt::CTRL | Qt::Key_S) << "Save sign-in and prepare for next one" << false;
    QTest::newRow("cancel, Esc, disabled")
        << "acCancel"
        << "Cancel" << QKeySequence(Qt::Key_Escape) << "Abandon sign-in and clear filter for next time (ESC)" << false;
    QTest::newRow("event member, Alt+E, disabled") << "acEventMember"
                                                   << "Event member" << QKeySequence(Qt::ALT | Qt::Key_E)
                                                   << "Click to sign in as an event member (Alt+E)" << false;
    QTest::newRow("affiliate member, Alt+A, disabled")
        << "acAffiliateMember"
        << "Affiliate member" << QKeySequence(Qt::ALT | Qt::Key_A)
        << "Record affiliate member, e.g. MRV Ltd, MRV US, Farrowmere (Alt+A)" << false;
    QTest::newRow("walk-up, Alt+C, enabled") << "acCasual"
                                             << "Casual/Walkup" << QKeySequence(Qt::ALT | Qt::Key_C)
                                             << "Record unbooked attendee, e.g. day trip (Alt+C)" << true;
    QTest::newRow("indemnity, no keys, disabled")
        << "acIndemnity"
        << "Complete indemnity" << QKeySequence() << "Click when attendee is completing a new indemnity" << false;
    QTest::newRow("help, F1, enabled") << "acHelp"
                                       << "&Help" << QKeySequence(Qt::Key_F1) << "Read Tollward.rtf " << true;
    QTest::newRow("update gate record, no keys, disabled") << "acUpdateGateRecord"
                                                           << "Update Gate Record" << QKeySequence() << "" << false;
}

void TestControls::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, hint);
    QFETCH(bool, enabled);

    WindowFixture f;
    QVERIFY(f.start());
    auto *action = f.window->findChild<QAction *>(name);
    QVERIFY2(action, qPrintable(name));
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), keys);
    if (!hint.isEmpty())
        QCOMPARE(action->toolTip(), hint);
    QCOMPARE(action->isEnabled(), enabled);
}

void TestControls::hiddenMailControls_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name :
         {"Label9",    "Label10",       "Label11",     "Label16",      "Label17",    "Label18",        "Label19",
          "Label20",   "FromName",      "FromAddress", "MailServer",   "edMailUser", "edMailPassword", "edFTPHost",
          "edFTPUser", "edFTPPassword", "cbPassive",   "btnSendEmail", "btnPublish", "Memo1"})
        QTest::newRow(qPrintable(QStringLiteral("%1 exists and is never shown").arg(QLatin1String(name))))
            << QString::fromLatin1(name);
}

void TestControls::hiddenMailControls()
{
    QFETCH(QString, name);
    WindowFixture f;
    QVERIFY(f.start());
    auto *widget = f.window->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    control<QTabWidget>(*f.window, "PageControl")->setCurrentWidget(control<QWidget>(*f.window, "Setup"));
    QVERIFY(!widget->isVisibleTo(f.window.get()));
}

void TestControls::prefixOffersFourLetters()
{
    WindowFixture f;
    QVERIFY(f.start());
    auto *prefix = f.window->findChild<QComboBox *>(QStringLiteral("cbxPrefix"));
    QVERIFY(prefix);
    QStringList items;
    for (int i = 0; i < prefix->count(); ++i)
        items << prefix->itemText(i);
    QCOMPARE(items, (QStringList{"A", "B", "C", "D"}));
    QCOMPARE(prefix->currentText(), QStringLiteral("A"));
}

void TestControls::typedBoxesTakeNoMoreThanTheGateRecordKeeps_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("besides"); // characters the record adds to what is typed
    QTest::newRow("the car registration") << "ledNumberplate"
                                          << "Numberplate" << 0;
    QTest::newRow("the gate notes") << "ledGateNotes"
                                    << "GateNotes" << 0;
    QTest::newRow("the gate person") << "edTollward"
                                     << "GatePerson" << 0;
    QTest::newRow("the EFTPOS transaction number after \"EFTPOS \"") << "ledTransactionNumber"
                                                                     << "HowPaid" << 7;
    QTest::newRow("the signed-in person's car registration") << "ledEditCarReg"
                                                             << "Numberplate" << 0;
    QTest::newRow("the signed-in person's gate notes") << "ledEditGateNotes"
                                                       << "GateNotes" << 0;
    QTest::newRow("a walk-up's legal name") << "ledName"
                                            << "Mundane Name" << 0;
    QTest::newRow("a walk-up's e-mail address") << "ledEmail"
                                                << "Email" << 0;
}

void TestControls::typedBoxesTakeNoMoreThanTheGateRecordKeeps()
{
    QFETCH(QString, name);
    QFETCH(QString, field);
    QFETCH(int, besides);
    WindowFixture f;
    QVERIFY(f.start());
    TfmTollwardCasual walkUp(f.prompter);
    auto *box = f.window->findChild<QLineEdit *>(name);
    if (!box)
        box = walkUp.findChild<QLineEdit *>(name);
    QVERIFY2(box, qPrintable(name));
    // The widths the gate records table itself keeps, so the two cannot drift apart.
    TdmGate gate(f.prompter, f.shell);
    gate.LoadGateRecords(f.dir.filePath(QStringLiteral("widths.dat")));
    const int kept = gate.cdsGate.FieldByName(field).Size();
    QVERIFY(kept > besides);
    QCOMPARE(box->maxLength(), kept - besides);
}

void TestControls::outsideTextIsShownAsPlainText_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("the person's legal name") << "lblMundaneName";
    QTest::newRow("a booking reminder") << "Action1";
    QTest::newRow("the minor reminder") << "stMinor";
    QTest::newRow("a walk-up's booking information") << "stCasualBookingInfo";
    QTest::newRow("the registry fetch's progress") << "stFetchStatus";
    QTest::newRow("the status text with file names") << "Status";
    QTest::newRow("the settings file's name") << "lblINIFileName";
}

void TestControls::outsideTextIsShownAsPlainText()
{
    QFETCH(QString, name);
    WindowFixture f;
    QVERIFY(f.start());
    auto *label = f.window->findChild<QLabel *>(name);
    QVERIFY2(label, qPrintable(name));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // Drawn as markup the heading would be one large "x", narrower than the tags written out.
    label->setText(QStringLiteral("<h1>x</h1>"));
    QVERIFY(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(QStringLiteral("<h1>x</h1>")));
}

void TestControls::messageBoxesShowPlainText()
{
    // No spaces, so the box cannot wrap it: drawn as markup it would be far narrower.
    const QString text = QStringLiteral("<h1>x</h1><img_src=y><b>z</b>");
    for (QMessageBox::Icon icon :
         {QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Question}) {
        std::unique_ptr<QMessageBox> box = QtPrompter::BuildBox(nullptr, icon, text, QMessageBox::Ok,
                                                                QMessageBox::NoButton);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), text);
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(text));
    }
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
