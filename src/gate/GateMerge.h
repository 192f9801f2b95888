#pragma once
// The gate records of several gate computers at one event, combined into one picture:
// each computer keeps its own gate records file, its Gate IDs kept apart by its prefix.
#include <QString>
#include <QStringList>
#include <vector>

class TdmGate;

// A gate record as the merge names it: where it came from and who it was.
struct GateRecordRef {
    QString gateId;
    QString date;
    QString name; // "Mundane Name"
    QString file; // the input it was read from, as given
};

struct GateMergeReport {
    struct FileCount {
        QString file;
        int records = 0; // read from the file
        // Records also found, value for value, in an earlier file: they count once.
        // Per earlier file, the Gate IDs.
        std::vector<std::pair<QString, QStringList>> copies;
    };
    // Two different records with one Gate ID in two files: the result must not be written.
    struct Clash {
        GateRecordRef first;
        GateRecordRef second;
    };
    // A booking signed in at more than one gate computer, its records in Date order.
    struct SharedBooking {
        QString bookingId;
        std::vector<GateRecordRef> records;
    };

    std::vector<FileCount> files;
    int recordCount = 0; // in the combined table
    std::vector<Clash> clashes;
    std::vector<SharedBooking> sharedBookings;
    std::vector<GateRecordRef> undated; // Date not readable: put after the dated records

    bool CanBeWritten() const { return clashes.empty(); }
    // The report in words: records per file and combined, copies, undated records, the
    // bookings signed in at more than one computer.
    QStringList Lines() const;
    // One line per clash.
    QStringList ClashLines() const;
    // The clashes and what they mean, for the error that refuses the combination.
    QString ClashMessage() const;
};

// Reads the gate records files and gives merged's gate records table the combined
// records, in Date order, each with its Gate ID. A record that another file holds value
// for value (the same file given twice, a copied file) is kept once; differing records
// that share a Gate ID are both kept and reported as a clash. A gate computer is told by
// its Gate ID prefix; walk-ups (Booking ID "Casual...") are not counted as shared
// bookings, their numbers being drawn at random on each computer. merged's table is tied
// to no file afterwards, so nothing saves it unasked. Errors: a file missing or unreadable
// (merged is then left as it was).
GateMergeReport MergeGateRecordFiles(const QStringList &fileNames, TdmGate &merged);

// Writes the combined records to fileName as a gate records file, written whole as every
// gate records file is; a report with clashes is an error and nothing is written.
void SaveMergedGateRecords(const GateMergeReport &report, TdmGate &merged, const QString &fileName);
