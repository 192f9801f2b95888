#include "dialogs/frmTollwardEdit.h"

#include "gate/GateEditor.h"
#include "gate/GateEdits.h"
#include "gate/dmTollward.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"
#include "widgets/BusyCursor.h"
#include "widgets/DesignedSize.h"
#include "widgets/Guarded.h"
#include "widgets/Palette.h"
#include "widgets/TClickLabel.h"
#include "widgets/TDataSetModel.h"
#include "widgets/TGrid.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {

struct EditColumn {
    const char *field;
    const char *title;
    int width; // designed pixels
    bool right = false;
    bool bold = false;
};

constexpr EditColumn editColumns[] = {
    {"Date", "Date", 100, false, true},
    {"Mundane Name", "Legal Name", 120, false, true},
    {"MRV Name", "MRV Name", 100, false, true},
    {"PaidRefunded", "Paid/Refund", 60, true},
    {"GateNotes", "Gate Notes", 150},
    {"Booking Type", "Type", 90, false, true},
    {"Age Category", "Age Category", 70, false, true},
    {"MemberStatus", "Status", 90},
    {"Numberplate", "Car Reg", 55},
    {"EventMembershipFee", "EvM Fee", 45, true},
    {"Member Number", "Mem #", 50, true, true},
    {"Email", "Email Address", 140, false, true},
    {"Booking ID", "Booking#", 60, false, true},
    {"HowPaid", "How Paid", 80},
    {"HowIDed", "How IDed", 90},
    {"GatePerson", "Gate Person", 70},
};

const QString gateIdField = QStringLiteral("Gate ID");
const QString dateField = QStringLiteral("Date");

void setReadOnly(TClientDataSet &table, bool readOnly)
{
    for (const QString &name : {gateIdField, dateField})
        if (TField *field = table.FindField(name))
            field->ReadOnly = readOnly;
}

QPushButton *editorButton(QWidget *parent, const char *name, const QString &caption, const QString &hint = {})
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    // Enter in the filter box or a cell must never press Save or Cancel.
    button->setAutoDefault(false);
    return button;
}

// The answer to a value longer than its field keeps: the column's title and the limit.
QString tooLongForField(const QString &title, int width, qsizetype typed)
{
    return QStringLiteral("\"%1\" takes at most %2 characters; the value typed has %3.\r\n"
                          "Nothing was changed: please type a shorter value.")
        .arg(title)
        .arg(width)
        .arg(typed);
}

} // namespace

// The gate records as the editor's grid shows them: the table model of every grid, with
// the editor's alignment and bold titles, and a word to the editor after each change.
class TGateGridModel : public TDataSetModel {
public:
    using TDataSetModel::TDataSetModel;

    QFont TitleFont;
    QWidget *Grid = nullptr;
    // After a change: the column, and whether it was typed in the grid (the focus was there).
    std::function<void(int column, bool typing)> OnEdited;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::TextAlignmentRole && index.isValid() && index.column() < int(std::size(editColumns)))
            return QVariant::fromValue(
                Qt::Alignment((editColumns[index.column()].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        return TDataSetModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::FontRole && section >= 0
            && section < int(std::size(editColumns))) {
            QFont font = TitleFont;
            font.setBold(editColumns[section].bold);
            return font;
        }
        return TDataSetModel::headerData(section, orientation, role);
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // Gate records hold no double quotes, as every other way in keeps them out: an
        // export line and the sign-in look-up would break on one.
        const QString text = QuotesToApostrophes(value.toString());
        // Leaving a cell as it was changes nothing, so it is no reason for the question at the end.
        if (role == Qt::EditRole && index.isValid() && data(index, Qt::EditRole).toString() == text)
            return true;
        // The field would keep only its first characters: a member number cut to 7 digits is
        // another member's number. Refused here, where it was typed, and nothing changes.
        if (role == Qt::EditRole && index.isValid()) {
            const TField *field = columnField(index.column());
            if (field && field->DataType() == TFieldType::ftString && field->Size() > 0
                && text.size() > field->Size()) {
                if (OnEditError)
                    OnEditError(tooLongForField(headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString(),
                                                field->Size(), text.size()));
                return false;
            }
        }
        // A change that moves the record in the order resets the view, and the cell's box
        // takes the focus with it: the editor gives it back to the grid.
        const QWidget *focus = QApplication::focusWidget();
        const bool typing = Grid && focus && (focus == Grid || Grid->isAncestorOf(focus));
        if (!TDataSetModel::setData(index, text, role))
            return false;
        if (OnEdited)
            OnEdited(index.column(), typing);
        return true;
    }
};

