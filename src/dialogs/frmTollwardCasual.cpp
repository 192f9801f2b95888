// TfmTollwardCasual: the walk-up dialog's controls, and its events forwarded to the
// walk-up rules.
#include "dialogs/frmTollwardCasual.h"

#include "gate/dmTollward.h"
#include "platform/Prompter.h"
#include "widgets/ControlBuilders.h"
#include "widgets/DesignedSize.h"
#include "widgets/Guarded.h"
#include "widgets/Palette.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int fullEventItem = 0;
constexpr int dayTripItem = 1;

QString emailNote()
{
    return QStringLiteral("<- YES, we DO need this, otherwise we have no way of contacting this person if there is "
                          "any booking, payment or health problem!");
}

// A label that keeps its room while hidden, so the dialog does not jump as it comes and goes.
QLabel *makeWarning(QWidget *parent, const char *name, const QString &text)
{
    auto *label = makeLabel(parent, name, text);
    label->setStyleSheet(Palette::TextColourStyle(Palette::ToDo));
    QFont f = label->font();
    f.setItalic(true);
    label->setFont(f);
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    label->hide();
    return label;
}

QLabel *makeNote(QWidget *parent, const char *name, const QString &text, int designedWidth)
{
    auto *label = makeLabel(parent, name, text);
    label->setWordWrap(true);
    label->setMinimumWidth(DesignedSize(designedWidth, parent->font()));
    return label;
}

QListWidget *makeList(QWidget *parent, const char *name, const QString &hint, const QStringList &items)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setToolTip(hint);
    list->addItems(items);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

void setTextQuietly(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

TfmTollwardCasual::TfmTollwardCasual(Prompter &prompter, QWidget *parent) : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("fmTollwardCasual"));
    setWindowTitle(QStringLiteral("Casual/Walkup"));

    auto *grid = new QGridLayout(this);
    // The form follows its contents: it grows and shrinks with the two lists.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setHorizontalSpacing(8);
    buildIdentity(grid);
    buildAttendance(grid);
    buildChoices(grid);
    buildFee(grid);
    buildButtons(grid);
    setTabOrders();
    connectEvents();
    sizeList(lbBookingType);
    sizeList(lbDays);
}

// The legal name and the e-mail address, with the note on why the address is needed.
void TfmTollwardCasual::buildIdentity(QGridLayout *grid)
{
    auto *nameLabel = makeLabel(this, "ledNameLabel", QStringLiteral("Legal Name"));
    ledName = makeEdit(this, "ledName");
    // No more than the gate record keeps, so nothing typed is cut on Save.
    ledName->setMaxLength(TdmGate::GateFieldWidth(QStringLiteral("Mundane Name")));
    nameLabel->setBuddy(ledName);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(ledName, 0, 1, 1, 2);

    auto *emailLabel = makeLabel(this, "ledEmailLabel", QStringLiteral("Email Address"));
    ledEmail = makeEdit(this, "ledEmail");
    ledEmail->setMaxLength(TdmGate::GateFieldWidth(QStringLiteral("Email")));
    ledEmail->setMinimumWidth(DesignedSize(180, font()));
    emailLabel->setBuddy(ledEmail);
    grid->addWidget(emailLabel, 1, 0);
    grid->addWidget(ledEmail, 1, 1);
    grid->addWidget(makeNote(this, "lblEmailNote", emailNote(), 260), 1, 2, 2, 1, Qt::AlignTop);
    lblEmailError = makeWarning(this, "lblEmailError", QStringLiteral("Email address is not valid!"));
    grid->addWidget(lblEmailError, 2, 1, Qt::AlignTop);
}

void TfmTollwardCasual::buildAttendance(QGridLayout *grid)
{
    // Attendance, with the words the booking type records beside it.
    auto *attendanceRow = new QHBoxLayout;
    rgAttendance = makeRadioGroup(this, "rgAttendance", QStringLiteral("Attending for: "),
                                  {QStringLiteral("Full event"), QStringLiteral("Day trip")}, rgAttendanceItems);
    rgAttendanceItems->button(dayTripItem)->setChecked(true);
    attendanceRow->addWidget(rgAttendance);
    edType = makeEdit(this, "edType", QStringLiteral("Normally Day or Full but could be ad-hoc e.g. Pre-event Night"));
    edType->setAccessibleName(QStringLiteral("Attendance word"));
    edType->setText(CasualDayWord);
    edType->setMaximumWidth(DesignedSize(90, font()));
    edInfo = makeEdit(this, "edInfo",
                      QStringLiteral("Normally which days but you could specify info such as pre-event nights etc"));
    edInfo->setAccessibleName(QStringLiteral("Day information"));
    attendanceRow->addWidget(edType, 0, Qt::AlignBottom);
    attendanceRow->addWidget(edInfo, 1, Qt::AlignBottom);
    grid->addLayout(attendanceRow, 3, 0, 1, 3);
}

