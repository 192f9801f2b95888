#include "TDataSetModel.h"

#include "platform/TollwardError.h"

#include <QBrush>
#include <QItemSelectionModel>
#include <QScopedValueRollback>

TDataSetModel::TDataSetModel(TClientDataSet &table, QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_requested(std::move(columns))
{
    resolveColumns();
    m_rowCount = m_table.RecordCount();
    m_currentRow = m_table.RecNo() - 1;
    m_table.AddObserver(this);
}

TDataSetModel::~TDataSetModel()
{
    m_table.RemoveObserver(this);
}

void TDataSetModel::resolveColumns()
{
    m_columns.clear();
    m_fieldIndex.clear();
    if (m_requested.isEmpty()) {
        for (TField *f : m_table.Fields()) {
            if (!f->Visible)
                continue;
            m_columns.append({f->FieldName(), QString(), 64});
            m_fieldIndex.push_back(f->Index());
        }
        return;
    }
    for (const GridColumn &c : std::as_const(m_requested)) {
        m_columns.append(c);
        const TField *f = m_table.FindField(c.FieldName);
        // Fields() is only bound while the table is open; a closed table shows nothing.
        const bool bound = f && f->Index() < m_table.FieldCount() && m_table.Fields()[size_t(f->Index())] == f;
        m_fieldIndex.push_back(bound ? f->Index() : -1);
    }
}

void TDataSetModel::setColumns(QList<GridColumn> columns)
{
    beginResetModel();
    m_requested = std::move(columns);
    resolveColumns();
    m_rowCount = m_table.RecordCount();
    endResetModel();
}

int TDataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int TDataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

TField *TDataSetModel::columnField(int column) const
{
    if (column < 0 || column >= int(m_fieldIndex.size()) || m_fieldIndex[size_t(column)] < 0)
        return nullptr;
    const int index = m_fieldIndex[size_t(column)];
    return index < m_table.FieldCount() ? m_table.Fields()[size_t(index)] : nullptr;
}

int TDataSetModel::columnOfField(const QString &fieldName) const
{
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

int TDataSetModel::columnWidth(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column].Width : 0;
}

void TDataSetModel::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].Width = width;
    if (column < m_requested.size())
        m_requested[column].Width = width;
}

QColor TDataSetModel::colourFor(int row, int column, bool foreground) const
{
    const auto &cellHook = foreground ? CellForeground : CellBackground;
    const auto &rowHook = foreground ? RowForeground : RowBackground;
    if (!cellHook && !rowHook)
        return QColor();
    QColor colour;
    m_table.WithRecordAt(row, [&] {
        if (cellHook)
            colour = cellHook(row, column);
        if (!colour.isValid() && rowHook)
            colour = rowHook(row);
    });
    return colour;
}

QString TDataSetModel::descriptionFor(int row, int column) const
{
    QString text;
    if (CellDescription)
        m_table.WithRecordAt(row, [&] { text = CellDescription(row, column); });
    return text;
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_columns.size())
        return QVariant();
    int kept = -1; // the roles that depend on the row's record
    switch (role) {
    case Qt::DisplayRole: kept = 0; break;
    case Qt::EditRole: kept = 1; break;
    case Qt::ForegroundRole: kept = 2; break;
    case Qt::BackgroundRole: kept = 3; break;
    case Qt::ToolTipRole: kept = 4; break;
    case Qt::AccessibleDescriptionRole: kept = 5; break;
    default: return liveData(index, role);
    }
    const quint64 key = (quint64(index.row()) << 20) | (quint64(index.column()) << 4) | quint64(kept);
    if (m_table.ControlsDisabled()) {
        const auto it = m_shown.constFind(key);
        return it != m_shown.constEnd() ? *it : m_shownBefore.value(key);
    }
    QVariant value = liveData(index, role);
    if (m_shown.size() >= 16384) {
        m_shownBefore.swap(m_shown);
        m_shown.clear();
    }
    m_shown.insert(key, value);
    return value;
}

QVariant TDataSetModel::liveData(const QModelIndex &index, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const int field = m_fieldIndex[size_t(index.column())];
        return field < 0 ? QString() : m_table.CellText(index.row(), field, role == Qt::DisplayRole);
    }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        const QColor colour = colourFor(index.row(), index.column(), role == Qt::ForegroundRole);
        return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
    }
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
        const QString text = descriptionFor(index.row(), index.column());
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::TextAlignmentRole: {
        const TField *f = columnField(index.column());
        const bool number = f && (f->DataType() == TFieldType::ftInteger || f->DataType() == TFieldType::ftCurrency);
        return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    default: return QVariant();
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_columns.size())
        return QVariant();
    if (role == Qt::DisplayRole) {
        if (!m_columns[section].Title.isEmpty())
            return m_columns[section].Title;
        const TField *f = columnField(section);
        return f ? f->DisplayLabel() : m_columns[section].FieldName;
    }
    if (role == Qt::ForegroundRole && HeaderForeground) {
        const QColor colour = HeaderForeground(section);
        return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
    }
    return QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TField *field = columnField(index.column());
    if (Editable && field && !field->ReadOnly && field->FieldKind() == TFieldKind::fkData)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rowCount || !(flags(index) & Qt::ItemIsEditable))
        return false;
    TField *field = columnField(index.column());
    try {
        setCurrentRow(index.row());
        m_table.Edit();
        field->SetAsString(value.toString());
        m_table.Post();
        return true;
    } catch (const TollwardError &e) {
        m_table.Cancel();
        if (OnEditError)
            OnEditError(e.message());
    } catch (const SilentAbort &) {
        m_table.Cancel();
    }
    return false;
}

