#pragma once
// Go Live's steps without the window: clearing the sign-in records, replacing the booking
// records CSV by its scrambled copy, and the summary, whose lines say DONE only for work
// that succeeded and otherwise what went wrong and what to do.
#include "table/DateTime.h"

#include <QString>
#include <QStringList>
#include <functional>

class TdmGate;

enum class GoLiveStep { Clear, Remove, Fetch };

struct GoLiveResult {
    bool Done = true;
    QString Reason; // plain words: what was not done and what to do
    QString Detail; // the system's own words, when there are any
    QString Note;   // done, but something beside it was not: shown under the DONE line

    static GoLiveResult notDone(const QString &reason, const QString &detail = {});
};

// "Clear Tollward sign-in records - DONE\r\n" (a note on a line of its own), or "... - NOT DONE:
// <reason>\r\n" with the detail on a line of its own.
QString GoLiveSummaryLine(GoLiveStep step, const GoLiveResult &result);
// The closing message: its heading, then the lines of the steps that ran.
QString GoLiveSummaryText(const QString &lines);

// Empties the gate records and saves them, then clears every booking's Gate ID and sets
// the bookings filter again from filterText and hideSignedIn. When the file cannot be
// written the records are read back from it, so the table, the bookings and the file still
// agree; a file that could not be read at start-up is left alone.
GoLiveResult ClearSignInRecords(TdmGate &gate, const QString &filterText, bool hideSignedIn);
// The same, now being the time of the clearing, which becomes the gate's Go Live stamp.
GoLiveResult ClearSignInRecords(TdmGate &gate, const QString &filterText, bool hideSignedIn, TDateTime now);

// Writes the booking line list scrambled beside bookingFile (its extension ".DAT"), then
// deletes bookingFile and the review copies "PrunedBookings.csv" and
// "TransformedBookings.csv" of reviewFolder. beforeDeleting runs first when any of them is
// there (the window asks to close them). Without the scrambled copy nothing is deleted:
// the CSV would be the only copy of the bookings.
GoLiveResult RemoveBookingsCsv(const QStringList &bookingLines, const QString &bookingFile, const QString &reviewFolder,
                               const std::function<void()> &beforeDeleting);

// What clearing needs beside the records: the event's name as it stands in a file name,
// the time of the backup and of the edit log's line, and who ran Go Live.
struct GoLiveClearing {
    QString EventPart;
    TDateTime Now = 0;
    QString GatePerson;
};

// Go Live's clearing as a whole. A backup of the gate records file is made and read back
// first; unless it holds the very records of the table, nothing is cleared. Then the edit
// log is moved beside the backup (its entries were about records that are now gone), the
// records are cleared (ClearSignInRecords), and a new log begins with one line that tells
// how many records were cleared and which backup holds them. Whatever fails before the
// records are cleared leaves records, bookings and log as they were.
GoLiveResult ClearSignInRecordsWithBackup(TdmGate &gate, const QString &filterText, bool hideSignedIn,
                                          const GoLiveClearing &clearing);

// The booking lines as they may be written to a file: a walk-up's line, which is there
// only while the walk-up is being signed in (walkUpLine, -1 for none), left out.
QStringList BookingLinesToKeep(const QStringList &bookingLines, int walkUpLine);

// The fetch's line: done when the Australian download brought records.
GoLiveResult FetchResult(int australianRecords, bool cancelled);
