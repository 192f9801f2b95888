#pragma once
// The gate records of several gate computers at one event, combined: each computer has
// its own prefix and its own gate records file, and afterwards the steward needs one
// picture of all sign-ins, and to know who was signed in twice when a queue was split.
#include <QList>
#include <QString>
#include <QStringList>

class TdmGate;

struct GateMergeResult
{
    // Every record of every file, once, in the order of their "Date" (read as a date and
    // time, day first; records whose date cannot be read last); records of the same
    // moment in the order of the files and of their records. Values in field order.
    QList<QStringList> Records;
    // One line per booking signed in at more than one computer (the same "Booking ID" in
    // records of more than one file; walk-ups, whose identifiers begin with "Casual", and
    // records without a booking aside), in the order of their first sign-in.
    QStringList Report;
    int FileCount = 0;
};

// Combines the gate records files named. A file named twice counts once. Errors, naming
// the file, when one cannot be read; and, naming every clash, when two files hold records
// with the same Gate ID (two computers that used the same prefix).
GateMergeResult MergeGateRecordFiles(const QStringList &fileNames);

// What the steward is told before the combined records are shown: how many records of how
// many files, and the bookings signed in at more than one computer (the first 20 of them).
QString MergeReportText(const GateMergeResult &merged);

// The combined records as the gate module's table, for the records editor to show them
// read-only; the module has no file, so nothing can be saved over a computer's records.
void LoadMergedGateRecords(TdmGate &gate, const QList<QStringList> &records);
