#pragma once
// The registry's visible members as comma-delimited lines, for a spreadsheet: a header of
// the stored fields' names, then one line per visible record in the table's current order.
#include "table/TClientDataSet.h"

#include <QString>
#include <QStringList>

// Every value as ExportCsv.h writes it: in double quotes, a double quote inside it doubled
// (line breaks stay inside the quotes), a would-be formula after an apostrophe; dates in
// dateFormat, date-times in dateFormat and the time. The process-wide short date format is left alone. The current record stays where it is: a sign-in in progress keeps
// the record it has accepted.
QStringList RegistryExportLines(TClientDataSet &members, const QString &dateFormat);
