#pragma once
// TdmGate: the gate module. Owns the bookings table (rebuilt by every booking
// import) and the gate records table with its file; resolves the booking columns
// that the settings file's rule sections name; reads and writes booking values by
// field name; filters both tables by a search text.
#include "gate/SharedGates.h"
#include "table/TClientDataSet.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

class BookingLines;
class Prompter;
class Shell;

// One entry of a column-referring settings section (key=value), with the number of
// its column in the booking header list once an import has resolved it.
struct ColumnEntry {
    QString Key;
    QString Value;
    int Column = -1;
};
using ColumnSection = std::vector<ColumnEntry>;

// The rule sections of the settings file, as the window holds them (name=value lines).
struct BookingRules {
    QStringList Transforms;
    QStringList RowSelections;
    QStringList CasualFieldNames;
    QStringList ReminderFields;
    QStringList ActionFields;
    QStringList BookingGridFields;
};

class TdmGate {
public:
    TdmGate(Prompter &prompter, Shell &shell);
    ~TdmGate();
    TdmGate(const TdmGate &) = delete;
    TdmGate &operator=(const TdmGate &) = delete;

    TClientDataSet cdsBookings;
    TClientDataSet cdsGate;

    // Gate prefix "A".."D" put in front of every new Gate ID.
    QString UniquePrefix = QStringLiteral("A");
    // Full path of the settings file, quoted by the field-access messages.
    QString SettingsFileName;
    // Where the review copies of the booking spreadsheet go; empty: the program folder.
    QString ReviewFolder;

    // ---- Gate records ----
    void LoadGateRecords(const QString &fileName);
    void SaveGateRecords(const QString &fileName);
    QString GateFileName() const { return m_gateFileName; }
    // False after a gate records file could not be read: the table stays closed and
    // the file is never written in this run, so the steward can set it aside.
    bool GateRecordsUsable() const { return !m_gateLoadFailed; }
    // Moves on whenever the gate records are loaded or written, so a copy of them taken
    // earlier can tell that it is out of date.
    quint64 GateRecordsGeneration() const { return m_generation; }
    // Errors with the message about the unreadable file unless the gate records are loaded and usable.
    void RequireUsableGateRecords() const { requireUsableGateRecords(); }
    // Returns the new record's Gate ID, as stored: when another program had added to the
    // file a record with the same Gate ID, the new record was given the next free one.
    QString AppendGateRecord(const QString &line);
    // The prefix and a number above every number the records hold under the prefix and
    // above the highest this file ever gave under it (so a deleted record's Gate ID is
    // never given again); may be longer than the field, which Append refuses.
    QString NextGateID();
    // The characters a gate record field keeps of a value (0: no such field); boxes where a
    // person types one take no more.
    static int GateFieldWidth(const QString &fieldName);
    // The gate record fields' names in their order ("Gate ID", "Date", "Booking ID", ...).
    static QStringList GateFieldNames();
    // The highest Gate ID number given per prefix, kept beside the gate records file
    // (GateIDMarkFileName) so a deletion and a restart never hand an ID out again.
    static QString GateIDMarkFileName(const QString &gateFile); // the file's name with ".ids"
    int GateIDMark(const QString &prefix) const { return m_idMarks.value(prefix); }
    // Go Live's clearing, once the emptied table was saved: Gate IDs start again from 001,
    // and now becomes the gate's Go Live stamp (kept in the mark file, published at once).
    // Errors when that save found the file changed by another program and took its records
    // back, so nothing was cleared.
    // Returns a note when the stamp could not be kept (the records are cleared all the same).
    QString FinishClearingGateRecords(TDateTime now);
    // When Go Live last cleared the records, "yyyy-mm-dd hh:nn:ss"; empty: never. Kept in the
    // mark file (a line "GoLive=..."), so it survives restarts.
    QString GoLiveStamp() const { return m_goLiveStamp; }

