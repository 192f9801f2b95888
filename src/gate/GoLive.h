#pragma once
// Go Live's steps without the window: clearing the sign-in records, replacing the booking
// records CSV by its scrambled copy, and the summary, whose lines say DONE only for work
// that succeeded and otherwise what went wrong and what to do.
#include <QString>
#include <QStringList>
#include <functional>

class TdmGate;

enum class GoLiveStep { Clear, Remove, Fetch };

struct GoLiveResult
{
    bool Done = true;
    QString Reason; // plain words: what was not done and what to do
    QString Detail; // the system's own words, when there are any

    static GoLiveResult notDone(const QString &reason, const QString &detail = {});
};

// "Clear Tollward sign-in records - DONE\r\n", or "... - NOT DONE: <reason>\r\n" with the
// detail on a line of its own.
QString GoLiveSummaryLine(GoLiveStep step, const GoLiveResult &result);
// The closing message: its heading, then the lines of the steps that ran.
QString GoLiveSummaryText(const QString &lines);

// Empties the gate records and saves them, then clears every booking's Gate ID and sets
// the bookings filter again from filterText and hideSignedIn. When the file cannot be
// written the records are read back from it, so the table, the bookings and the file still
// agree; a file that could not be read at start-up is left alone.
GoLiveResult ClearSignInRecords(TdmGate &gate, const QString &filterText, bool hideSignedIn);

// Writes the booking line list scrambled beside bookingFile (its extension ".DAT"), then
// deletes bookingFile and the review copies "PrunedBookings.csv" and
// "TransformedBookings.csv" of reviewFolder. beforeDeleting runs first when any of them is
// there (the window asks to close them). Without the scrambled copy nothing is deleted:
// the CSV would be the only copy of the bookings.
GoLiveResult RemoveBookingsCsv(const QStringList &bookingLines, const QString &bookingFile,
    const QString &reviewFolder, const std::function<void()> &beforeDeleting);

// The fetch's line: done when the Australian download brought records.
GoLiveResult FetchResult(int australianRecords, bool cancelled);
