#pragma once
// CSV written for people to open in a spreadsheet (the gate records and registry
// exports): every value in double quotes with its double quotes doubled, and a value a
// spreadsheet would run as a formula written with a leading apostrophe. Booking names
// come from a public form, so an export must never carry a live formula. Amounts and
// other numbers stay numbers.
#include <QString>
#include <QStringList>
#include <QStringView>

class TClientDataSet;

// A value that starts with "=", "+" or "@", or with "-" unless the whole value is a
// plain number such as -15.00 or -1,234.50.
bool LooksLikeFormula(QStringView value);
// The value as the export writes it, appended to line.
void AppendExportCsvValue(QString &line, QStringView value);
QString ExportCsvLine(const QStringList &values);
// The current record's field texts, in field order.
QString RecordToExportCsvLine(const TClientDataSet &table);
