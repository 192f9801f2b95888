// The Setup page: event, country and miscellaneous settings, and their handlers.
#include "app/frmTollwardMain.h"

#include "gate/dmTollward.h"

#include "app/SharedGatesWatch.h"
#include "platform/Prompter.h"
#include "signin/Membership.h"
#include "signin/SignInMoney.h"
#include "util/mrvnzUtils.h"
#include "widgets/ControlBuilders.h"
#include "widgets/Guarded.h"
#include "widgets/Palette.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel *sectionTitle(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

QPushButton *largeButton(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    QPushButton *button = makeButton(parent, name, caption, hint);
    QFont f = button->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    button->setFont(f);
    button->setMinimumSize(110, 44);
    return button;
}

} // namespace

void TfmTollwardMain::buildSetupPage()
{
    Setup = new QWidget;
    Setup->setObjectName(QStringLiteral("Setup"));
    PageControl->addTab(Setup, QStringLiteral("Setup"));
    auto *page = new QVBoxLayout(Setup);
    page->setContentsMargins(6, 6, 6, 6);
    page->addWidget(buildEventSettings());
    page->addWidget(buildCountrySettings());
    page->addWidget(buildMiscSettings());
    page->addStretch(1);

    buildHiddenMailControls(Setup);

    // The persisted controls, in the window's component order.
    m_persisted = {edTollward,
                   cbHideSignIns,
                   edEventName,
                   edRawBookingsInfo,
                   cbCollectCarRegistrations,
                   cbEFTPOSTransactionRequired,
                   cbIDRequired,
                   ledAdultEventMembershipFee,
                   cbAustralia,
                   ledChildEventMembershipFee,
                   cbSaveTransformedSpreadsheet,
                   FromName,
                   FromAddress,
                   MailServer,
                   edMailUser,
                   edMailPassword,
                   edFTPHost,
                   edFTPUser,
                   edFTPPassword,
                   cbPassive};

    connectSetupPage();
}

QWidget *TfmTollwardMain::buildEventSettings()
{
    // Event-specific settings. Each area is as high as its content needs: the designed
    // heights (194 and 79) held the same content in the design font, and a floor made of
    // them would only keep the window from fitting a small screen.
    auto *event = makePanel(Setup, "pnlEventSettings");
    auto *eg = new QGridLayout(event);
    eg->addWidget(sectionTitle(event, QStringLiteral("Event-specific settings and information")), 0, 0, 1, 4);
    // Each box is named by its label, for screen readers too.
    auto *eventNameLabel = new QLabel(QStringLiteral("Event name"), event);
    eg->addWidget(eventNameLabel, 1, 0);
    edEventName = makeEdit(event, "edEventName",
                           QStringLiteral("e.g. Midwinter 2025 - note that if you also provide a Midwinter 2025.rtf "
                                          "document, it will be available from a button on the main screen"));
    eventNameLabel->setBuddy(edEventName);
    eg->addWidget(edEventName, 1, 1, 1, 2);
    auto *bookingsLabel = new QLabel(QStringLiteral("Booking records CSV:"), event);
    eg->addWidget(bookingsLabel, 2, 0);
    edRawBookingsInfo = makeEdit(event, "edRawBookingsInfo");
    bookingsLabel->setBuddy(edRawBookingsInfo);
    eg->addWidget(edRawBookingsInfo, 2, 1, 1, 2);
    btnBrowse = makeButton(event, "btnBrowse", QStringLiteral("Browse..."),
                           QStringLiteral("Edit Tollward CSV records manually in notepad - maximum care required!\r\n"
                                          "But a backup IS made beforehand - see Backups folder."));
    eg->addWidget(btnBrowse, 2, 3);
    auto *prefixLabel = new QLabel(QStringLiteral("Unique Sign-in ID prefix: "), event);
    eg->addWidget(prefixLabel, 3, 0);
    cbxPrefix = new QComboBox(event);
    cbxPrefix->setObjectName(QStringLiteral("cbxPrefix"));
    prefixLabel->setBuddy(cbxPrefix);
    cbxPrefix->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    cbxPrefix->setToolTip(
        QStringLiteral("Change from A for the second or subsequent computers running Tollward at an event"));
    eg->addWidget(cbxPrefix, 3, 1, Qt::AlignLeft);
    // Beside the prefix, as both are about the event's other gate computers; on a row the
    // page has anyway, so the window needs no more height than before.
    buildSharedGatesSetup(event, eg, 3);
    cbCollectCarRegistrations = makeCheck(event, "cbCollectCarRegistrations",
                                          QStringLiteral("Collect car registrations"),
                                          QStringLiteral("Turn on if this event needs to manage carparking"));
    eg->addWidget(cbCollectCarRegistrations, 4, 0, 1, 3);
    cbEFTPOSTransactionRequired = makeCheck(
        event, "cbEFTPOSTransactionRequired", QStringLiteral("Collect transaction number for each EFTPOS transaction"),
        QStringLiteral("Turn on if an EFTPOS transaction number must be collected for each transaction"));
    eg->addWidget(cbEFTPOSTransactionRequired, 5, 0, 1, 3);

    buildSetupButtons(event, eg, 6);
    buildFetchColumn(event, eg, 7);
    eg->setColumnStretch(2, 1);
    eg->setColumnStretch(4, 1);
    return event;
}

