// TdmGate: reading and writing a booking's values by field name in the booking
// line list, and presetting a walk-up row.
#include "dmTollward.h"

#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"

namespace {

const ColumnEntry *findEntry(const ColumnSection &section, const QString &name)
{
    for (const ColumnEntry &entry : section)
        if (SameTextNoCase(entry.Key, name))
            return &entry;
    return nullptr;
}

} // namespace

QString TdmGate::GetBookingField(const QString &name, const QStringList &currentRow) const
{
    const ColumnEntry *entry = findEntry(m_bookingGrid, name);
    if (!entry)
        entry = findEntry(m_casuals, name);
    if (!entry)
        entry = findEntry(m_actions, name);
    if (!entry)
        entry = findEntry(m_reminders, name);
    if (!entry)
        throw TollwardError(
            QStringLiteral("GetBookingField: field \"") + name
            + QStringLiteral("\" not found in booking records\r\n- are the field definition sections in ")
            + SettingsFileName + QStringLiteral(" correct?"));
    // A short booking line does not reach every column: its missing values are empty.
    if (entry->Column < 0 || entry->Column >= currentRow.size())
        return QString();
    return QuotesToApostrophes(StripQuotePairs(currentRow[entry->Column]));
}

void TdmGate::SetCasualField(const QString &name, const QString &value, int row, QStringList &lines,
                             QStringList &currentRow) const
{
    const ColumnEntry *entry = findEntry(m_casuals, name);
    if (!entry)
        throw TollwardError(
            QStringLiteral("SetCasualField: field \"") + name
            + QStringLiteral("\" not found in booking records\r\n- are the CasualFieldName settings in ")
            + SettingsFileName + QStringLiteral(" correct?"));
    SetBookingField(entry->Column, row, value, lines, currentRow);
}

void TdmGate::SetBookingField(int column, int row, const QString &value, QStringList &lines, QStringList &currentRow)
{
    if (row >= lines.size() || row < 0)
        throw TollwardError(QStringLiteral("SetBookingField: %1 is more than the number of booking records!").arg(row));
    QStringList items = SplitCommaText(lines[row]);
    if (column < 0 || column >= items.size())
        throw TollwardError(QStringLiteral("SetBookingField: booking record %1 has no column %2 (it has %3).")
                                .arg(row)
                                .arg(column + 1)
                                .arg(items.size()));
    items[column] = value;
    lines[row] = JoinCommaText(items);
    currentRow = std::move(items);
}

void TdmGate::PresetWalkUpRow(int row, QStringList &lines, QStringList &currentRow) const
{
    for (const ColumnSection *section : {&m_reminders, &m_actions}) {
        for (const ColumnEntry &entry : *section) {
            QString reference, criterion, rest;
            if (!SplitAtText(entry.Value, QStringLiteral(","), reference, rest))
                continue;
            SplitAtText(rest, QStringLiteral(","), criterion, reference);
            criterion = TrimSpaces(criterion);
            if (criterion.startsWith(u'!') && criterion.size() > 1)
                SetBookingField(entry.Column, row, criterion.mid(1), lines, currentRow);
        }
    }
}
