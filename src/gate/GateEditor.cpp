#include "GateEditor.h"

#include "table/TClientDataSet.h"

#include <cmath>

namespace GateEditor {

NewFileName ExportName(const QString &eventName, TDateTime now)
{
    return {QStringLiteral("Tollward."), eventName, u'.' + FormatDateTime(QStringLiteral("yyyymmdd-hhnnss"), now),
            QStringLiteral(".csv")};
}

QString ExportFileName(const QString &dataFolder, const QString &eventName, TDateTime now)
{
    return dataFolder + ExportName(eventName, now).WithNumber(1);
}

QString ExportMessage(const QString &fileName)
{
    return QStringLiteral("Current gate data has been exported to \r\n") + fileName
           + QStringLiteral("\r\n- a copy should go to the steward and your Reeve (all groups)\r\nand also your "
                            "Constable (Australian groups).");
}

TDateTime DayOfRecord(const QString &dateText, TDateTime now)
{
    TDateTime when = 0;
    // Stored day first, whatever the short date format is.
    if (!dateText.isEmpty() && TryStrToDateTime(dateText, when, QStringLiteral("dd/mm/yyyy")))
        return DateOf(when);
    return DateOf(now);
}

QString TotalText(double total)
{
    const double cents = std::round(total * 100.0) / 100.0;
    return FloatToPlainText(cents == 0 ? 0.0 : cents); // a refund that cancels a payment is 0, not -0
}

QString DayTotalsMessage(TDateTime day, double cash, double eftpos)
{
    return QStringLiteral("Net Daily Totals for ") + FormatDateTime(ShortDateFormat(), day)
           + QStringLiteral(":\r\nCash: $") + TotalText(cash) + QStringLiteral("\r\nEFTPOS: $") + TotalText(eftpos);
}

QString IgnoreChangesQuestion()
{
    return QStringLiteral("Ignore ALL changes made and exit Gate record editor? ");
}

QString DeleteRecordQuestion(const QString &gateId, const QString &name)
{
    return QStringLiteral("Delete record ") + gateId + (name.isEmpty() ? QString() : QStringLiteral(" (") + name + u')')
           + u'?';
}

} // namespace GateEditor