// The steward's large buttons, in one row of the event panel's grid.
void TfmTollwardMain::buildSetupButtons(QWidget *event, QGridLayout *grid, int row)
{
    auto *buttons = new QHBoxLayout;
    btnEditGateRecords = largeButton(event, "btnEditGateRecords", QStringLiteral("Gate records"),
                                     QStringLiteral("Edit Tollward records manually - maximum care required! \r\n"
                                                    "But a backup IS made beforehand - see Backups subfolder."));
    btnExpired = largeButton(event, "btnExpired", QStringLiteral("Expired"),
                             QStringLiteral("Generate and load a list of attendees whose membership has expired"));
    btnGoLive = largeButton(event, "btnGoLive", QStringLiteral("Go Live!"),
                            QStringLiteral("Take final steps to prepare Tollward for live use for this event"));
    buttons->addWidget(btnEditGateRecords);
    // On two lines, as high as its large neighbours, so the row still fits a small screen.
    btnCombineGateRecords = makeButton(event, "btnCombineGateRecords", QStringLiteral("Combine gate\nrecords..."),
                                       QStringLiteral("Show the gate records of this and the other gate computers of "
                                                      "the event together (read only), to check and export them"));
    btnCombineGateRecords->setAccessibleName(QStringLiteral("Combine gate records..."));
    btnCombineGateRecords->setMinimumHeight(btnEditGateRecords->minimumHeight());
    buttons->addWidget(btnCombineGateRecords);
    setTabOrder(btnEditGateRecords, btnCombineGateRecords); // in reading order, though made later
    setTabOrder(btnCombineGateRecords, btnExpired);
    buttons->addWidget(btnExpired);
    buttons->addWidget(btnGoLive);
    buttons->addStretch(1);
    grid->addLayout(buttons, row, 0, 1, 4);
}

// The fetch status and the Fetch button, in the column beside the grid's first rows.
void TfmTollwardMain::buildFetchColumn(QWidget *event, QGridLayout *grid, int rows)
{
    auto *fetchColumn = new QVBoxLayout;
    Status = makeLabel(event, "Status",
                       QStringLiteral("If you have a GOOD internet connection, start with a Fetch to update membership "
                                      "data from Registry?"),
                       true);
    Status->setStyleSheet(Palette::TextColourStyle(Palette::Done));
    Status->setWordWrap(true);
    Status->setMinimumWidth(260);
    btnFetch = largeButton(event, "btnFetch", QStringLiteral("Fetch"),
                           QStringLiteral("Fetch latest membership database from Registry Web site"));
    fetchColumn->addWidget(Status, 1);
    fetchColumn->addWidget(btnFetch, 0, Qt::AlignRight);
    grid->addLayout(fetchColumn, 0, 4, rows, 1);
}

