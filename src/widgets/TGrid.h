#pragma once
// The grid every table of the program is shown in. Tab and Shift+Tab leave it for the
// next or previous control, as everywhere else in the window, so the keyboard is never
// caught in a grid of many rows; the arrow keys, Page Up and Down, Home and End move
// inside it; Tab in a cell being edited keeps the change and leaves the grid too. Rows are
// as high as the grid's font needs.
#include <QTableView>

class TGrid : public QTableView {
    Q_OBJECT

public:
    explicit TGrid(QWidget *parent = nullptr);

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
};
