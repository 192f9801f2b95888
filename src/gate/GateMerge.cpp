// Combining the gate records files of several gate computers.
#include "GateMerge.h"

#include "dmTollward.h"
#include "platform/NullServices.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"

#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Record {
    QStringList values; // every field, in the table's order
    int file = 0;
    TDateTime when = std::numeric_limits<double>::infinity(); // undated records last
};

struct GateColumns {
    int gateId = -1, date = -1, bookingId = -1, name = -1;
};

GateRecordRef refOf(const Record &record, const GateColumns &columns, const QStringList &fileNames)
{
    return {record.values[columns.gateId], record.values[columns.date], record.values[columns.name],
            fileNames[record.file]};
}

// The letters before a Gate ID's number name the gate computer that gave it.
QStringView computerOf(const QString &gateId)
{
    qsizetype digits = 0;
    while (digits < gateId.size() && !gateId[digits].isDigit())
        ++digits;
    return QStringView(gateId).left(digits);
}

void readFile(const QString &fileName, int file, std::vector<Record> &records, QStringList &fieldNames)
{
    if (!QFileInfo(fileName).isFile())
        throw TollwardError(QStringLiteral("The file \"%1\" does not exist.").arg(fileName));
    // The loading messages speak of this computer's own file; the merge says it its way.
    QuietPrompter quiet;
    NoShell shell;
    TdmGate gate(quiet, shell);
    gate.LoadGateRecords(fileName);
    if (!gate.GateRecordsUsable() || !gate.cdsGate.Active())
        throw TollwardError(
            QStringLiteral("The gate records could not be read from \"%1\". Nothing was combined.").arg(fileName));
    TClientDataSet &table = gate.cdsGate;
    if (fieldNames.isEmpty())
        for (const TField *field : table.Fields())
            fieldNames << field->FieldName();
    const int fieldCount = table.FieldCount();
    const int count = table.RecordCount();
    for (int row = 0; row < count; ++row) {
        Record record;
        record.file = file;
        record.values.reserve(fieldCount);
        for (int k = 0; k < fieldCount; ++k)
            record.values << table.CellText(row, k, false);
        records.push_back(std::move(record));
    }
}

QString quoted(const QString &file)
{
    return u'"' + file + u'"';
}

QString where(const GateRecordRef &record)
{
    const QString who = QStringLiteral("(%1, %2)").arg(record.name, quoted(record.file));
    return record.date.isEmpty() ? who : QStringLiteral("at ") + record.date + u' ' + who;
}

QString describe(const GateRecordRef &record)
{
    return record.gateId + u' ' + where(record);
}

QString counted(qsizetype count, const char *one, const char *many)
{
    return QString::number(count) + u' ' + QLatin1StringView(count == 1 ? one : many);
}

// Reads every file, in the order given; each file's count goes into the report.
std::vector<Record> readFiles(const QStringList &fileNames, QStringList &fieldNames, GateMergeReport &report)
{
    std::vector<Record> read;
    for (int file = 0; file < fileNames.size(); ++file) {
        const size_t before = read.size();
        readFile(fileNames[file], file, read, fieldNames);
        report.files.push_back({fileNames[file], int(read.size() - before), {}});
    }
    return read;
}

GateColumns columnsOf(const QStringList &fieldNames)
{
    GateColumns columns;
    columns.gateId = int(fieldNames.indexOf(QStringLiteral("Gate ID")));
    columns.date = int(fieldNames.indexOf(QStringLiteral("Date")));
    columns.bookingId = int(fieldNames.indexOf(QStringLiteral("Booking ID")));
    columns.name = int(fieldNames.indexOf(QStringLiteral("Mundane Name")));
    return columns;
}

// The record's file counts it as a copy of one that an earlier file holds.
void noteCopy(GateMergeReport &report, const Record &record, const Record &copyOf, const GateColumns &columns,
              const QStringList &fileNames)
{
    auto &copies = report.files[size_t(record.file)].copies;
    const QString &from = fileNames[copyOf.file];
    auto at = std::find_if(copies.begin(), copies.end(), [&](const auto &c) { return c.first == from; });
    if (at == copies.end())
        at = copies.insert(copies.end(), {from, QStringList()});
    at->second << record.values[columns.gateId];
}

// The records kept, each with its date read: a record that another file holds value for
// value is kept once; records of one file that share a Gate ID are all kept (that is how
// the computer recorded them); differing records of two files are both kept, as a clash.
std::vector<Record> keepDistinct(std::vector<Record> &read, const GateColumns &columns, const QStringList &fileNames,
                                 GateMergeReport &report)
{
    std::vector<Record> kept;
    kept.reserve(read.size());
    QHash<QString, std::vector<size_t>> byGateId;
    for (Record &record : read) {
        std::vector<size_t> &sameId = byGateId[record.values[columns.gateId]];
        const Record *copyOf = nullptr;
        const Record *clashWith = nullptr;
        for (const size_t k : sameId) {
            const Record &other = kept[k];
            if (other.file == record.file)
                continue;
            if (other.values == record.values) {
                copyOf = &other;
                break;
            }
            if (!clashWith)
                clashWith = &other;
        }
        if (copyOf) {
            noteCopy(report, record, *copyOf, columns, fileNames);
            continue;
        }
        if (clashWith)
            report.clashes.push_back({refOf(*clashWith, columns, fileNames), refOf(record, columns, fileNames)});
        TDateTime when = 0;
        if (TryStrToDateTime(record.values[columns.date], when, QStringLiteral("dd/mm/yyyy")))
            record.when = when;
        sameId.push_back(kept.size());
        kept.push_back(std::move(record));
    }
    return kept;
}