QWidget *TfmTollwardMain::buildCountrySettings()
{
    // Country-specific rules.
    auto *country = makePanel(Setup, "pnlCountrySettings");
    auto *cg = new QGridLayout(country);
    cg->addWidget(sectionTitle(country, QStringLiteral("Country-specific rules and settings")), 0, 0, 1, 2);
    cbAustralia = makeCheck(country, "cbAustralia",
                            QStringLiteral("Using in Australia   (NB: this will change other settings below - please "
                                           "review them!)"),
                            QStringLiteral("Turn ON if Australia, OFF for New Zealand"));
    cg->addWidget(cbAustralia, 1, 0, 1, 2);
    QWidget *adult = makeLabelledEdit(country, ledAdultEventMembershipFee, "ledAdultEventMembershipFee",
                                      QStringLiteral("Adult Event Membership/insurance fee $"));
    QWidget *child = makeLabelledEdit(country, ledChildEventMembershipFee, "ledChildEventMembershipFee",
                                      QStringLiteral("Minor/Child Event Membership/insurance fee $"));
    ledAdultEventMembershipFee->setMaximumWidth(80);
    ledChildEventMembershipFee->setMaximumWidth(80);
    cg->addWidget(adult, 2, 0, Qt::AlignLeft);
    cg->addWidget(child, 3, 0, Qt::AlignLeft);
    cbIDRequired = makeCheck(country, "cbIDRequired",
                             QStringLiteral("Attendee's ID method must be specified (i.e. not optional)"),
                             QStringLiteral("Turn on if formal ID must be presented or vouched for each attendee"));
    cg->addWidget(cbIDRequired, 4, 0, 1, 2);
    cg->setColumnStretch(1, 1);
    return country;
}

QWidget *TfmTollwardMain::buildMiscSettings()
{
    // Miscellaneous.
    auto *misc = makePanel(Setup, "pnlMiscSettings");
    auto *mg = new QGridLayout(misc);
    mg->addWidget(sectionTitle(misc, QStringLiteral("Misc Settings (many or all unused at present)")), 0, 0, 1, 2);
    mg->addWidget(new QLabel(QStringLiteral("INI file in use: "), misc), 1, 0);
    lblINIFileName = makeLabel(misc, "lblINIFileName", QString());
    lblINIFileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mg->addWidget(lblINIFileName, 1, 1);
    cbSaveTransformedSpreadsheet = makeCheck(
        misc, "cbSaveTransformedSpreadsheet", QStringLiteral("Save transformed/pruned spreadsheets for review"),
        QStringLiteral("Save and view copies of the booking spreadsheet as it stands after the\r\n"
                       "[Transform] and [IncludeRows] sections of the INI file have been applied\r\n(if any)"));
    mg->addWidget(cbSaveTransformedSpreadsheet, 2, 0, 1, 2);
    // The notes on the shared gates folder: shown only when there is something to say.
    mg->addWidget(lblSharedGatesNotes, 3, 0, 1, 2);
    mg->setColumnStretch(1, 1);
    return misc;
}

void TfmTollwardMain::connectSetupPage()
{
    connectGuarded(cbAustralia, &QCheckBox::toggled, this, &TfmTollwardMain::cbAustraliaClick);
    connectGuarded(cbIDRequired, &QCheckBox::toggled, this, &TfmTollwardMain::cbIDRequiredClick);
    connectGuarded(cbCollectCarRegistrations, &QCheckBox::toggled, this,
                   &TfmTollwardMain::cbCollectCarRegistrationsClick);
    connectGuarded(cbxPrefix, &QComboBox::currentIndexChanged, this, &TfmTollwardMain::cbxPrefixChange);
    connectGuarded(edEventName, &QLineEdit::textChanged, this, &TfmTollwardMain::edEventNameChange);
    connectGuarded(btnGoLive, &QPushButton::clicked, this, &TfmTollwardMain::btnGoLiveClick);
    connectGuarded(btnExpired, &QPushButton::clicked, this, &TfmTollwardMain::btnExpiredClick);
    connectGuarded(btnEditGateRecords, &QPushButton::clicked, this, &TfmTollwardMain::btnEditGateRecordsClick);
    connectGuarded(btnCombineGateRecords, &QPushButton::clicked, this, &TfmTollwardMain::btnCombineGateRecordsClick);
    // Entering and clicking the event name and leaving the fee boxes reach eventFilter
    // through the application-wide filter.
    cbCollectCarRegistrationsClick();
}

