#pragma once
// TDataSetModel: the one table model every grid of the program shows a TClientDataSet
// through. Rows are the table's visible records in its current order, cells the fields'
// display texts; it follows the table's change notifications and keeps a view's current
// row and the table's current record together. Rows are read only when a view asks for
// them, so 100,000 records cost nothing up front.
#include "table/TClientDataSet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>

class QItemSelectionModel;

struct GridColumn {
    QString FieldName;
    QString Title;  // empty: the field's DisplayLabel
    int Width = 64; // pixels
};

class TDataSetModel : public QAbstractTableModel, private TDataSetObserver {
    Q_OBJECT

public:
    // An empty column list shows every field whose Visible is true. The table must
    // outlive the model.
    TDataSetModel(TClientDataSet &table, QList<GridColumn> columns, QObject *parent = nullptr);
    ~TDataSetModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Typing into a cell: Edit, AsString, Post on the row's record. Only when Editable
    // and the field is not ReadOnly; a refused value cancels the edit and goes to
    // OnEditError (the window shows it), a silent abort just cancels.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool Editable = false;
    std::function<void(const QString &message)> OnEditError;

    TClientDataSet &table() const { return m_table; }
    const QList<GridColumn> &columns() const { return m_columns; }
    void setColumns(QList<GridColumn> columns);
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    TField *columnField(int column) const;             // nullptr when the table has no such field
    int columnOfField(const QString &fieldName) const; // ignoring case; -1 when not shown

    // The current record's row, -1 when none; setting it moves the current record.
    int currentRow() const;
    void setCurrentRow(int row);
    // Keeps a view's current row and the table's current record together, both ways.
    void connectSelection(QItemSelectionModel *selection);

    // Colour hooks; an invalid QColor means the view's default. Row and cell hooks run
    // with the row's record in view, so they may read the table's fields; a cell hook's
    // valid answer wins over the row hook's.
    std::function<QColor(int row)> RowForeground;
    std::function<QColor(int row)> RowBackground;
    std::function<QColor(int row, int column)> CellForeground;
    std::function<QColor(int row, int column)> CellBackground;
    std::function<QColor(int column)> HeaderForeground;
    // What a cell's colours say, in words: its tooltip and accessible description, so the
    // state never shows by colour alone. Runs with the row's record in view; empty: none.
    std::function<QString(int row, int column)> CellDescription;

    // Repaints a row (-1: every row), e.g. after the state a colour hook reads has changed.
    void refreshColours(int row = -1);

signals:
    void currentRowChanged(int row);

private:
    void dataSetChanged(TClientDataSet &dataSet, TDataChange change, int row) override;
    void resolveColumns();
    void reset();
    void moveSelection(int row);
    QColor colourFor(int row, int column, bool foreground) const;
    QString descriptionFor(int row, int column) const;
    QVariant liveData(const QModelIndex &index, int role) const;

    TClientDataSet &m_table;
    QList<GridColumn> m_requested;
    QList<GridColumn> m_columns;
    std::vector<int> m_fieldIndex; // per column, into Fields()
    int m_rowCount = 0;
    int m_currentRow = -1;
    QPointer<QItemSelectionModel> m_selection;
    bool m_syncing = false;
    enum class Pending { None, Insert, Remove } m_pending = Pending::None; // between the two notices
    // What the view was last given, by cell and role. While the table's controls are disabled
    // the table may be emptied and refilled (a registry fetch) and the view still repaints (a
    // status text): it is shown what it showed before, until the table notifies again. Two
    // generations keep at least the last screenful without growing without bound.
    mutable QHash<quint64, QVariant> m_shown;
    mutable QHash<quint64, QVariant> m_shownBefore;
};