QStringList TfmTollwardEdit::GridFieldNames()
{
    QStringList names;
    for (const EditColumn &c : editColumns)
        names.append(QLatin1String(c.field));
    return names;
}

TfmTollwardEdit::TfmTollwardEdit(TdmGate &gate, GateEditSession *session, const EditorServices &services,
                                 QWidget *parent)
    : QDialog(parent), m_gate(gate), m_session(session), m_services(services)
{
    setObjectName(QStringLiteral("fmTollwardEdit"));
    setWindowTitle(ReadOnlyView() ? QStringLiteral("Combined Tollward records (read only)")
                                  : QStringLiteral("Edit Tollward records"));
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    buildTopPanel();
    buildGrid();
    buildGatesPanel();
    buildBottomPanel();
    resize(DesignedSize(1000, font()), DesignedSize(520, font()));

    // Reading order for the keyboard: the top panel, the grid, the bottom panel.
    setTabOrder(lblFilter, Filter);
    setTabOrder(Filter, btnCalcDayTotals);
    setTabOrder(btnCalcDayTotals, btnExport);
    setTabOrder(btnExport, btnArrivals);
    setTabOrder(btnArrivals, grGate);
    setTabOrder(grGate, btnSave);
    setTabOrder(btnSave, btnCancel);
}

TfmTollwardEdit::~TfmTollwardEdit()
{
    FormClose();
}

void TfmTollwardEdit::buildTopPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlTop"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    lblFilter = new TClickLabel(QStringLiteral("Filter:"), TClickLabel::Kind::Button, panel);
    lblFilter->setObjectName(QStringLiteral("lblFilter"));
    lblFilter->setToolTip(QStringLiteral("Click on this label to CLEAR ALL FILTERS"));
    lblFilter->setCursor(Qt::PointingHandCursor);
    lblFilter->setAutoFillBackground(true);
    Filter = new QLineEdit(panel);
    Filter->setObjectName(QStringLiteral("Filter"));
    Filter->setToolTip(QStringLiteral("Text of membership #, name, MRV name, email etc. "));
    Filter->setMinimumWidth(DesignedSize(160, font()));
    lblFilter->setBuddy(Filter); // names the box, for screen readers too
    lblWarning = new QLabel(
        ReadOnlyView() ? QStringLiteral("Combined records of several gate computers - read only.")
                       : QStringLiteral("Please edit with considerable care! (There are backups, but still...)"),
        panel);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    QFont warningFont = lblWarning->font();
    warningFont.setBold(true);
    warningFont.setItalic(true);
    lblWarning->setFont(warningFont);
    lblWarning->setStyleSheet(QStringLiteral("QLabel { color: maroon; }"));
    btnCalcDayTotals = editorButton(panel, "btnCalcDayTotals", QStringLiteral("Day totals"),
                                    QStringLiteral("Calculate daily cash and EFTPOS totals"));
    btnExport = editorButton(panel, "btnExport", QStringLiteral("Export"),
                             QStringLiteral("Export all records to a CSV file and open "));
    btnArrivals = editorButton(panel, "btnArrivals", QStringLiteral("Arrivals"),
                               QStringLiteral("A chart of arrivals per hour at each gate and at all gates together"));
    row->addWidget(lblFilter);
    row->addWidget(Filter, 1);
    row->addSpacing(12);
    row->addWidget(lblWarning, 2);
    row->addWidget(btnCalcDayTotals);
    row->addWidget(btnExport);
    row->addWidget(btnArrivals);
    static_cast<QVBoxLayout *>(this->layout())->addWidget(panel);

    connectGuarded(lblFilter, &TClickLabel::clicked, this, &TfmTollwardEdit::lblFilterClick);
    connectGuarded(Filter, &QLineEdit::textChanged, this, &TfmTollwardEdit::FilterChange);
    connectGuarded(btnCalcDayTotals, &QPushButton::clicked, this, &TfmTollwardEdit::btnCalcDayTotalsClick);
    connectGuarded(btnExport, &QPushButton::clicked, this, &TfmTollwardEdit::btnExportClick);
    connectGuarded(btnArrivals, &QPushButton::clicked, this, &TfmTollwardEdit::btnArrivalsClick);
}

