#pragma once
// Registry record import: the two record formats of the registry downloads, the
// conversions of their values, and the grouping of download lines into records.
#include "table/DateTime.h"
#include "util/mrvaUtils.h"

#include <QString>
#include <QStringList>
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
    bool seneschal = false;     // New Zealand only
    TDateTime indemnityDate = 0; // Australian only from here on
    QString state, subClass, minorDob, minorParentNumber, minorParentName;
    QString comment;
};

// Value conversions of the record formats. Dates are read day first whatever the
// short date format: d/m/yyyy or d/m/yy (20yy), optionally " h:n[:s]" (not for plain dates).
int RegistryInteger(const QString &text);           // not an integer: 0
bool RegistryFlag(const QString &text);             // "True", ignoring case
bool RegistryNoticeFlag(const QString &text);       // "Yes", "True" or empty
TDateTime RegistryDateTime(const QString &text);    // unreadable: 0
TDateTime RegistryDate(const QString &text);        // with a time of day: unreadable, 0
double RegistryMoney(const QString &text);          // "$" removed; unreadable: 0

// A record is complete when it ends in a double quote that does not follow a comma.
bool RegistryRecordComplete(const QString &text);

// Reads one record of the given format into record. False with error "*" when the record
// is not complete yet, "No member number" when its first column is empty.
bool ParseRegistryText(const QString &text, RegistryKind kind, RegistryRecord &record, QString &error);

// The history line a record without a comment gets: the transaction date in the short
// date format, ": \r\n", a space, the last action, " $" and whole dollars unless 0, CR LF.
QString RegistryHistoryLine(const RegistryRecord &record);

// One registry module's reader of its own format into its own table.
class RegistryRecordReader {
public:
    virtual ~RegistryRecordReader() = default;
    virtual bool ParseRegistryRecord(const QString &text, QString &error) = 0;
    virtual bool ApplyRegistryRecord(TClientDataSet &table) = 0;
};

// Groups the lines into records and stores every good one; returns the number stored.
// A record with an error other than "not complete" is reported and skipped.
int ImportRegistryLines(TClientDataSet &table, const QStringList &lines, RegistryRecordReader &reader,
                        Prompter &prompter);

// A fetch's replacement of a member table: every record deleted, the download's lines
// imported. A failure cancels the record being stored and goes on to the caller, which
// decides whether to keep or undo the change.
int ReplaceRegistryRecords(TClientDataSet &table, const std::function<QStringList()> &download,
                           RegistryRecordReader &reader, Prompter &prompter);
