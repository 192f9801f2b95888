#include "GateMerge.h"

#include "GateEdits.h"
#include "dmTollward.h"
#include "platform/NullServices.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

struct Source
{
    QString file;
    QList<QStringList> records;
};

// The gate fields the merge reads, by their place in the gate records table.
struct Places
{
    int gateId = 0;
    int date = 1;
    int bookingId = 2;
    int name = 3;
};

Source readSource(const QString &fileName, Places &places)
{
    QuietPrompter prompter;
    NoShell shell;
    TdmGate gate(prompter, shell);
    gate.LoadGateRecords(fileName);
    if (prompter.errors > 0 || !gate.GateRecordsUsable() || !gate.cdsGate.Active())
        throw TollwardError(QStringLiteral("The gate records could not be read from:\r\n") + fileName
            + QStringLiteral("\r\n\r\nNothing was combined."));
    places.gateId = gate.cdsGate.FieldByName(QStringLiteral("Gate ID")).Index();
    places.date = gate.cdsGate.FieldByName(QStringLiteral("Date")).Index();
    places.bookingId = gate.cdsGate.FieldByName(QStringLiteral("Booking ID")).Index();
    places.name = gate.cdsGate.FieldByName(QStringLiteral("Mundane Name")).Index();
    return { fileName, SnapshotGateRecords(gate.cdsGate).Records };
}

QString valueAt(const QStringList &record, int place)
{
    return place < record.size() ? record[place] : QString();
}

void requireNoClashes(const QList<Source> &sources, const Places &places)
{
    QHash<QString, int> owner; // Gate ID -> the source that holds it
    QSet<QString> reported;
    QStringList clashes;
    for (int s = 0; s < int(sources.size()); ++s) {
        for (const QStringList &record : sources[s].records) {
            const QString id = valueAt(record, places.gateId);
            const auto it = owner.constFind(id);
            if (it == owner.constEnd()) {
                owner.insert(id, s);
            } else if (*it != s && !reported.contains(id)) {
                reported.insert(id);
                clashes
                    << QStringLiteral("%1 is in %2 and in %3").arg(id, sources[*it].file, sources[s].file);
            }
        }
    }
    if (clashes.isEmpty())
        return;
    constexpr int shown = 10;
    QString list = clashes.mid(0, shown).join(QStringLiteral("\r\n"));
    if (clashes.size() > shown)
        list += QStringLiteral("\r\n... and %1 more").arg(clashes.size() - shown);
    throw TollwardError(QStringLiteral("These Gate IDs are in more than one of the gate records files:\r\n")
        + list
        + QStringLiteral("\r\n\r\nEach gate computer needs its own \"Unique Sign-in ID prefix\" (Setup "
                         "page). Nothing was combined."));
}

} // namespace

GateMergeResult MergeGateRecordFiles(const QStringList &fileNames)
{
    QList<Source> sources;
    QSet<QString> seen;
    Places places;
    for (const QString &name : fileNames) {
        const QFileInfo info(name);
        if (!info.isFile())
            throw TollwardError(QStringLiteral("The gate records file \"%1\" does not exist.").arg(name));
        if (seen.contains(info.canonicalFilePath()))
            continue;
        seen.insert(info.canonicalFilePath());
        sources.append(readSource(name, places));
    }
    requireNoClashes(sources, places);

    struct Item
    {
        TDateTime when = 0;
        bool dated = false;
        int source = 0;
        const QStringList *record = nullptr;
    };
    std::vector<Item> items;
    for (int s = 0; s < int(sources.size()); ++s) {
        for (const QStringList &record : sources[s].records) {
            Item item;
            item.source = s;
            item.record = &record;
            // Stored day first, whatever the short date format is.
            item.dated
                = TryStrToDateTime(valueAt(record, places.date), item.when, QStringLiteral("dd/mm/yyyy"));
            items.push_back(item);
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        if (a.dated != b.dated)
            return a.dated;
        return a.dated && a.when < b.when;
    });

    GateMergeResult result;
    result.FileCount = int(sources.size());
    result.Records.reserve(qsizetype(items.size()));
    QStringList bookings; // in the order of their first sign-in
    QHash<QString, QList<const Item *>> byBooking;
    for (const Item &item : items) {
        result.Records.append(*item.record);
        const QString booking = TrimSpaces(valueAt(*item.record, places.bookingId));
        if (booking.isEmpty() || booking.startsWith(QLatin1String("Casual")))
            continue;
        auto &list = byBooking[booking];
        if (list.isEmpty())
            bookings.append(booking);
        list.append(&item);
    }
    for (const QString &booking : std::as_const(bookings)) {
        const QList<const Item *> &list = byBooking[booking];
        const bool twoComputers = std::any_of(
            list.begin(), list.end(), [&](const Item *item) { return item->source != list.front()->source; });
        if (!twoComputers)
            continue;
        QStringList signIns;
        for (const Item *item : list)
            signIns << valueAt(*item->record, places.gateId) + u' ' + valueAt(*item->record, places.name)
                    + u' ' + valueAt(*item->record, places.date);
        result.Report << QStringLiteral("Booking ") + booking + QStringLiteral(": ")
                + signIns.join(QStringLiteral(", "));
    }
    return result;
}

QString MergeReportText(const GateMergeResult &merged)
{
    QString text = QStringLiteral("Combined %1 gate records of %2 files.\r\n\r\n")
                       .arg(merged.Records.size())
                       .arg(merged.FileCount);
    if (merged.Report.isEmpty()) {
        text += QStringLiteral("No booking was signed in at more than one computer.");
    } else {
        constexpr int shown = 20;
        text += QStringLiteral("Signed in at more than one computer:\r\n")
            + merged.Report.mid(0, shown).join(QStringLiteral("\r\n"));
        if (merged.Report.size() > shown)
            text += QStringLiteral("\r\n... and %1 more").arg(merged.Report.size() - shown);
    }
    return text
        + QStringLiteral("\r\n\r\nThe combined records are shown read only; Export writes them to a CSV "
                         "file.");
}

void LoadMergedGateRecords(TdmGate &gate, const QList<QStringList> &records)
{
    gate.LoadGateRecords(QString()); // no file: nothing is ever written for them
    TClientDataSet &table = gate.cdsGate;
    TControlsDisabler still(table);
    const int fieldCount = table.FieldCount();
    for (const QStringList &record : records) {
        table.Append();
        try {
            for (int k = 0; k < fieldCount && k < int(record.size()); ++k)
                table.Fields()[size_t(k)]->SetAsString(record[k]);
            table.Post();
        } catch (...) {
            table.Cancel();
            throw;
        }
    }
    table.First();
}