    // ---- The shared gates folder ----
    // Empty: off. Set: after every successful write of its own gate records file the gate
    // publishes those very bytes, with its heartbeat, into the folder (PublishGateRecords).
    // A failed publish never fails the write: it is kept as LastPublishError (empty after a
    // publish that worked), and the next write tries again.
    void SetSharedGatesFolder(const QString &folder) { m_sharedGatesFolder = folder; }
    QString SharedGatesFolder() const { return m_sharedGatesFolder; }
    QString LastPublishError() const { return m_lastPublishError; }
    // This gate as the folder names it: its prefix, this computer, its Go Live stamp.
    GateIdentity SharedGatesIdentity() const;
    // Publishes the gate records file as it is on disk (after the folder was set, at
    // start-up); the table itself may hold edits not yet saved. Nothing when no folder is
    // set or the records could not be read; false when it failed (LastPublishError says why).
    bool PublishSharedGates(TDateTime now);
    // The heartbeat alone (every minute); false when it failed (LastPublishError says why).
    bool WriteSharedGatesHeartbeat(TDateTime now);
    // Whether the last save of the gate records found their file changed by another
    // program (and so read it again before writing), and the records the file then held,
    // each as its values' texts in field order.
    bool LastSaveReadFileAgain() const { return m_readFileAgain; }
    const QList<QStringList> &FileRecordsReadAgain() const { return m_fileRecordsReadAgain; }
    bool FindGateRecord(const QString &gateId);
    void UpdateGateRecord(const QString &numberplate, const QString &notes);
    void ExportGateRecords(const QString &fileName);
    void DayTotals(TDateTime day, double &cash, double &eftpos);

    // ---- Booking import ----
    void ImportBookings(QStringList &lines, const QStringList &transforms, bool saveCopies, bool fromCsv,
                        const QStringList &rowSelections, const QStringList &casualFieldNames,
                        const QStringList &reminderFields, const QStringList &actionFields,
                        const QStringList &bookingGridFields);
    void ImportBookings(QStringList &lines, const BookingRules &rules, bool saveCopies, bool fromCsv);

    static int ColumnIndex(const QString &name, const QStringList &header);
    // second < 0: no second column.
    static void AppendCombinedColumn(QStringList &lines, int first, int second, int headerCount);
    // A row's items padded as a line padded with commas up to headerCount would read.
    static QStringList PadRowItems(QStringList items, int headerCount);
    static bool MatchesCriterion(QString &value, const QString &entryValue);
    static int ToggleSortIndex(TClientDataSet &table, const QString &fieldName);
    // Scans the gate records as rendered lines; the import uses an index (GateSignInIndex,
    // the same rule) instead.
    QString FindSignInForBooking(const QString &name, const QString &bookingId);

    // Resolved sections of the last successful import.
    const ColumnSection &BookingGridEntries() const { return m_bookingGrid; }
    const ColumnSection &ActionEntries() const { return m_actions; }
    const ColumnSection &ReminderEntries() const { return m_reminders; }
    const ColumnSection &CasualEntries() const { return m_casuals; }
    const ColumnSection &RowSelectionEntries() const { return m_rowSelections; }
    QStringList BookingHeader() const { return m_header; }

    // ---- Transform rules ----
    void ApplyTransforms(QStringList &header, QStringList &lines, bool saveCopies, const QStringList &transforms);
    static void CombineColumnsRule(QStringList &header, QStringList &lines, const QString &value);
    static void CombineRowsRule(QStringList &header, QStringList &lines, const QString &value);
    static void MatchReplaceRule(QStringList &header, QStringList &lines, const QString &value);

    // ---- Booking fields and filter ----
    QString GetBookingField(const QString &name, const QStringList &currentRow) const;
    void SetCasualField(const QString &name, const QString &value, int row, QStringList &lines,
                        QStringList &currentRow) const;
    static void SetBookingField(int column, int row, const QString &value, QStringList &lines, QStringList &currentRow);
    void PresetWalkUpRow(int row, QStringList &lines, QStringList &currentRow) const;
    void SetTableFilter(const QString &text, bool hideSignedIn, TClientDataSet &table);
    QString FilterText() const { return m_filterText; }
    bool FilterHidesSignedIn() const { return m_hideSignedIn; }
    // Puts back a filter state without filtering anew: the records editor's own filter
    // replaces the state the bookings table is filtered by, and gives it back when it closes.
    void SetFilterState(const QString &text, bool hideSignedIn);

    // Splits "name=value" (the part before the first "=" is the name).
    static void SplitEntry(const QString &line, QString &key, QString &value);

private:
    struct FilterFields {
        TField *searched[6] = {};
        TField *gateId = nullptr;
    };