int TDataSetModel::currentRow() const
{
    return m_table.RecNo() - 1;
}

void TDataSetModel::setCurrentRow(int row)
{
    if (row < 0 || row >= m_rowCount || row == currentRow())
        return;
    m_table.SetRecNo(row + 1); // notifies CurrentMoved, which updates the selection
}

void TDataSetModel::connectSelection(QItemSelectionModel *selection)
{
    m_selection = selection;
    if (!selection)
        return;
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                if (!m_syncing && current.isValid())
                    setCurrentRow(current.row());
            });
    moveSelection(currentRow());
}

void TDataSetModel::moveSelection(int row)
{
    if (!m_selection || m_syncing)
        return;
    m_syncing = true;
    if (row >= 0 && row < m_rowCount) {
        const QModelIndex target = index(row, std::max(0, m_selection->currentIndex().column()));
        if (m_selection->currentIndex().row() != row)
            m_selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        m_selection->clear();
    }
    m_syncing = false;
}

void TDataSetModel::refreshColours(int row)
{
    if (m_rowCount == 0 || m_columns.isEmpty() || row >= m_rowCount)
        return;
    const int first = row < 0 ? 0 : row;
    const int last = row < 0 ? m_rowCount - 1 : row;
    emit dataChanged(index(first, 0), index(last, int(m_columns.size()) - 1),
                     {Qt::ForegroundRole, Qt::BackgroundRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

void TDataSetModel::reset()
{
    beginResetModel();
    resolveColumns();
    m_rowCount = m_table.RecordCount();
    endResetModel();
    m_currentRow = currentRow();
    moveSelection(m_currentRow);
    emit currentRowChanged(m_currentRow);
}

void TDataSetModel::dataSetChanged(TClientDataSet &, TDataChange change, int row)
{
    const int count = m_table.RecordCount();
    switch (change) {
    case TDataChange::RecordAboutToBeAdded:
        if (m_pending != Pending::None || row < 0 || row > m_rowCount || count != m_rowCount)
            break;
        {
            // The view moves its selection as rows come and go: the table's record must stay
            // where the table has it until its change is made.
            const QScopedValueRollback<bool> still(m_syncing, true);
            beginInsertRows(QModelIndex(), row, row);
        }
        m_pending = Pending::Insert;
        return;
    case TDataChange::RecordAdded:
    case TDataChange::RecordRemoved: {
        const Pending expected = change == TDataChange::RecordAdded ? Pending::Insert : Pending::Remove;
        if (m_pending != expected)
            break;
        const bool fits = count == m_rowCount + (expected == Pending::Insert ? 1 : -1);
        m_pending = Pending::None;
        m_rowCount = count;
        {
            const QScopedValueRollback<bool> still(m_syncing, true);
            if (expected == Pending::Insert)
                endInsertRows();
            else
                endRemoveRows();
        }
        // After a removal the record at the current row may be another: the next notice of
        // the current record is passed on, whatever its row.
        if (expected == Pending::Remove)
            m_currentRow = -2;
        if (!fits)
            reset();
        return;
    }
    case TDataChange::RecordAboutToBeRemoved:
        if (m_pending != Pending::None || row < 0 || row >= m_rowCount || count != m_rowCount)
            break;
        {
            const QScopedValueRollback<bool> still(m_syncing, true);
            beginRemoveRows(QModelIndex(), row, row);
        }
        m_pending = Pending::Remove;
        return;
    case TDataChange::RecordChanged:
        if (row < 0 || row >= m_rowCount || count != m_rowCount)
            break;
        if (!m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
        return;
    case TDataChange::CurrentMoved:
        if (count != m_rowCount)
            break;
        moveSelection(row); // the view may have moved its selection as rows came and went
        if (row != m_currentRow) {
            m_currentRow = row;
            emit currentRowChanged(row);
        }
        return;
    case TDataChange::LayoutChanged: break;
    }
    // Anything else, or a notice that does not fit what the view holds: start afresh.
    if (m_pending == Pending::Insert) {
        m_rowCount = count;
        endInsertRows();
    } else if (m_pending == Pending::Remove) {
        m_rowCount = count;
        endRemoveRows();
    }
    m_pending = Pending::None;
    reset();
}
