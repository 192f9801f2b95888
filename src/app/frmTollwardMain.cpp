// The main window: its Sign-in page, actions, keyboard tracking, help and documents.
#include "app/frmTollwardMain.h"

#include "gate/dmTollward.h"
#include "platform/Prompter.h"
#include "platform/Shell.h"
#include "table/DateTime.h"
#include "util/ProgramFolders.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"
#include "widgets/ControlBuilders.h"
#include "widgets/DesignedSize.h"
#include "widgets/FitOnScreen.h"
#include "widgets/Guarded.h"
#include "widgets/Palette.h"
#include "widgets/TDataSetModel.h"
#include "widgets/TGrid.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

struct DesignedColumn {
    const char *field;
    const char *title;
    int width;         // designed pixels; 0: none of its own
    bool date = false; // shows dates, so never narrower than a full date
};

constexpr DesignedColumn bookingColumns[] = {
    {"Mundane Name", "Name", 90},   {"MRV Name", "MRV Name", 82},         {"Member Number", "Mem #", 52},
    {"Booking Type", "Type", 83},   {"Age Category", "Age Category", 44}, {"Email", "Email Address", 103},
    {"Booking ID", "Booking#", 62},
};

// "Expiry" has no designed width: the grid's default for a date column, a full date.
constexpr DesignedColumn registryColumns[] = {
    {"Last Name", "Last Name", 90}, {"First Name", "First", 71},         {"MRV Name", "MRV Name", 82},
    {"Member Number", "Mem #", 52}, {"Expiry Month", "Expiry", 0, true}, {"Under 18", "Minor", 44},
    {"Group", "Group", 62},         {"Email", "Email Address", 142},     {"Date Paid", "Paid", 46, true},
};

// The column of the registry grid shown only for Australia.
constexpr int registryMinorColumn = 5;

// The width a cell needs to show a text whole: the text (to the fraction of a pixel the
// cell measures it in), the margins on both sides and the grid line.
int cellWidthFor(const QTableView *grid, const QString &text)
{
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return int(std::ceil(QFontMetricsF(grid->font(), grid).horizontalAdvance(text))) + 2 * margin + 1;
}

// A column's designed width in the window's font, never so narrow that its title or a date is cut.
int designedColumnWidth(const QTableView *grid, const DesignedColumn &column, int index, const QFont &windowFont)
{
    const int title = grid->horizontalHeader()->sectionSizeHint(index);
    int width = std::max(DesignedSize(column.width, windowFont), title);
    if (column.date) {
        const QString fullDate = FormatDateTime(ShortDateFormat(), EncodeDate(2088, 12, 28));
        width = std::max(width, cellWidthFor(grid, fullDate));
    }
    return width;
}