    void defineGateTable();
    void defineBookingsTable();
    void refreshFilterFields();
    bool filterAccepts(const FilterFields &fields, bool gateTable);
    void requireUsableGateRecords() const;

    // What the gate records file was when this module last read or wrote it.
    struct FileIdentity {
        bool exists = false;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        size_t hash = 0;
    };
    static FileIdentity identityOf(const QString &fileName, const QByteArray &bytes);
    bool fileIsAsLastSeen() const;
    void rememberTableIds(); // the file's Gate IDs are the table's
    // The prefix and number of a Gate ID; false for another form.
    static bool splitGateId(QStringView id, QStringView &prefix, int &number);
    void noteGivenGateId(QStringView id);
    // What a write changes of the Gate IDs the file holds.
    enum class IdsChange { None, Appended, Any };
    // Writes the table to its own file, first reading in what another program changed.
    void writeOwnGateFile(QHash<QString, QString> &renamed, IdsChange change, const QString &appended = {});
    // The file's records plus this module's own appends it does not hold; own appends
    // whose Gate ID the file holds get new ones (old → new in renamed).
    void takeFileChanges(QHash<QString, QString> &renamed);
    // Its steps: the changed file read into file (a write error naming the file when it
    // cannot be); every record's values; the appends the file does not hold, counting the
    // file's records that differ from this module's (overruled); new Gate IDs for appends the
    // file gave first (their names by old ID returned); the table made the file's records
    // and the appends, or left as it was.
    void readChangedFile(TdmGate &file) const;
    static QList<QStringList> tableValues(TClientDataSet &table);
    QList<QStringList> ownAppends(const QHash<QString, QStringList> &fileById, int &overruled);
    QHash<QString, QString> renumberClashingAppends(QList<QStringList> &own,
                                                    const QHash<QString, QStringList> &fileById,
                                                    QHash<QString, QString> &renamed);
    void replaceRecords(const QList<QStringList> &fileRecords, const QList<QStringList> &own,
                        QHash<QString, QString> &renamed);
    void appendValues(const QStringList &values);
    void loadIdMarks();
    void raiseIdMarks();
    GateSignInIndex buildSignInIndex(std::u16string &characters); // per import; characters must outlive it
    void publishSharedGates(const QByteArray &fileBytes, TDateTime now);
    void writeReviewCopy(const QString &name, const QStringList &lines);
    ColumnSection resolveSection(const QStringList &entries, QStringList &header, BookingLines &lines);
    int resolveColumn(const QString &reference, QStringList &header, BookingLines &lines);
    // The import's own forms of the rules above: each line is read once for all of them.
    static qsizetype PaddedRowSize(qsizetype items, int headerCount); // PadRowItems(items).size()
    static void AppendCombinedColumn(BookingLines &lines, int first, int second, int headerCount);
    void ApplyTransforms(QStringList &header, BookingLines &lines, bool saveCopies, const QStringList &transforms);
    static void CombineColumnsRule(QStringList &header, BookingLines &lines, const QString &value);
    static void CombineRowsRule(QStringList &header, BookingLines &lines, const QString &value);
    static void MatchReplaceRule(QStringList &header, BookingLines &lines, const QString &value);

    Prompter &m_prompter;
    Shell &m_shell;

    QString m_gateFileName;
    bool m_gateLoadFailed = false;
    quint64 m_generation = 0;
    // Per prefix, the highest number the table held or this module gave since loading
    // (records since deleted, records a filter hides, and the record being posted count).
    QHash<QString, int> m_givenMarks;
    FileIdentity m_fileIdentity;
    QSet<QString> m_fileIds;       // the Gate IDs the file held when last read or written
    QHash<QString, int> m_idMarks; // per prefix, as the mark file holds them
    QString m_goLiveStamp;         // as the mark file holds it
    QString m_sharedGatesFolder;
    QString m_lastPublishError;
    bool m_readFileAgain = false;
    QList<QStringList> m_fileRecordsReadAgain;
    QString m_fileChangeNotice; // for the user, once the records are written

    QStringList m_header;
    ColumnSection m_bookingGrid, m_actions, m_reminders, m_casuals, m_rowSelections;

    QString m_filterText;
    QStringList m_filterWords; // of m_filterText, for the bookings
    bool m_hideSignedIn = false;
    FilterFields m_bookingFilter, m_gateFilter;
    QString m_scratch;
};