void TfmTollwardEdit::buildGrid()
{
    grGate = new TGrid(this);
    grGate->setObjectName(QStringLiteral("grGate"));
    grGate->setAccessibleName(QStringLiteral("Gate records"));
    const QString keys = ReadOnlyView() ? QString()
                                        : QStringLiteral("Type into a cell (or F2) to change it; Insert adds a record, "
                                                         "Ctrl+Delete deletes the current record");
    grGate->setAccessibleDescription(keys);
    grGate->setToolTip(keys);
    grGate->setSelectionBehavior(QAbstractItemView::SelectItems);
    grGate->setSelectionMode(QAbstractItemView::SingleSelection);
    grGate->setEditTriggers(ReadOnlyView() ? QAbstractItemView::NoEditTriggers
                                           : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                 | QAbstractItemView::AnyKeyPressed);
    grGate->verticalHeader()->hide();
    grGate->horizontalHeader()->setSectionsClickable(true);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSizeF(grGate->font().pointSizeF());
    grGate->horizontalHeader()->setFont(titleFont);
    static_cast<QVBoxLayout *>(layout())->addWidget(grGate, 1);

    // A column is never narrower than its title, nor the date column than a date and time.
    const QFontMetricsF cellFont(grGate->font(), grGate);
    const QFontMetricsF boldTitle(
        [&] {
            QFont f = titleFont;
            f.setBold(true);
            return f;
        }(),
        grGate);
    const int margin = 2 * (grGate->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grGate) + 2);
    for (const EditColumn &c : editColumns) {
        int width = std::max(DesignedSize(c.width, font()),
                             int(std::ceil(boldTitle.horizontalAdvance(QLatin1String(c.title)))) + margin);
        if (QLatin1String(c.field) == dateField)
            width = std::max(width,
                             int(std::ceil(cellFont.horizontalAdvance(QStringLiteral("28/12/2088 23:59")))) + margin);
        m_widths.append(width);
    }
    connect(grGate->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (m_model && size > 0 && logical < m_widths.size())
            m_widths[logical] = size;
    });
    connectGuarded(grGate->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfmTollwardEdit::grGateTitleClick);

    acInsertRecord = new QAction(QStringLiteral("Insert record"), grGate);
    acInsertRecord->setObjectName(QStringLiteral("acInsertRecord"));
    acInsertRecord->setShortcut(QKeySequence(Qt::Key_Insert));
    acInsertRecord->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    acDeleteRecord = new QAction(QStringLiteral("Delete record..."), grGate);
    acDeleteRecord->setObjectName(QStringLiteral("acDeleteRecord"));
    acDeleteRecord->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    acDeleteRecord->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (!ReadOnlyView()) {
        grGate->addAction(acInsertRecord);
        grGate->addAction(acDeleteRecord);
        grGate->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    connectGuarded(acInsertRecord, &QAction::triggered, this, &TfmTollwardEdit::acInsertRecordExecute);
    connectGuarded(acDeleteRecord, &QAction::triggered, this, &TfmTollwardEdit::acDeleteRecordExecute);
}

void TfmTollwardEdit::buildBottomPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlBottom"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    btnSave = editorButton(panel, "btnSave", QStringLiteral("Save"));
    btnSave->setEnabled(false);
    btnSave->setVisible(!ReadOnlyView());
    auto *caption = new QLabel(QStringLiteral("Number signed in:"), panel);
    caption->setObjectName(QStringLiteral("lblSignedInCaption"));
    lblSignedIn = new QLabel(panel);
    lblSignedIn->setObjectName(QStringLiteral("lblSignedIn"));
    lblData = new QLabel(panel);
    lblData->setObjectName(QStringLiteral("lblData"));
    lblData->setTextFormat(Qt::PlainText);
    lblData->setAlignment(Qt::AlignCenter);
    lblData->setWordWrap(true);
    lblData->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblData->setAccessibleDescription(QStringLiteral("Full text of the selected cell"));
    // A long note wraps within the panel instead of widening the window.
    lblData->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    btnCancel = editorButton(panel, "btnCancel", QStringLiteral("Cancel"));
    row->addWidget(btnSave);
    row->addSpacing(12);
    row->addWidget(caption);
    row->addWidget(lblSignedIn);
    row->addWidget(lblData, 1);
    row->addWidget(btnCancel);
    static_cast<QVBoxLayout *>(layout())->addWidget(panel);

    connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmTollwardEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    RunGuarded(*m_services.prompter, [this] { FormActivate(); });
}

