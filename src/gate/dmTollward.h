#pragma once
// TdmGate: the gate module. Owns the bookings table (rebuilt by every booking
// import) and the gate records table with its file; resolves the booking columns
// that the settings file's rule sections name; reads and writes booking values by
// field name; filters both tables by a search text.
#include "table/TClientDataSet.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

class BookingLines;
class Prompter;
class Shell;

// One entry of a column-referring settings section (key=value), with the number of
// its column in the booking header list once an import has resolved it.
struct TColumnEntry {
    QString Key;
    QString Value;
    int Column = -1;
};
using TColumnSection = std::vector<TColumnEntry>;

// The rule sections of the settings file, as the window holds them (name=value lines).
struct TBookingRules {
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
    // Errors with the message about the unreadable file unless the gate records are loaded and usable.
    void RequireUsableGateRecords() const { requireUsableGateRecords(); }
    QString AppendGateRecord(const QString &line); // returns the new record's Gate ID
    QString NextGateID();
    bool FindGateRecord(const QString &gateId);
    void UpdateGateRecord(const QString &numberplate, const QString &notes);
    void ExportGateRecords(const QString &fileName);
    void DayTotals(TDateTime day, double &cash, double &eftpos);

    // ---- Booking import ----
    void ImportBookings(QStringList &lines, const QStringList &transforms, bool saveCopies, bool fromCsv,
                        const QStringList &rowSelections, const QStringList &casualFieldNames,
                        const QStringList &reminderFields, const QStringList &actionFields,
                        const QStringList &bookingGridFields);
    void ImportBookings(QStringList &lines, const TBookingRules &rules, bool saveCopies, bool fromCsv);

    static int ColumnIndex(const QString &name, const QStringList &header);
    // second < 0: no second column.
    static void AppendCombinedColumn(QStringList &lines, int first, int second, int headerCount);
    // A row's items padded as a line padded with commas up to headerCount would read.
    static QStringList PadRowItems(QStringList items, int headerCount);
    static bool MatchesCriterion(QString &value, const QString &entryValue);
    static int ToggleSortIndex(TClientDataSet &table, const QString &fieldName);
    // Scans the gate records as rendered lines; the import uses an index instead.
    QString FindSignInForBooking(const QString &name, const QString &bookingId);

    // Resolved sections of the last successful import.
    const TColumnSection &BookingGridEntries() const { return m_bookingGrid; }
    const TColumnSection &ActionEntries() const { return m_actions; }
    const TColumnSection &ReminderEntries() const { return m_reminders; }
    const TColumnSection &CasualEntries() const { return m_casuals; }
    const TColumnSection &RowSelectionEntries() const { return m_rowSelections; }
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
    static void SetBookingField(int column, int row, const QString &value, QStringList &lines,
                                QStringList &currentRow);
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
    // Gate records as rendered lines plus whole-field values, built once per import.
    struct SignInIndex {
        QStringList renderings;
        QStringList firstFields;
        // The values of the fields after the first of the records without quotes, as
        // key(value, record), in order: the records that may hold a value.
        std::vector<quint64> byHash;
        static quint64 key(QStringView value, int row); // the value's hash, then the record
        std::vector<int> withQuotes; // records holding a double quote in a value
        QString find(const QString &name, const QString &bookingId) const;
    };

    void defineGateTable();
    void defineBookingsTable();
    void refreshFilterFields();
    bool filterAccepts(const FilterFields &fields, bool gateTable);
    void requireUsableGateRecords() const;
    SignInIndex buildSignInIndex();
    void writeReviewCopy(const QString &name, const QStringList &lines);
    TColumnSection resolveSection(const QStringList &entries, QStringList &header, BookingLines &lines);
    int resolveColumn(const QString &reference, QStringList &header, BookingLines &lines);
    // The import's own forms of the rules above: each line is read once for all of them.
    static qsizetype PaddedRowSize(qsizetype items, int headerCount); // PadRowItems(items).size()
    static void AppendCombinedColumn(BookingLines &lines, int first, int second, int headerCount);
    void ApplyTransforms(QStringList &header, BookingLines &lines, bool saveCopies,
                         const QStringList &transforms);
    static void CombineColumnsRule(QStringList &header, BookingLines &lines, const QString &value);
    static void CombineRowsRule(QStringList &header, BookingLines &lines, const QString &value);
    static void MatchReplaceRule(QStringList &header, BookingLines &lines, const QString &value);

    Prompter &m_prompter;
    Shell &m_shell;

    QString m_gateFileName;
    bool m_gateLoadFailed = false;
    QSet<QString> m_knownIds; // Gate IDs seen at the last full look, for posts while a record is pending

    QStringList m_header;
    TColumnSection m_bookingGrid, m_actions, m_reminders, m_casuals, m_rowSelections;

    QString m_filterText;
    QStringList m_filterWords; // of m_filterText, for the bookings
    bool m_hideSignedIn = false;
    FilterFields m_bookingFilter, m_gateFilter;
    QString m_scratch;
};
