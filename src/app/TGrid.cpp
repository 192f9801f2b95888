#include "app/TGrid.h"

#include <QHeaderView>

TGrid::TGrid(QWidget *parent) : QTableView(parent)
{
    setTabKeyNavigation(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
}
