#pragma once
// Registry record import: the two record formats of the registry downloads, the
// conversions of their values, and the grouping of download lines into records.
#include "table/DateTime.h"
#include "util/mrvaUtils.h"

#include <QByteArrayList>
#include <QHash>
#include <QString>
#include <functional>

class Prompter;
class TClientDataSet;

// The values read from one registry record, before they become a member record.
struct RegistryRecord {
    int memberNumber = 0;
    QString lastName, firstName, mrvName;
    QString address1, address2, suburb, city, postcode, occupation, telephone, mobile, email;
    QString group;
    bool printVellarn = false;
    TDateTime expiry = 0;
    bool useEmail = false;
    bool under18 = false;
    QString payVia;
    TDateTime transactionDate = 0;
    QString transactionNumber;
    double amount = 0;
    TDateTime datePaid = 0;
    QString lastAction;
    bool vellarnNotice = false; // Australian only
    bool cardPrinted = false;
    bool seneschal = false;      // New Zealand only
    TDateTime indemnityDate = 0; // Australian only from here on
    QString state, subClass, minorDob, minorParentNumber, minorParentName;
    QString comment;
};

// Value conversions of the record formats, on a field's bytes as the record holds them.
// Dates are read day first whatever the short date format: d/m/yyyy or d/m/yy (20yy),
// optionally " h:n[:s]" (not for plain dates).
int RegistryInteger(QByteArrayView text);        // not an integer: 0
bool RegistryFlag(QByteArrayView text);          // "True", ignoring case
bool RegistryNoticeFlag(QByteArrayView text);    // "Yes", "True" or empty
TDateTime RegistryDateTime(QByteArrayView text); // unreadable: 0
TDateTime RegistryDate(QByteArrayView text);     // with a time of day: unreadable, 0
double RegistryMoney(QByteArrayView text);       // ReadMoneyText; not an amount: 0

// A download's line that begins a record: its second character is a digit.
bool RegistryLineStartsRecord(QByteArrayView line);

// A record is complete when it ends in a double quote that does not follow a comma.
bool RegistryRecordComplete(QByteArrayView text);

// Reads one record of the given format into record, decoding each text field on its own
// (DecodeExternalField). False with error "*" when the record is not complete yet, "No
// member number" when its first column is empty.
bool ParseRegistryText(QByteArrayView text, RegistryKind kind, RegistryRecord &record, QString &error);

// The history line a record without a comment gets: the transaction date in the short
// date format, ": \r\n", a space, the last action, " $" and whole dollars unless 0, CR LF.
// Members share their transaction days, so each day's text is formatted once.
class RegistryHistoryLines {
public:
    // Lasts until the next call: the line is written into the same storage every time.
    const QString &line(const RegistryRecord &record);

private:
    QString m_format; // the short date format the day texts are in
    QHash<qint64, QString> m_days;
    QString m_line;
};

// One registry module's reader of its own format into its own table.
class RegistryRecordReader {
public:
    virtual ~RegistryRecordReader() = default;
    virtual bool ParseRegistryRecord(QByteArrayView text, QString &error) = 0;
    virtual bool ApplyRegistryRecord(TClientDataSet &table) = 0;
};

// Groups the lines of a download (its bytes, SplitByteLines) into records and stores every
// good one, line by line as they come. A record with an error other than "not complete" is
// reported and skipped; one still incomplete after the last line is dropped.
class RegistryLineImport {
public:
    RegistryLineImport(TClientDataSet &table, RegistryRecordReader &reader, Prompter &prompter);
    void addLine(const QByteArray &line);
    int count() const { return m_count; } // the records stored

private:
    TClientDataSet &m_table;
    RegistryRecordReader &m_reader;
    Prompter &m_prompter;
    QByteArray m_record;
    bool m_hasPending = false;
    int m_count = 0;
};

// All lines of a download at once; returns the number of records stored.
int ImportRegistryLines(TClientDataSet &table, const QByteArrayList &lines, RegistryRecordReader &reader,
                        Prompter &prompter);

// A fetch's replacement of a member table: every record deleted, the download's lines
// imported. whileStoring, when given, runs every few hundred lines with the lines done so
// far (it may throw to stop). A failure cancels the record being stored and goes on to the
// caller, which decides whether to keep or undo the change.
int ReplaceRegistryRecords(TClientDataSet &table, const QByteArrayList &lines, RegistryRecordReader &reader,
                           Prompter &prompter, const std::function<void(int linesDone)> &whileStoring = {});