template <std::size_t N>
QTableView *makeGrid(const char *name, const DesignedColumn (&columns)[N], QList<int> &widths, QWidget *owner)
{
    auto *grid = new TGrid(owner);
    grid->setObjectName(QLatin1String(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSizeF(grid->font().pointSizeF());
    grid->horizontalHeader()->setFont(titleFont);

    // Column titles until the table models take the grids over; the models keep
    // this column order, so the widths the settings file holds stay with their columns.
    auto *model = new QStandardItemModel(0, int(N), grid);
    for (std::size_t i = 0; i < N; ++i) {
        model->setHeaderData(int(i), Qt::Horizontal, QLatin1String(columns[i].title));
        model->setHeaderData(int(i), Qt::Horizontal, QColor(Qt::darkBlue), Qt::ForegroundRole);
    }
    grid->setModel(model);
    widths.clear();
    for (std::size_t i = 0; i < N; ++i) {
        widths.append(designedColumnWidth(grid, columns[i], int(i), owner->font()));
        grid->horizontalHeader()->resizeSection(int(i), widths.last());
    }
    // Widths are remembered as the user drags them; a hidden column keeps its last width.
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionResized, owner,
                     [&widths](int logical, int, int size) {
                         if (size > 0 && logical < widths.size())
                             widths[logical] = size;
                     });
    return grid;
}

QWidget *panelHeader(const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

QStringList TfmTollwardMain::BookingGridFieldNames()
{
    QStringList names;
    for (const DesignedColumn &c : bookingColumns)
        names.append(QLatin1String(c.field));
    return names;
}

QStringList TfmTollwardMain::RegistryGridFieldNames()
{
    QStringList names;
    for (const DesignedColumn &c : registryColumns)
        names.append(QLatin1String(c.field));
    return names;
}

QString TfmTollwardMain::AlreadySignedInText()
{
    return QStringLiteral("\r\nThis person is already signed in. If you need to edit their Car Reg or Gate Notes, use "
                          "the fields below.\r\n\r\nIf you need to edit different information, ask the Gate steward "
                          "to use the Gate Records button. If the steward is not around, add the info to the Gate "
                          "Notes field for now, and remember to tell them later!");
}

TfmTollwardMain::TfmTollwardMain(const TollwardServices &services, const QString &executablePath,
                                 const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent), m_services(services), m_executablePath(executablePath), m_arguments(arguments)
{
    // The window's lists are members and need no making; the random generator Qt keeps
    // for the process is seeded already.
    setObjectName(QStringLiteral("fmTollwardMain"));
    setWindowTitle(QStringLiteral("Tollward"));
    // The frame's top-left corner and the window's own size, as the settings file keeps them;
    // the designed place is kept on the screen, so a small screen shows the window whole.
    QRect place(QPoint(453, 197), QSize(DesignedSize(1066, font()), DesignedSize(577, font())));
    const QScreen *screen = QGuiApplication::screenAt(place.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        place = FitOnScreen(place, screen->availableGeometry());
    move(place.topLeft());
    resize(place.size());

    createActions();
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    setCentralWidget(PageControl);
    buildSignInPage();
    buildSetupPage();
    PageControl->setCurrentWidget(SignIn);
    PageControl->setTabVisible(PageControl->indexOf(Setup), false);
    connectGuarded(PageControl, &QTabWidget::currentChanged, this, &TfmTollwardMain::PageControlChange);

    FetchBlinkTimer = new QTimer(this);
    FetchBlinkTimer->setObjectName(QStringLiteral("FetchBlinkTimer"));
    FetchBlinkTimer->setInterval(800);
    buildFetchProgress();

    applyCountryVisibility();
    wireSignInPage();
    edTollwardChange();
    // The window sees every key event before its controls do.
    qApp->installEventFilter(this);
}

TfmTollwardMain::~TfmTollwardMain()
{
    qApp->removeEventFilter(this);
    // The pages go while the window's members still live: their last signals
    // (a grid's columns resized as it is taken down) reach handlers that use them.
    delete PageControl;
    PageControl = nullptr;
}

void TfmTollwardMain::createActions()
{
    auto make = [this](QAction *&action, const char *name, const QString &caption, const QKeySequence &keys,
                       const QString &hint, bool enabled) {
        action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        action->setEnabled(enabled);
        addAction(action);
    };
    make(acSave, "acSave", QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S),
         QStringLiteral("Save sign-in and prepare for next one"), false);
    make(acCancel, "acCancel", QStringLiteral("Cancel"), QKeySequence(Qt::Key_Escape),
         QStringLiteral("Abandon sign-in and clear filter for next time (ESC)"), false);
    make(acEventMember, "acEventMember", QStringLiteral("Event member"), QKeySequence(Qt::ALT | Qt::Key_E),
         QStringLiteral("Click to sign in as an event member (Alt+E)"), false);
    make(acAffiliateMember, "acAffiliateMember", QStringLiteral("Affiliate member"), QKeySequence(Qt::ALT | Qt::Key_A),
         QStringLiteral("Record affiliate member, e.g. MRV Ltd, MRV US, Farrowmere (Alt+A)"), false);
    make(acCasual, "acCasual", QStringLiteral("Casual/Walkup"), QKeySequence(Qt::ALT | Qt::Key_C),
         QStringLiteral("Record unbooked attendee, e.g. day trip (Alt+C)"), true);
    make(acIndemnity, "acIndemnity", QStringLiteral("Complete indemnity"), QKeySequence(),
         QStringLiteral("Click when attendee is completing a new indemnity"), false);
    make(acHelp, "acHelp", QStringLiteral("&Help"), QKeySequence(Qt::Key_F1), QStringLiteral("Read Tollward.rtf "),
         true);
    make(acUpdateGateRecord, "acUpdateGateRecord", QStringLiteral("Update Gate Record"), QKeySequence(), QString(),
         false);
    // F1 pressed with Ctrl and Shift held is a key sequence of its own here; it must still
    // reach the help action, which then runs the registry export instead.
    acHelp->setShortcuts({QKeySequence(Qt::Key_F1), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F1)});
    connectGuarded(acHelp, &QAction::triggered, this, &TfmTollwardMain::acHelpExecute);
}

void TfmTollwardMain::buildSignInPage()
{
    SignIn = new QWidget;
    SignIn->setObjectName(QStringLiteral("SignIn"));
    PageControl->addTab(SignIn, QStringLiteral("Sign-in"));
    auto *page = new QVBoxLayout(SignIn);
    page->setContentsMargins(2, 2, 2, 2);
    page->setSpacing(2);
    page->addWidget(buildTopBar());

    splMain = new QSplitter(Qt::Vertical, SignIn);
    splMain->setObjectName(QStringLiteral("splMain"));
    splMain->setHandleWidth(DesignedSize(10, font()));
    splMain->setChildrenCollapsible(false);
    page->addWidget(splMain, 1);

    // Upper panel: bookings beside the registry.
    pnlTop = new QWidget;
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    splTop = new QSplitter(Qt::Horizontal, pnlTop);
    splTop->setObjectName(QStringLiteral("splTop"));
    splTop->setChildrenCollapsible(false);
    top->addWidget(splTop);

    splTop->addWidget(buildBookingPanel());
    splTop->addWidget(buildRegistryPanel());
    splTop->setStretchFactor(0, 1);
    splTop->setStretchFactor(1, 0);
    splTop->setSizes({DesignedSize(1066 - 398, font()), DesignedSize(398, font())});

    // Lower panel: booking details beside the sign-in work area.
    splBottom = new QSplitter(Qt::Horizontal);
    splBottom->setObjectName(QStringLiteral("splBottom"));
    splBottom->setChildrenCollapsible(false);
    splBottom->addWidget(buildDetailsPanel());
    splBottom->addWidget(buildWorkArea());
    splBottom->setStretchFactor(0, 0);
    splBottom->setStretchFactor(1, 1);
    splBottom->setSizes({DesignedSize(411, font()), DesignedSize(1066 - 411, font())});

    splMain->addWidget(pnlTop);
    splMain->addWidget(splBottom);
    splMain->setStretchFactor(0, 0);
    splMain->setStretchFactor(1, 1);
    splMain->setSizes({DesignedSize(140, font()), DesignedSize(300, font())});

    page->addWidget(buildBottomBar());
}

// The bookings grid under its caption, the walk-up button below it.
QWidget *TfmTollwardMain::buildBookingPanel()
{
    pnlBooking = new QWidget;
    pnlBooking->setObjectName(QStringLiteral("pnlBooking"));
    auto *booking = new QVBoxLayout(pnlBooking);
    booking->setContentsMargins(0, 0, 0, 0);
    booking->setSpacing(2);
    booking->addWidget(panelHeader(QStringLiteral(" Bookings:"), pnlBooking));
    grBook = makeGrid("grBook", bookingColumns, m_bookColumnWidths, this);
    grBook->setAccessibleName(QStringLiteral("Bookings"));
    booking->addWidget(grBook, 1);
    auto *bookingBar = new QHBoxLayout;
    btnCasualBooking = makeButton(pnlBooking, "btnCasualBooking", QString());
    bindButtonToAction(btnCasualBooking, acCasual);
    stCasualBookingInfo = makeLabel(pnlBooking, "stCasualBookingInfo", QString());
    bookingBar->addWidget(btnCasualBooking);
    bookingBar->addWidget(stCasualBookingInfo, 1);
    booking->addLayout(bookingBar);
    return pnlBooking;
}

// The registry grid under its caption, the membership buttons below it.
QWidget *TfmTollwardMain::buildRegistryPanel()
{
    pnlRegistry = new QWidget;
    pnlRegistry->setObjectName(QStringLiteral("pnlRegistry"));
    auto *registry = new QVBoxLayout(pnlRegistry);
    registry->setContentsMargins(0, 0, 0, 0);
    registry->setSpacing(2);
    registry->addWidget(panelHeader(QStringLiteral(" Registry:"), pnlRegistry));
    grReg = makeGrid("grReg", registryColumns, m_regColumnWidths, this);
    grReg->setAccessibleName(QStringLiteral("Registry"));
    registry->addWidget(grReg, 1);
    auto *registryBar = new QHBoxLayout;
    btnEventMember = makeButton(pnlRegistry, "btnEventMember", QString());
    bindButtonToAction(btnEventMember, acEventMember, false);
    btnEventMember->setToolTip(QStringLiteral("Click to sign in as an event member (Alt+E) - hold down SHIFT to "
                                              "prevent event membership fee from being added"));
    btnIndemnity = makeButton(pnlRegistry, "btnIndemnity", QString());
    bindButtonToAction(btnIndemnity, acIndemnity);
    btnAffiliateMember = makeButton(pnlRegistry, "btnAffiliateMember", QString());
    bindButtonToAction(btnAffiliateMember, acAffiliateMember);
    registryBar->addWidget(btnEventMember);
    registryBar->addWidget(btnIndemnity);
    registryBar->addWidget(btnAffiliateMember);
    registryBar->addStretch(1);
    registry->addLayout(registryBar);
    return pnlRegistry;
}

// The booking details list under its caption, the person's name and the Full Details button.
QWidget *TfmTollwardMain::buildDetailsPanel()
{
    pnlDetails = new QWidget;
    pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
    auto *details = new QVBoxLayout(pnlDetails);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(2);
    auto *detailsHeader = new QHBoxLayout;
    detailsHeader->addWidget(panelHeader(QStringLiteral("Booking Details: "), pnlDetails));
    lblMundaneName = makeLabel(pnlDetails, "lblMundaneName", QString(), true);
    detailsHeader->addWidget(lblMundaneName, 1);
    btnViewFullDetails = makeButton(pnlDetails, "btnViewFullDetails", QStringLiteral("Full Details"),
                                    QStringLiteral("Toggle between summary and full detail views"));
    btnViewFullDetails->setEnabled(false);
    detailsHeader->addWidget(btnViewFullDetails);
    details->addLayout(detailsHeader);
    lvDetails = new QTreeWidget(pnlDetails);
    lvDetails->setObjectName(QStringLiteral("lvDetails"));
    lvDetails->setAccessibleName(QStringLiteral("Booking Details"));
    lvDetails->setColumnCount(2);
    lvDetails->setHeaderHidden(true);
    lvDetails->setRootIsDecorated(false);
    lvDetails->setFrameShape(QFrame::NoFrame);
    lvDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDetails->setColumnWidth(0, DesignedSize(150, font()));
    lvDetails->setColumnWidth(1, DesignedSize(400, font()));
    lvDetails->setBackgroundRole(QPalette::Window);
    lvDetails->viewport()->setBackgroundRole(QPalette::Window);
    // Never a horizontal bar; the vertical one only in the full-details view.
    lvDetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The columns are sized to the captions shown and the list's width (see sizeDetailsColumns).
    lvDetails->header()->setStretchLastSection(false);
    // The list stays 15 pixels narrower than its panel, whatever the panel's width.
    auto *detailsList = new QHBoxLayout;
    detailsList->setContentsMargins(0, 0, DesignedSize(15, font()), 0);
    detailsList->addWidget(lvDetails);
    details->addLayout(detailsList, 1);
    return pnlDetails;
}

QWidget *TfmTollwardMain::buildTopBar()
{
    auto *bar = new QWidget(SignIn);
    bar->setObjectName(QStringLiteral("pnlFilter"));
    bar->setFixedHeight(DesignedSize(33, font()));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    QFont large = bar->font();
    large.setPointSizeF(large.pointSizeF() * 1.5);

    lblFilter = makeClickLabel(bar, "lblFilter", QStringLiteral("Filter:"), TClickLabel::Kind::Button,
                               QStringLiteral("Click on this label to CLEAR ALL FILTERS"));
    lblFilter->setFont(large);
    lblFilter->setAutoFillBackground(true);
    Filter = makeEdit(bar, "Filter", QStringLiteral("Text of membership #, name, MRV name, email etc. "));
    Filter->setFont(large);
    Filter->setMinimumWidth(200);
    cbHideSignIns = makeCheck(bar, "cbHideSignIns", QStringLiteral("Hide people already signed in"));
    const QString gateHint = QStringLiteral("Name or initials of current Gate person in charge of this computer");
    lblTollward = makeLabel(bar, "lblTollward", QStringLiteral("Tollward:"), false, gateHint);
    edTollward = makeEdit(bar, "edTollward", gateHint);
    edTollward->setMaximumWidth(120);
    edTollward->setMaxLength(TdmGate::GateFieldWidth(QStringLiteral("GatePerson")));
    edTollward->setPlaceholderText(QStringLiteral("required"));
    // The boxes are named by their labels, for screen readers too.
    lblFilter->setBuddy(Filter);
    lblTollward->setBuddy(edTollward);
    auto *label12 = makeLabel(bar, "Label12", QStringLiteral("Group sum: "));
    lblGroupSum = makeClickLabel(
        bar, "lblGroupSum", QStringLiteral("$0"), TClickLabel::Kind::Button,
        QStringLiteral("Click once to clear group sum, again to set to amount due for last person checked in "));
    QFont bold = lblGroupSum->font();
    bold.setBold(true);
    lblGroupSum->setFont(bold);
    btnEventInfo = makeButton(bar, "btnEventInfo", QStringLiteral("&Event info"),
                              QStringLiteral("Show event-specific documentation"));
    btnEventInfo->setVisible(false);
    // "&Event info" and the event member action share Alt+E. The action comes first while it
    // is enabled, the button's mnemonic otherwise; two live Alt+E shortcuts would run neither.
    const auto shareAltE = [this] {
        btnEventInfo->setShortcut(acEventMember->isEnabled() ? QKeySequence()
                                                             : QKeySequence::mnemonic(btnEventInfo->text()));
    };
    shareAltE();
    connect(acEventMember, &QAction::changed, btnEventInfo, shareAltE);
    btnHelp = makeButton(bar, "btnHelp", QString());
    bindButtonToAction(btnHelp, acHelp);
    edClipboardCopy = makeEdit(bar, "edClipboardCopy", QString());
    edClipboardCopy->setVisible(false);

    row->addWidget(lblFilter);
    row->addWidget(Filter, 2);
    row->addWidget(cbHideSignIns);
    row->addSpacing(8);
    row->addWidget(lblTollward);
    row->addWidget(edTollward, 1);
    row->addSpacing(8);
    row->addWidget(label12);
    row->addWidget(lblGroupSum);
    row->addSpacing(8);
    row->addWidget(btnEventInfo);
    row->addStretch(1);
    row->addWidget(btnHelp);
    row->addWidget(edClipboardCopy);

    connectGuarded(edTollward, &QLineEdit::textChanged, this, &TfmTollwardMain::edTollwardChange);
    connectGuarded(btnEventInfo, &QPushButton::clicked, this, &TfmTollwardMain::btnEventInfoClick);
    return bar;
}

QWidget *TfmTollwardMain::buildWorkArea()
{
    pnlSpecial = new QWidget;
    pnlSpecial->setObjectName(QStringLiteral("pnlSpecial"));
    auto *area = new QVBoxLayout(pnlSpecial);
    area->setContentsMargins(4, 0, 4, 0);
    area->setSpacing(3);

    area->addWidget(buildTransactionPanel());

    // The membership tasks sit under the registry grid, far from here: each open one has a line.
    stOpenTasks = makeLabel(pnlSpecial, "stOpenTasks", QString(), false, QStringLiteral("Membership tasks to do"));
    stOpenTasks->setStyleSheet(Palette::TextColourStyle(Palette::ToDo) + QStringLiteral(" font-weight: bold;"));
    stOpenTasks->setVisible(false);
    area->addWidget(stOpenTasks);

    rgIDMethod = makeRadioGroup(
        pnlSpecial, "rgIDMethod", QStringLiteral(" How was this person identified? "),
        {QStringLiteral("Card or other ID"), QStringLiteral("Minor, no need"), QStringLiteral("Personally known")},
        rgIDMethodItems);
    rgIDMethod->setToolTip(QStringLiteral("Specify how this person was IDed"));
    area->addWidget(rgIDMethod);

    rgHowPaid = makeRadioGroup(pnlSpecial, "rgHowPaid", QString(),
                               {QStringLiteral("Cash"), QStringLiteral("EFTPOS"), QStringLiteral("Internet")},
                               rgHowPaidItems);
    rgHowPaid->setToolTip(QStringLiteral(
        "Specify how this person paid (to edit the amount paid, hold down the SHIFT key when you click)"));
    rgHowPaid->setStyleSheet(
        QStringLiteral("QGroupBox#rgHowPaid { color: %1; font-weight: bold; }").arg(Palette::ToDo.name()));
    area->addWidget(rgHowPaid);

    stMinor = makeStaticText(pnlSpecial, "stMinor");
    area->addWidget(stMinor);
    for (int i = 0; i < 6; ++i) {
        const QByteArray name = "Action" + QByteArray::number(i + 1);
        Action[i] = makeStaticText(pnlSpecial, name.constData());
        area->addWidget(Action[i]);
    }

    // One row: a short car registration, then the gate notes to the work area's right margin
    // whatever its width.
    auto *notes = new QHBoxLayout;
    notes->addWidget(makeLabelledEdit(pnlSpecial, ledNumberplate, "ledNumberplate", QStringLiteral("Car reg: ")));
    ledNumberplate->setFixedWidth(DesignedSize(80, font()));
    ledNumberplate->setMaxLength(TdmGate::GateFieldWidth(QStringLiteral("Numberplate")));
    notes->addWidget(
        makeLabelledEdit(pnlSpecial, ledGateNotes, "ledGateNotes", QStringLiteral("Gate notes: "),
                         QStringLiteral("e.g. Campsite info for casual attendees\r\nNB: if you type something here, "
                                        "the Save button is always enabled for you")),
        1);
    ledGateNotes->setMaxLength(TdmGate::GateFieldWidth(QStringLiteral("GateNotes")));
    area->addLayout(notes);

    area->addWidget(buildOwedAmountPanel());
    area->addStretch(1);
    buildAlreadySignedInPanel();
    return pnlSpecial;
}

// The EFTPOS transaction number's box and OK, shown while the number is asked for.
QWidget *TfmTollwardMain::buildTransactionPanel()
{
    pnlEFTPOSTransaction = makePanel(pnlSpecial, "pnlEFTPOSTransaction");
    auto *eftpos = new QHBoxLayout(pnlEFTPOSTransaction);
    eftpos->addWidget(makeLabelledEdit(pnlEFTPOSTransaction, ledTransactionNumber, "ledTransactionNumber",
                                       QStringLiteral("Transaction number: "),
                                       QStringLiteral("Enter a space if you can't get a transaction number")),
                      1);
    // The box is offered for EFTPOS only, and the record keeps "EFTPOS " and the number.
    ledTransactionNumber->setMaxLength(TdmGate::GateFieldWidth(QStringLiteral("HowPaid")) - int(PaidEFTPOS.size()) - 1);
    btnTransactionOK = makeButton(pnlEFTPOSTransaction, "btnTransactionOK", QStringLiteral("OK"));
    eftpos->addWidget(btnTransactionOK);
    pnlEFTPOSTransaction->setVisible(false);
    return pnlEFTPOSTransaction;
}

// The amount owed's box, OK and Cancel, shown while the amount is edited.
QWidget *TfmTollwardMain::buildOwedAmountPanel()
{
    pnlOwedAmount = makePanel(pnlSpecial, "pnlOwedAmount");
    auto *owed = new QHBoxLayout(pnlOwedAmount);
    owed->addWidget(makeLabelledEdit(pnlOwedAmount, ledOwedAmount, "ledOwedAmount",
                                     QStringLiteral("Funds owed (-ve for a refund):"),
                                     QStringLiteral("Enter the correct amount (zero if nothing owed, negative if they "
                                                    "are due a refund)")),
                    1);
    btnOwedOK = makeButton(pnlOwedAmount, "btnOwedOK", QStringLiteral("OK"), QStringLiteral("Accept changed amount"));
    btnOwedCancel = makeButton(pnlOwedAmount, "btnOwedCancel", QStringLiteral("Cancel"),
                               QStringLiteral("Cancel change to amount to pay"));
    owed->addWidget(btnOwedOK);
    owed->addWidget(btnOwedCancel);
    pnlOwedAmount->setVisible(false);
    return pnlOwedAmount;
}

void TfmTollwardMain::buildAlreadySignedInPanel()
{
    // Floats over the whole work area when the chosen person is already signed in.
    pnlAlreadySignedIn = makePanel(pnlSpecial, "pnlAlreadySignedIn");
    auto *signedIn = new QVBoxLayout(pnlAlreadySignedIn);
    auto *signedInText = makeLabel(pnlAlreadySignedIn, "lblAlreadySignedIn", AlreadySignedInText());
    signedInText->setWordWrap(true);
    signedInText->setStyleSheet(Palette::TextColourStyle(Palette::Done));
    signedIn->addWidget(signedInText);
    signedIn->addWidget(
        makeLabelledEdit(pnlAlreadySignedIn, ledEditCarReg, "ledEditCarReg", QStringLiteral("Car reg: ")));
    signedIn->addWidget(
        makeLabelledEdit(pnlAlreadySignedIn, ledEditGateNotes, "ledEditGateNotes", QStringLiteral("Gate notes: ")));
    ledEditCarReg->setMaxLength(ledNumberplate->maxLength());
    ledEditGateNotes->setMaxLength(ledGateNotes->maxLength());
    btnUpdateGateRecord = makeButton(pnlAlreadySignedIn, "btnUpdateGateRecord", QString());
    bindButtonToAction(btnUpdateGateRecord, acUpdateGateRecord);
    signedIn->addWidget(btnUpdateGateRecord, 0, Qt::AlignLeft);
    // Only for another gate's record: the person is signed in here too after a question.
    btnSignInHereToo = makeButton(pnlAlreadySignedIn, "btnSignInHereToo", QStringLiteral("Sign in here as well..."),
                                  QStringLiteral("Sign this person in at this gate too (asks first); the new record's "
                                                 "gate notes name the other gate's record"));
    btnSignInHereToo->setVisible(false);
    connectGuarded(btnSignInHereToo, &QPushButton::clicked, this, &TfmTollwardMain::btnSignInHereTooClick);
    signedIn->addWidget(btnSignInHereToo, 0, Qt::AlignLeft);
    signedIn->addStretch(1);
    pnlAlreadySignedIn->setAutoFillBackground(true);
    pnlAlreadySignedIn->setVisible(false);
}

QWidget *TfmTollwardMain::buildBottomBar()
{
    auto *bar = new QWidget(SignIn);
    bar->setObjectName(QStringLiteral("pnlBottom"));
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(4, 0, 4, 0);
    rows->setSpacing(0);
    // Made first, as it comes first in reading order: what the other gates' files show.
    QWidget *sharedGatesLine = buildSharedGatesLine(bar);
    // A line of its own, just above Save: what Save needs while a person is on screen, what was
    // saved last while nobody is, and the registry's state. It keeps its height when empty, so
    // the panels above never jump.
    auto *status = new QHBoxLayout;
    lblSaveNeeds = makeLabel(bar, "lblSaveNeeds", QString(), false, QStringLiteral("What Save still needs"));
    lblSaveNeeds->setStyleSheet(Palette::TextColourStyle(Palette::ToDo));
    lblSaveNeeds->setVisible(false);
    // A very long list is cut at the window's edge rather than holding the window wide; the Save
    // button's description has it whole.
    lblSaveNeeds->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblLastSaved = makeLabel(bar, "lblLastSaved", QString(), false, QStringLiteral("The last sign-in saved"));
    lblLastSaved->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblLastSaved->setVisible(false);
    status->addWidget(lblSaveNeeds, 2);
    status->addWidget(lblLastSaved, 2);
    // How many members the registry holds and how old it is, at the line's other end; it never
    // holds the window wide.
    lblRegistryInfo = makeLabel(bar, "lblRegistryInfo", QString()); // filled by RefreshRegistryInfo
    lblRegistryInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblRegistryInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status->addWidget(lblRegistryInfo, 1);
    auto *statusLine = new QWidget(bar);
    statusLine->setFixedHeight(QFontMetrics(font()).height() + 2);
    statusLine->setLayout(status);
    status->setContentsMargins(0, 0, 0, 0);

    auto *buttons = new QWidget(bar);
    buttons->setFixedHeight(DesignedSize(29, font()));
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    btnSaveSignin = makeButton(buttons, "btnSaveSignin", QString());
    bindButtonToAction(btnSaveSignin, acSave);
    btnCancel = makeButton(buttons, "btnCancel", QString());
    bindButtonToAction(btnCancel, acCancel);
    // Tab reaches the link too, and Enter or Space follows it as a click does.
    PrivacyURL = makeClickLabel(buttons, "PrivacyURL",
                                QStringLiteral("Registry and booking information is controlled by the Privacy Act - "
                                               "CLICK FOR EXPLANATION"),
                                TClickLabel::Kind::Link);
    PrivacyURL->setStyleSheet(QStringLiteral("QLabel { color: navy; text-decoration: underline; }"));
    // On a narrow window the notice is cut rather than holding the window wide.
    PrivacyURL->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    PrivacyURL->setMinimumWidth(120);
    row->addWidget(btnSaveSignin);
    row->addWidget(btnCancel);
    lblSignInCount = makeLabel(buttons, "lblSignInCount", QString());
    row->addSpacing(20);
    row->addWidget(lblSignInCount);
    row->addSpacing(20);
    row->addWidget(PrivacyURL, 1, Qt::AlignCenter);
    connectGuarded(PrivacyURL, &TClickLabel::clicked, this, &TfmTollwardMain::PrivacyURLClick);

    rows->addWidget(sharedGatesLine);
    rows->addWidget(statusLine);
    rows->addWidget(buttons);
    return bar;
}

void TfmTollwardMain::replaceGridModel(QTableView *grid, TDataSetModel *model, QList<int> &widths)
{
    // Replacing the model resets the header's sections: keep the widths to put back.
    const QList<int> kept = widths;
    QAbstractItemModel *old = grid->model();
    grid->setModel(model);
    // The column titles the grid was made with go; a model of a table belongs to the window.
    if (old && old != model && old->parent() == grid)
        old->deleteLater();
    model->connectSelection(grid->selectionModel());
    for (qsizetype i = 0; i < kept.size(); ++i)
        grid->horizontalHeader()->resizeSection(int(i), kept[i]);
    widths = kept;
}

void TfmTollwardMain::applyCountryVisibility()
{
    const bool australia = cbAustralia->isChecked();
    // A hidden column's width stays in m_regColumnWidths and comes back with it.
    grReg->setColumnHidden(registryMinorColumn, !australia);
    if (australia)
        grReg->horizontalHeader()->resizeSection(registryMinorColumn, m_regColumnWidths[registryMinorColumn]);
    btnIndemnity->setVisible(australia);
}

bool TfmTollwardMain::eventFilter(QObject *watched, QEvent *event)
{
    if (signInEventFilter(watched, event))
        return true;
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Every key event of this window, before the control it is meant for sees it. A
        // propagated event passes here again on its way up, to the same effect.
        if (widget && widget->window() == this) {
            auto *key = static_cast<QKeyEvent *>(event);
            Qt::KeyboardModifiers mods = key->modifiers();
            // A press of Shift or Ctrl counts itself; its release ends it.
            const bool press = type == QEvent::KeyPress;
            if (key->key() == Qt::Key_Shift)
                mods.setFlag(Qt::ShiftModifier, press);
            if (key->key() == Qt::Key_Control)
                mods.setFlag(Qt::ControlModifier, press);
            ShiftDown = mods.testFlag(Qt::ShiftModifier);
            CtrlDown = mods.testFlag(Qt::ControlModifier);
            if (press && ShiftDown && CtrlDown)
                PageControl->setTabVisible(PageControl->indexOf(Setup), true);
        }
    } else if (watched == edEventName && type == QEvent::FocusIn) {
        // Coming back from another program or a message box is not entering the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            edEventNameEnter();
    } else if (watched == edEventName && type == QEvent::MouseButtonPress) {
        edEventNameClick();
    } else if ((watched == ledAdultEventMembershipFee || watched == ledChildEventMembershipFee)
               && type == QEvent::FocusOut) {
        // Leaving the box, not the window: switching to another program or a
        // message box popping up keeps the focus where it is.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            feeBoxLeft(static_cast<QLineEdit *>(watched));
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfmTollwardMain::PageControlChange(int index)
{
    // Ctrl+Tab would open the Setup page although its tab is hidden; only Ctrl+Shift shows it.
    if (PageControl->widget(index) == Setup && !PageControl->isTabVisible(index)) {
        PageControl->setCurrentWidget(SignIn);
        return;
    }
    if (PageControl->widget(index) == SignIn) {
        PageControl->setTabVisible(PageControl->indexOf(Setup), false);
    } else if (PageControl->widget(index) == Setup && !m_setupVisited) {
        m_setupVisited = true;
        lblINIFileName->setText(SettingsFileName());
    }
}

void TfmTollwardMain::acHelpExecute()
{
    if (ShiftDown && CtrlDown) {
        RunGuarded(*m_services.prompter, [this] { btnExportClick(); });
        return;
    }
    // "Tollward.rtf" among the files installed with the program (beside it, or in share/tollward
    // when installed), that folder being the working folder.
    const QString folder = ProgramFoldersOf(m_executablePath).shared;
    const ShellResult result = ShellOpen(*m_services.shell, folder + QStringLiteral("Tollward.rtf"));
    if (result == ShellResult::FileMissing)
        m_services.prompter->warning(
            QStringLiteral("Tollward's help document Tollward.rtf is missing: it was looked for in the folder\r\n\r\n")
            + folder
            + QStringLiteral("\r\n\r\nIt is installed with the Tollward program; installing Tollward again puts "
                             "it back.\r\n\r\nIf you can't resolve this yourself, please contact ")
            + SupportEmail() + QStringLiteral(" - we'll help!"));
    else if (result != ShellResult::Opened)
        m_services.prompter->warning(
            QStringLiteral("For some reason, Tollward's request to open Tollward.rtf failed.\r\n\r\nThis suggests that "
                           "you don't have a valid application for opening RTF files\r\ninstalled on this computer, "
                           "such as Wordpad.exe.\r\n\r\nIf you can't resolve this yourself, please contact ")
            + SupportEmail() + QStringLiteral(" - we'll help!"));
}

void TfmTollwardMain::btnEventInfoClick()
{
    const QString document = EventDocumentName();
    const ShellResult result = ShellOpen(*m_services.shell, document);
    if (result == ShellResult::FileMissing)
        m_services.prompter->warning(
            QStringLiteral("The event document ") + ExtractFileName(document)
            + QStringLiteral(" is missing: it was looked for in the folder\r\n\r\n") + ExtractFilePath(document)
            + QStringLiteral("\r\n\r\nIt belongs in the folder of the settings file, named after the event.\r\n\r\n"
                             "If you can't resolve this yourself, please contact ")
            + SupportEmail() + QStringLiteral(" - we'll help!"));
    else if (result != ShellResult::Opened)
        m_services.prompter->warning(
            QStringLiteral("For some reason, Tollward's request to open this file failed:\r\n\r\n") + document
            + QStringLiteral("\r\n\r\n")
            + QStringLiteral("This suggests that you don't have a valid application for "
                             "opening RTF files\r\n")
            + QStringLiteral("installed on this computer, such as Wordpad.exe.\r\n\r\n")
            + QStringLiteral("If you can't resolve this yourself, please contact ") + SupportEmail()
            + QStringLiteral(" - we'll help!"));
}

void TfmTollwardMain::PrivacyURLClick()
{
    OpenWithShell(*m_services.shell,
                  cbAustralia->isChecked()
                      ? QStringLiteral("https://www.oaic.gov.au/privacy/the-privacy-act")
                      : QStringLiteral("https://www.privacy.org.nz/privacy-act-2020/privacy-principles/"));
}

void TfmTollwardMain::edTollwardChange()
{
    // RenderSignIn colours lblTollward and runs the Save check.
    RunGuarded(*m_services.prompter, [this] {
        pullSignInEdits();
        RenderSignIn();
    });
}