void TfmTollwardEdit::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfmTollwardEdit::FormActivate()
{
    if (m_active)
        return;
    TClientDataSet &table = m_gate.cdsGate;
    m_gate.RequireUsableGateRecords();
    m_active = true;
    m_outerFilterText = m_gate.FilterText();
    m_outerHideSignedIn = m_gate.FilterHidesSignedIn();
    setReadOnly(table, true);
    table.SetFiltered(false);
    table.SetIndexName(QStringLiteral("iMundane Name"));
    table.First();
    m_sortColumn = -1;
    m_sortState = -1;

    // The model listens to the table while the editor is open, and no longer.
    QList<GridColumn> columns;
    for (qsizetype i = 0; i < qsizetype(std::size(editColumns)); ++i)
        columns.append({QLatin1String(editColumns[i].field), QLatin1String(editColumns[i].title), m_widths[i]});
    m_model = new TGateGridModel(table, columns, grGate);
    m_model->TitleFont = grGate->horizontalHeader()->font();
    m_model->Editable = !ReadOnlyView();
    m_model->OnEditError = [this](const QString &message) { m_services.prompter->error(message); };
    m_model->Grid = grGate;
    m_model->OnEdited = [this](int column, bool typing) {
        setModified();
        // The edited record stays current, in the column it was edited in.
        const int row = m_model->currentRow();
        if (row >= 0 && grGate->currentIndex() != m_model->index(row, column))
            grGate->setCurrentIndex(m_model->index(row, column));
        if (typing)
            grGate->setFocus(Qt::OtherFocusReason);
    };
    m_model->HeaderForeground = [this](int column) -> QColor {
        using Palette::TitleSort;
        if (m_sortState < 0)
            return Palette::TitleColour(TitleSort::NeverSorted);
        if (column != m_sortColumn)
            return Palette::TitleColour(TitleSort::OtherColumn);
        return Palette::TitleColour(m_sortState == 1 ? TitleSort::Ascending : TitleSort::Descending);
    };
    const QList<int> widths = m_widths; // the new model's sections start at the default width
    grGate->setModel(m_model);
    for (qsizetype i = 0; i < widths.size(); ++i)
        grGate->horizontalHeader()->resizeSection(int(i), widths[i]);
    m_model->connectSelection(grGate->selectionModel());
    connect(grGate->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfmTollwardEdit::ShowCellText);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TfmTollwardEdit::ShowCellText);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TfmTollwardEdit::ShowCellText);
    if (m_model->rowCount() > 0)
        grGate->setCurrentIndex(m_model->index(0, 0));

    m_count = table.RecordCount();
    showCount();
    ShowCellText();
    Filter->setFocus(Qt::OtherFocusReason);
}

void TfmTollwardEdit::FormClose()
{
    if (!m_active)
        return;
    m_active = false;
    TClientDataSet &table = m_gate.cdsGate;
    if (table.State() == TDataSetState::dsEdit || table.State() == TDataSetState::dsInsert)
        table.Cancel();
    grGate->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    setReadOnly(table, false);
    if (table.Active()) {
        table.SetIndexName(QString());
        table.SetFiltered(false);
    }
    // The editor's filter text replaced the state the bookings are filtered by.
    m_gate.SetFilterState(m_outerFilterText, m_outerHideSignedIn);
    {
        const QSignalBlocker quiet(Filter);
        Filter->clear();
    }
    lblFilter->setStyleSheet(QString());
    lblData->clear();
}

void TfmTollwardEdit::setModified()
{
    m_modified = true;
    btnSave->setEnabled(true);
}

void TfmTollwardEdit::showCount()
{
    lblSignedIn->setText(QString::number(m_count));
    lblSignedIn->setAccessibleName(QStringLiteral("Number signed in: ") + QString::number(m_count));
}

void TfmTollwardEdit::ShowCellText()
{
    const QModelIndex current = grGate->currentIndex();
    lblData->setText(current.isValid() ? current.data(Qt::DisplayRole).toString() : QString());
}

void TfmTollwardEdit::lblFilterClick()
{
    Filter->clear(); // the change switches the filter off
    lblFilter->setStyleSheet(QString());
}

