#pragma once
// Whether a registry download looks like a member list, decided before it replaces the
// members the gate relies on: junk bytes, an error page or a cut-off export must not.
#include "RegistryDownload.h"
#include "util/mrvaUtils.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <functional>

class Prompter;
class RegistryRecordReader;
class TClientDataSet;

// What a download holds, its lines grouped into records as the import groups them.
struct RegistryListCounts {
    int lines = 0;       // lines with text, and blank lines within a record
    int recordLines = 0; // of those, the lines of readable records
    int records = 0;     // readable records: complete, with a member number above 0
};

// Counts a download's lines one at a time, so a download in progress can tell how many
// records it has read so far.
class RegistryListCounter {
public:
    explicit RegistryListCounter(RegistryKind kind) : m_kind(kind) {}
    void addLine(QByteArrayView line);
    const RegistryListCounts &counts() const { return m_counts; }

private:
    RegistryKind m_kind;
    RegistryListCounts m_counts;
    QByteArray m_record; // a record that runs on into the next line
    int m_pendingLines = 0;
};

RegistryListCounts CountRegistryList(const QByteArrayList &lines, RegistryKind kind);

enum class MemberListVerdict {
    Taken,
    NoRecords, // not one readable record
    NotAList,  // more than half of its lines are not readable records
    TooFew,    // fewer than half the members of that country the registry holds
};

struct MemberListCheck {
    MemberListVerdict verdict = MemberListVerdict::Taken;
    RegistryListCounts counts;
    int held = 0; // members of that country the registry holds now
    bool taken() const { return verdict == MemberListVerdict::Taken; }
    // The steward may take a smaller list when it is known to be right; junk never.
    bool confirmable() const { return verdict == MemberListVerdict::TooFew; }
};

// The thresholds only protect members already held: with none held, any list with a
// readable record is taken. Small registries (under 100 members) may shrink freely.
MemberListCheck LooksLikeMemberList(const RegistryListCounts &counts, int heldMembers);

// Why a refused list was not taken, with its counts and the registry's, for a message.
QString MemberListRefusal(const MemberListCheck &check, RegistryKind country);
// The same in a few words, for a status line.
QString MemberListRefusalBrief(const MemberListCheck &check);
// "Australian" or "New Zealand".
QString CountryAdjective(RegistryKind country);
// 3012 -> "3,012"
QString GroupedCount(qint64 n);
// The question that lets the steward take a smaller list all the same.
QString MemberListQuestion(const MemberListCheck &check, RegistryKind country);

// A country's download stored in place of its members when it looks like a member list, or when
// confirm (the steward, where asked) takes a smaller one. check is left with the verdict. While
// it stores, waiting hears of the lines done (false cancels with FetchCancelled). Returns the
// number of records stored, or -1 when the list was refused and the table left alone.
int StoreCheckedList(TClientDataSet &table, const QByteArrayList &lines, RegistryKind kind, int heldMembers,
                     RegistryRecordReader &reader, Prompter &prompter, MemberListCheck &check,
                     const std::function<bool(const MemberListCheck &)> &confirm, RegistryProgress progress,
                     const RegistryWaiting &waiting);