// Reports the undated records, and the bookings signed in at more than one gate computer
// (walk-ups aside), each with its records in the kept order.
void reportUndatedAndShared(const std::vector<Record> &kept, const GateColumns &columns, const QStringList &fileNames,
                            GateMergeReport &report)
{
    std::vector<std::vector<size_t>> byBooking;
    QStringList bookingOrder;
    QHash<QString, size_t> bookingAt;
    for (size_t k = 0; k < kept.size(); ++k) {
        const Record &record = kept[k];
        if (std::isinf(record.when))
            report.undated.push_back(refOf(record, columns, fileNames));
        const QString &booking = record.values[columns.bookingId];
        if (booking.isEmpty() || booking.startsWith(QLatin1String("Casual")))
            continue;
        auto at = bookingAt.constFind(booking);
        if (at == bookingAt.cend()) {
            at = bookingAt.insert(booking, byBooking.size());
            byBooking.emplace_back();
            bookingOrder << booking;
        }
        byBooking[*at].push_back(k);
    }
    for (size_t b = 0; b < byBooking.size(); ++b) {
        const std::vector<size_t> &records = byBooking[b];
        QSet<QStringView> computers;
        for (const size_t k : records)
            computers.insert(computerOf(kept[k].values[columns.gateId]));
        if (computers.size() < 2)
            continue;
        GateMergeReport::SharedBooking shared{bookingOrder[qsizetype(b)], {}};
        for (const size_t k : records)
            shared.records.push_back(refOf(kept[k], columns, fileNames));
        report.sharedBookings.push_back(std::move(shared));
    }
}

// merged's gate records become the kept records, tied to no file.
void fillMerged(TdmGate &merged, const QStringList &fieldNames, const std::vector<Record> &kept)
{
    merged.LoadGateRecords(QString()); // no file: an empty table that saves nowhere
    TClientDataSet &table = merged.cdsGate;
    ControlsDisabler still(table);
    std::vector<TField *> fields;
    for (const QString &name : fieldNames)
        fields.push_back(table.FindField(name));
    for (const Record &record : kept) {
        table.Append();
        auto cancelOnFailure = qScopeGuard([&table] { table.Cancel(); });
        for (size_t k = 0; k < fields.size(); ++k)
            if (fields[k])
                fields[k]->SetAsString(record.values[qsizetype(k)]);
        table.Post();
        cancelOnFailure.dismiss();
    }
    table.First();
}

} // namespace

GateMergeReport MergeGateRecordFiles(const QStringList &fileNames, TdmGate &merged)
{
    GateMergeReport report;
    QStringList fieldNames;
    std::vector<Record> read = readFiles(fileNames, fieldNames, report);
    const GateColumns columns = columnsOf(fieldNames);
    std::vector<Record> kept = keepDistinct(read, columns, fileNames, report);
    // Ties keep the order of the files given, then each file's stored order.
    std::stable_sort(kept.begin(), kept.end(), [](const Record &a, const Record &b) { return a.when < b.when; });
    reportUndatedAndShared(kept, columns, fileNames, report);
    report.recordCount = int(kept.size());
    // Only now, with every file read, does merged change.
    fillMerged(merged, fieldNames, kept);
    return report;
}

void SaveMergedGateRecords(const GateMergeReport &report, TdmGate &merged, const QString &fileName)
{
    if (!report.CanBeWritten())
        throw TollwardError(report.ClashMessage());
    merged.SaveGateRecords(fileName);
}

QString GateMergeReport::ClashMessage() const
{
    return ClashLines().join(QStringLiteral("\r\n"))
           + QStringLiteral("\r\nThe gate records were not combined and nothing was written: two "
                            "gate computers seem to have used the same Unique Sign-in ID prefix.");
}

QStringList GateMergeReport::Lines() const
{
    QStringList lines;
    for (const FileCount &file : files) {
        lines << quoted(file.file) + QStringLiteral(": ") + counted(file.records, "gate record", "gate records");
        for (const auto &[from, ids] : file.copies) {
            if (ids.size() == file.records)
                lines << QStringLiteral("  all of them also in %1: each counts once").arg(quoted(from));
            else
                lines << QStringLiteral("  %1 of them also in %2, each counting once: %3")
                             .arg(ids.size())
                             .arg(quoted(from), ids.join(QStringLiteral(", ")));
        }
    }
    lines << QStringLiteral("Combined: ") + counted(recordCount, "gate record", "gate records");
    for (const GateRecordRef &record : undated)
        lines << QStringLiteral("No readable date, put last: %1").arg(describe(record));
    if (sharedBookings.empty()) {
        lines << QStringLiteral("No booking was signed in at more than one computer.");
        return lines;
    }
    lines << QStringLiteral("Signed in at more than one computer: ")
                 + counted(qsizetype(sharedBookings.size()), "booking", "bookings");
    for (const SharedBooking &booking : sharedBookings) {
        QStringList records;
        for (const GateRecordRef &record : booking.records)
            records << describe(record);
        lines << QStringLiteral("  Booking %1: %2").arg(booking.bookingId, records.join(QStringLiteral("; ")));
    }
    return lines;
}

QStringList GateMergeReport::ClashLines() const
{
    QStringList lines;
    for (const Clash &clash : clashes)
        lines << QStringLiteral("Gate ID %1 is held by two different records, %2 and %3")
                     .arg(clash.first.gateId, where(clash.first), where(clash.second));
    return lines;
}