void TfmTollwardEdit::FilterChange()
{
    const QString text = Filter->text();
    lblFilter->setStyleSheet(text.isEmpty() ? QString() : QStringLiteral("QLabel { background: lime; }"));
    if (m_active)
        m_gate.SetTableFilter(text, false, m_gate.cdsGate);
}

void TfmTollwardEdit::grGateTitleClick(int column)
{
    if (!m_active || column < 0 || column >= int(std::size(editColumns)))
        return;
    const int result = TdmGate::ToggleSortIndex(m_gate.cdsGate, QLatin1String(editColumns[column].field));
    if (result == 0)
        return; // no order for this column: the order and the titles stay
    m_sortState = result;
    m_sortColumn = column;
    grGate->horizontalHeader()->viewport()->update();
    grGate->scrollTo(grGate->currentIndex());
}

void TfmTollwardEdit::btnExportClick()
{
    const TDateTime now = DateTimeFromQDateTime(m_services.clock->now());
    // Changes go to the gate records file first, so the file, the export and the screen agree.
    if (m_modified && m_session) {
        const QString warning = m_session->Commit(m_services.GatePerson, now);
        if (!warning.isEmpty())
            m_services.prompter->warning(warning);
    }
    // A name of its own: an earlier export of the same second stays as it is.
    const QString fileName = ReserveNewFile(m_services.DataFolder, GateEditor::ExportName(m_services.EventName, now));
    {
        BusyCursor busy;
        auto removeOnFailure = qScopeGuard(
            [&fileName] { QFile::remove(fileName); }); // the empty file that held the name
        m_gate.ExportGateRecords(fileName);
        removeOnFailure.dismiss();
    }
    m_services.prompter->information(GateEditor::ExportMessage(fileName));
    m_modified = false;
    OpenWithShell(*m_services.shell, fileName);
    reject();
}

void TfmTollwardEdit::btnCalcDayTotalsClick()
{
    TClientDataSet &table = m_gate.cdsGate;
    const TDateTime now = DateTimeFromQDateTime(m_services.clock->now());
    const QString dateText = table.RecNo() > 0 ? table.FieldByName(dateField).AsString() : QString();
    const TDateTime day = GateEditor::DayOfRecord(dateText, now);
    double cash = 0;
    double eftpos = 0;
    {
        BusyCursor busy;
        m_gate.DayTotals(day, cash, eftpos);
    }
    m_services.prompter->information(GateEditor::DayTotalsMessage(day, cash, eftpos) + OtherGatesDayTotals(day));
    reject();
}

void TfmTollwardEdit::acInsertRecordExecute()
{
    if (!m_active || ReadOnlyView())
        return;
    // A new record has no name yet: a filter would hide it at once.
    if (!Filter->text().isEmpty())
        lblFilterClick();
    TClientDataSet &table = m_gate.cdsGate;
    TField &date = table.FieldByName(dateField);
    table.Append();
    auto cancelOnFailure = qScopeGuard([&] {
        date.ReadOnly = true;
        table.Cancel();
    });
    // Read-only for people; a record without a date would stop every day total.
    date.ReadOnly = false;
    date.SetAsString(
        FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), DateTimeFromQDateTime(m_services.clock->now())));
    date.ReadOnly = true;
    table.Post(); // the before-post rule gives the Gate ID
    cancelOnFailure.dismiss();
    ++m_count;
    showCount();
    setModified();
    const int row = m_model->currentRow();
    if (row >= 0) {
        grGate->setCurrentIndex(m_model->index(row, m_model->columnOfField(QStringLiteral("Mundane Name"))));
        grGate->scrollTo(grGate->currentIndex());
    }
    grGate->setFocus(Qt::OtherFocusReason);
}

void TfmTollwardEdit::acDeleteRecordExecute()
{
    if (!m_active || ReadOnlyView())
        return;
    TClientDataSet &table = m_gate.cdsGate;
    if (table.RecNo() <= 0)
        return;
    const QString gateId = table.FieldByName(gateIdField).AsString();
    const QString name = table.FieldByName(QStringLiteral("Mundane Name")).AsString();
    if (!m_services.prompter->question(GateEditor::DeleteRecordQuestion(gateId, name)))
        return;
    const int column = std::max(0, grGate->currentIndex().column());
    table.Delete();
    --m_count;
    showCount();
    setModified();
    const int row = m_model->currentRow();
    if (row >= 0)
        grGate->setCurrentIndex(m_model->index(row, column));
    ShowCellText();
}