void TfmTollwardMain::buildHiddenMailControls(QWidget *page)
{
    // The mail and publishing settings: this program never shows them, but keeps their
    // values in the settings file.
    auto *hidden = new QWidget(page);
    hidden->setObjectName(QStringLiteral("pnlMailAndPublishing"));
    hidden->setVisible(false);
    for (const char *name : {"Label9", "Label10", "Label11", "Label16", "Label17", "Label18", "Label19", "Label20"})
        makeLabel(hidden, name, QString())->setVisible(false);
    FromName = makeEdit(hidden, "FromName");
    FromAddress = makeEdit(hidden, "FromAddress");
    MailServer = makeEdit(hidden, "MailServer");
    edMailUser = makeEdit(hidden, "edMailUser");
    edMailPassword = makeEdit(hidden, "edMailPassword");
    edMailPassword->setEchoMode(QLineEdit::Password);
    edFTPHost = makeEdit(hidden, "edFTPHost");
    edFTPUser = makeEdit(hidden, "edFTPUser");
    edFTPPassword = makeEdit(hidden, "edFTPPassword");
    edFTPPassword->setEchoMode(QLineEdit::Password);
    cbPassive = makeCheck(hidden, "cbPassive", QStringLiteral("Passive"));
    btnSendEmail = makeButton(hidden, "btnSendEmail", QStringLiteral("Send email"));
    btnPublish = makeButton(hidden, "btnPublish", QStringLiteral("Publish"));
    Memo1 = new QPlainTextEdit(hidden);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    for (QWidget *w : hidden->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setVisible(false);
}

QString TfmTollwardMain::UniquePrefix() const
{
    return cbxPrefix->currentText();
}

bool TfmTollwardMain::IsValidAmount(const QString &text)
{
    return IsValidFeeAmount(text);
}

void TfmTollwardMain::RepairFees()
{
    const EventFees fees = CountryFeeDefaults(cbAustralia->isChecked());
    if (!IsValidAmount(ledAdultEventMembershipFee->text()))
        ledAdultEventMembershipFee->setText(FormatPlainAmount(fees.Adult));
    if (!IsValidAmount(ledChildEventMembershipFee->text()))
        ledChildEventMembershipFee->setText(FormatPlainAmount(fees.Child));
}

void TfmTollwardMain::feeBoxLeft(QLineEdit *box)
{
    // The box takes the focus back; a second warning while it does so would loop.
    if (m_checkingFee || IsValidAmount(box->text()))
        return;
    m_checkingFee = true;
    m_services.prompter->warning(QStringLiteral("Please enter a valid amount"));
    QTimer::singleShot(0, box, [this, box] {
        box->setFocus(Qt::OtherFocusReason);
        m_checkingFee = false;
    });
}

void TfmTollwardMain::cbAustraliaClick()
{
    applyCountryVisibility();
    // While the settings file is read the fees and the ID rule are its own.
    if (!m_settingsLoaded)
        return;
    const bool australia = cbAustralia->isChecked();
    cbIDRequired->setChecked(australia);
    const EventFees fees = CountryFeeDefaults(australia);
    ledAdultEventMembershipFee->setText(FormatPlainAmount(fees.Adult));
    ledChildEventMembershipFee->setText(FormatPlainAmount(fees.Child));
}

void TfmTollwardMain::cbIDRequiredClick()
{
    QFont f = rgIDMethod->font();
    f.setBold(cbIDRequired->isChecked());
    rgIDMethod->setFont(f);
    // The items keep the normal weight; only the caption shows the rule.
    for (QAbstractButton *item : rgIDMethodItems->buttons()) {
        QFont itemFont = item->font();
        itemFont.setBold(false);
        item->setFont(itemFont);
    }
}

void TfmTollwardMain::cbCollectCarRegistrationsClick()
{
    // Hidden, the car registration gives its place in the row to the gate notes.
    ledNumberplate->parentWidget()->setVisible(cbCollectCarRegistrations->isChecked());
}

void TfmTollwardMain::cbxPrefixChange()
{
    if (dmGate)
        dmGate->UniquePrefix = UniquePrefix();
    // This gate's own files are told apart from the others' by the prefix.
    if (m_sharedGates)
        m_sharedGates->RequestRead();
}

void TfmTollwardMain::edEventNameEnter()
{
    m_rawBookingsEmptyOnEnter = edRawBookingsInfo->text().isEmpty();
}

void TfmTollwardMain::edEventNameChange()
{
    btnEventInfo->setVisible(QFileInfo::exists(EventDocumentName()));
    RefreshTitle();
    if (m_rawBookingsEmptyOnEnter)
        edRawBookingsInfo->setText(edEventName->text() + QStringLiteral(".csv"));
}

void TfmTollwardMain::edEventNameClick()
{
    // Gives the steward the stored form of a password to paste into the settings file.
    if (CtrlDown && ShiftDown)
        edEventName->setText(RotateChars(edEventName->text(), PasswordRotationOffset));
}
