#pragma once
// What the records editor changed and the log that keeps it: the change list between the
// gate records as the editor found them and as they are saved, one CSV line per change,
// and the edit log "TollwardEdits.csv" beside the gate records file, which is only ever
// appended to, so the treasurer can see every correction made after the gate closed.
#include "table/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

class TClientDataSet;
class TdmGate;

// The gate records at one moment: each record's values as text, in field order.
struct GateRecordsSnapshot {
    QStringList Labels;         // the fields' display labels, in field order
    QList<QStringList> Records; // every record, those a filter hides too, in the table's order
};

// Every record of the table, whatever its filter shows; the current record stays.
GateRecordsSnapshot SnapshotGateRecords(TClientDataSet &table);

struct GateEdit {
    enum class Kind { Changed, Deleted, Inserted };
    Kind kind = Kind::Changed;
    QString GateID;
    QString Field;    // the field's display label; for a whole record "Record deleted" or "Record inserted"
    QString OldValue; // a deleted record: all its values as one CSV line (GateRecordText)
    QString NewValue; // an inserted record: all its values as one CSV line

    bool operator==(const GateEdit &other) const = default;
};

// The changes that turn before into after. A record is known by its Gate ID, the first
// value, which the editor never changes: a Gate ID in both is the same record, and each
// value that differs is one change, in field order; a record only before was deleted, one
// only after inserted. Records that share a Gate ID (files from before identifiers were
// kept unique) are paired first with a record of equal values, then in their order. The
// list follows the records of before, then the inserted records in their order.
QList<GateEdit> GateEditList(const GateRecordsSnapshot &before, const GateRecordsSnapshot &after);

// A whole record as one text: its values in double quotes, quotes inside doubled,
// separated by commas, as the gate record line reads them back.
QString GateRecordText(const QStringList &values);

// The header and the line of one change: date and time of the save, gate person, Gate ID,
// field, old value, new value, each in double quotes with the quotes inside doubled.
QStringList GateEditLogFields(); // "Date", "Gate Person", "Gate ID", "Field", "Old Value", "New Value"
QString GateEditLogHeader();
QString GateEditLogLine(const GateEdit &edit, TDateTime savedAt, const QString &gatePerson);

// "TollwardEdits.csv" in the folder of the gate records file.
QString GateEditLogFileName(const QString &gateRecordsFile);

// Appends the changes to the log, the header first when the log is new. The log is never
// rewritten: its bytes are kept as they are and the new lines follow, written whole
// through a temporary file moved over the old one and flushed to disk, as the gate
// records file is. Errors (nothing written) when the log exists but cannot be read.
void AppendGateEditLog(const QString &fileName, const QList<GateEdit> &edits, TDateTime savedAt,
                       const QString &gatePerson);

// The log's records, header included, each a list of values; errors when the file cannot
// be read or a line is not a CSV record of six values (naming the line).
QList<QStringList> ReadGateEditLog(const QString &fileName);

// The editor's work between opening and leaving: the gate records as they were when the
// editor opened (or last wrote them), and the one way its changes reach the file.
class GateEditSession {
public:
    explicit GateEditSession(TdmGate &gate); // takes the snapshot now

    // The changes since the snapshot.
    QList<GateEdit> PendingEdits() const;

    // Writes the gate records to their file and appends the changes since the snapshot to
    // the edit log; the saved records become the new snapshot. Errors, with nothing
    // logged, when the gate records cannot be written. Returns a warning for the user when
    // the records were saved but the log could not be written, empty otherwise.
    QString Commit(const QString &gatePerson, TDateTime savedAt);

    QString LogFileName() const;

private:
    TdmGate &m_gate;
    GateRecordsSnapshot m_before;
};