void TfmTollwardCasual::buildChoices(QGridLayout *grid)
{
    // The booking type beside the days; the form's own items until the price list replaces them.
    auto *choices = new QHBoxLayout;
    auto *types = new QVBoxLayout;
    auto *typeLabel = makeLabel(this, "lblBookingType", QStringLiteral("Age/booking type:"));
    lbBookingType = makeList(this, "lbBookingType", QStringLiteral("Select one"),
                             {QStringLiteral("18 and over"), QStringLiteral("16 or 17"), QStringLiteral("5 to 15"),
                              QStringLiteral("under 5 (free)")});
    lbBookingType->setSelectionMode(QAbstractItemView::SingleSelection);
    typeLabel->setBuddy(lbBookingType);
    lbBookingType->setAccessibleName(QStringLiteral("Age/booking type")); // a list is not named by its buddy
    types->addWidget(typeLabel);
    types->addWidget(lbBookingType);
    types->addStretch(1);
    auto *days = new QVBoxLayout;
    lblWhichDays = makeLabel(this, "lblWhichDays", QStringLiteral("Which day(s):"));
    lbDays = makeList(this, "lbDays", QStringLiteral("Select all that apply"),
                      {QStringLiteral("F"), QStringLiteral("Sa"), QStringLiteral("Su"), QStringLiteral("M")});
    lbDays->setSelectionMode(QAbstractItemView::MultiSelection);
    lblWhichDays->setBuddy(lbDays);
    lbDays->setAccessibleName(QStringLiteral("Which day(s)"));
    days->addWidget(lblWhichDays);
    days->addWidget(lbDays);
    days->addStretch(1);
    choices->addLayout(types, 1);
    choices->addLayout(days, 1);
    grid->addLayout(choices, 4, 0, 1, 3);
}

// The fee with its note, and the note on where more information goes.
void TfmTollwardCasual::buildFee(QGridLayout *grid)
{
    edAge = makeEdit(this, "edAge");
    edAge->hide();

    auto *feeLabel = makeLabel(this, "edOwedLabel", QStringLiteral("Fee $"));
    edOwed = makeEdit(this, "edOwed",
                      QStringLiteral("Edit the fee IF there are ad-hoc  extra charges e.g. pre-event nights"));
    QFont large = edOwed->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    edOwed->setFont(large);
    feeLabel->setFont(large);
    feeLabel->setBuddy(edOwed);
    const QString feeNote = QStringLiteral("<- DON'T add event membership fee here - handled on main screen.");
    edOwed->setAccessibleDescription(feeNote);
    edOwed->setMaximumWidth(DesignedSize(110, font()));
    grid->addWidget(feeLabel, 5, 0);
    grid->addWidget(edOwed, 5, 1);
    grid->addWidget(makeNote(this, "lblFeeNote", feeNote, 260), 5, 2);

    grid->addWidget(makeNote(this, "lblNote",
                             QStringLiteral("NB: if you need to store more info, e.g. emergency contact number, put it "
                                            "in Gate Notes on the main screen."),
                             400),
                    6, 0, 1, 3);
}

void TfmTollwardCasual::buildButtons(QGridLayout *grid)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true); // Enter confirms, while OK is enabled
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 7, 0, 1, 3);
}

void TfmTollwardCasual::setTabOrders()
{
    setTabOrder(ledName, ledEmail);
    setTabOrder(ledEmail, rgAttendanceItems->button(fullEventItem));
    setTabOrder(rgAttendanceItems->button(fullEventItem), rgAttendanceItems->button(dayTripItem));
    setTabOrder(rgAttendanceItems->button(dayTripItem), edType);
    setTabOrder(edType, edInfo);
    setTabOrder(edInfo, lbBookingType);
    setTabOrder(lbBookingType, lbDays);
    setTabOrder(lbDays, edOwed);
    setTabOrder(edOwed, btnOK);
    setTabOrder(btnOK, btnCancel);
}

void TfmTollwardCasual::connectEvents()
{
    for (QAbstractButton *item : rgAttendanceItems->buttons())
        item->installEventFilter(this);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(rgAttendanceItems, &QButtonGroup::idClicked, this, &TfmTollwardCasual::rgAttendanceClick);
    connectGuarded(lbBookingType, &QListWidget::itemSelectionChanged, this, &TfmTollwardCasual::lbBookingTypeClick);
    connectGuarded(lbDays, &QListWidget::itemSelectionChanged, this, &TfmTollwardCasual::lbDaysClick);
    for (QLineEdit *edit : {ledName, ledEmail, edType, edInfo, edOwed})
        connectGuarded(edit, &QLineEdit::textChanged, this, &TfmTollwardCasual::editChange);
}

