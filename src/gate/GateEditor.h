#pragma once
// The records editor's rules without its window: the export file's name and message, the
// day the day totals are for and their message, and the editor's questions.
#include "table/DateTime.h"
#include "util/NewFiles.h"

#include <QString>

namespace GateEditor {

// "Tollward." + event name + "." + "yyyymmdd-hhnnss" + ".csv", the event name as it may stand
// in a file name; a name taken already gets "-2", "-3", ... before ".csv", so two exports in
// one second never replace each other.
NewFileName ExportName(const QString &eventName, TDateTime now);
// The first of those names in the data folder, taken or not.
QString ExportFileName(const QString &dataFolder, const QString &eventName, TDateTime now);
QString ExportMessage(const QString &fileName);

// The day of a gate record's "Date" (day first), or today's when it holds no date.
TDateTime DayOfRecord(const QString &dateText, TDateTime now);
// A total in the shortest form, to the cent: "20", "12.5", "-5".
QString TotalText(double total);
QString DayTotalsMessage(TDateTime day, double cash, double eftpos);

QString IgnoreChangesQuestion();
QString DeleteRecordQuestion(const QString &gateId, const QString &name);

} // namespace GateEditor