void TfmTollwardCasual::SetUp(const QStringList &priceList, const QString &name, const QString &email, bool adult,
                              const QString &today)
{
    const QString failure = SetUpCasual(m_state, priceList, name, email, adult, today);
    {
        const QSignalBlocker quietTypes(lbBookingType);
        const QSignalBlocker quietDays(lbDays);
        lbBookingType->clear();
        lbBookingType->addItems(m_state.Prices.TypeLabels);
        lbDays->clear();
        lbDays->addItems(m_state.Days);
    }
    sizeList(lbBookingType);
    sizeList(lbDays);
    // Without days there is no day trip.
    rgAttendanceItems->button(dayTripItem)->setVisible(m_state.DayTripOffered);
    lbDays->setVisible(m_state.DayTripOffered);
    lblWhichDays->setVisible(m_state.DayTripOffered);
    render();
    if (!failure.isEmpty())
        m_prompter.error(failure);
}

bool TfmTollwardCasual::eventFilter(QObject *watched, QEvent *event)
{
    // Tab enters the attendance at its chosen item, as the keyboard expects of a radio group.
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        QAbstractButton *chosen = rgAttendanceItems->checkedButton();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && chosen && watched != chosen
            && chosen->isVisible())
            QMetaObject::invokeMethod(
                chosen, [chosen, reason] { chosen->setFocus(reason); }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void TfmTollwardCasual::sizeList(QListWidget *list)
{
    // Every item in view: no scrolling in a list of a handful of choices.
    const int rows = list->count();
    const int rowHeight = rows > 0 ? list->sizeHintForRow(0) : 0;
    const int margin = std::max(5, 2 * list->frameWidth() + 1);
    list->setFixedHeight(rows * rowHeight + margin);
    const int width = rows > 0 ? list->sizeHintForColumn(0) : 0;
    list->setMinimumWidth(std::max(DesignedSize(100, font()), width + margin + 4));
}

void TfmTollwardCasual::pullEdits()
{
    m_state.Name = ledName->text();
    m_state.Email = ledEmail->text();
    m_state.AttendanceWord = edType->text();
    m_state.DayInfo = edInfo->text();
    m_state.Fee = edOwed->text();
}

void TfmTollwardCasual::run(const std::function<QString()> &rule)
{
    if (m_rendering)
        return;
    pullEdits();
    const QString failure = rule();
    render();
    if (!failure.isEmpty())
        m_prompter.error(failure);
}

void TfmTollwardCasual::rgAttendanceClick(int item)
{
    run([this, item] { return ChooseCasualAttendance(m_state, item == fullEventItem); });
}

void TfmTollwardCasual::lbBookingTypeClick()
{
    const QList<QListWidgetItem *> chosen = lbBookingType->selectedItems();
    const int type = chosen.isEmpty() ? -1 : lbBookingType->row(chosen.first());
    run([this, type] { return ChooseCasualType(m_state, type); });
}

void TfmTollwardCasual::lbDaysClick()
{
    QList<int> days;
    for (int i = 0; i < lbDays->count(); ++i)
        if (lbDays->item(i)->isSelected())
            days.append(i);
    run([this, days] { return ChooseCasualDays(m_state, days); });
}

void TfmTollwardCasual::editChange()
{
    // The OK rule and the e-mail error follow every keystroke.
    run([] { return QString(); });
}

void TfmTollwardCasual::render()
{
    m_rendering = true;
    const CasualDialogState &s = m_state;
    setTextQuietly(ledName, s.Name);
    setTextQuietly(ledEmail, s.Email);
    setTextQuietly(edType, s.AttendanceWord);
    setTextQuietly(edInfo, s.DayInfo);
    setTextQuietly(edAge, s.AgeCode);
    setTextQuietly(edOwed, s.Fee);
    rgAttendanceItems->button(s.FullEvent ? fullEventItem : dayTripItem)->setChecked(true);
    {
        const QSignalBlocker quietTypes(lbBookingType);
        const QSignalBlocker quietDays(lbDays);
        for (int i = 0; i < lbBookingType->count(); ++i)
            lbBookingType->item(i)->setSelected(i == s.Type);
        if (s.Type >= 0 && lbBookingType->currentRow() != s.Type)
            lbBookingType->setCurrentRow(s.Type, QItemSelectionModel::NoUpdate);
        for (int i = 0; i < lbDays->count(); ++i)
            lbDays->item(i)->setSelected(s.ChosenDays.contains(i));
    }
    lbDays->setEnabled(!s.FullEvent);
    lblWhichDays->setEnabled(!s.FullEvent);
    lblEmailError->setVisible(CasualEmailErrorShown(s));
    // A screen reader hears the error as the box's description, else the note beside it.
    ledEmail->setAccessibleDescription(lblEmailError->isVisible() ? lblEmailError->text() : emailNote());
    btnOK->setEnabled(CasualOkEnabled(s));
    m_rendering = false;
}
