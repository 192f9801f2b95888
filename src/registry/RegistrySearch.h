#pragma once
// The registry filter's search text. A keystroke tests every member; rather than reading
// the searched fields of 100,000 records spread over the heap, the filter scans one block
// that holds, record after record, those texts folded to lower case. An entry belongs to a
// record stamp, which changes with the record's values, so an entry never goes stale: a
// record without one is tested field by field and its entry added for the next keystroke.
#include <QHash>
#include <QStringView>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class RegistrySearchText {
public:
    // Starts a filter pass for the words of a filter text, each folded as the filter folds
    // it: finds each word in every entry held. A word with a character beyond ASCII is not
    // looked for here: no entry counts as scanned then, and every record is tested field by
    // field.
    void StartPass(const std::vector<std::u16string> &foldedWords);

    // The entry of a record stamp, or -1 when none is held.
    int Lookup(quint64 stamp);
    // Whether this pass scanned the entry, and then whether a word was found in its texts.
    bool Scanned(int entry) const { return entry >= 0 && entry < m_scanned; }
    bool Found(int entry, int word) const { return m_words[size_t(word)].found[size_t(entry)] != 0; }
    // After StartPass, with the answer for each word and date (whether the filter finds the
    // word in the date's text): the pass's answer for every record stamp with an entry
    // scanned, each word found in its texts or its date's, so that a whole pass is answered
    // from the stamps alone.
    void Settle(const std::vector<std::vector<uint8_t>> &dateMatches);
    // For each stamp the pass settled, its answer: 1 accepted, 0 not; the others keep theirs
    // (they are looked up and tested one by one).
    void Answer(const std::vector<quint64> &stamps, std::vector<uint8_t> &answers);

    // Adds a record's entry: its searched texts as the filter tests them, and the date
    // whose text is tested too (NaN for none). Returns the entry, or -1 when not held.
    int Add(quint64 stamp, const QStringView *texts, int count, double date);
    // The entry's date as a number shared by every entry with the same date, -1 for none.
    int DateOf(int entry) const { return m_dateOf[size_t(entry)]; }
    int DateCount() const { return int(m_dates.size()); }
    double Date(int date) const { return m_dates[size_t(date)]; }

    // Whether a record stamp has an entry; unlike Lookup, not counted as seen by a pass.
    bool Holds(quint64 stamp) const
    {
        return stamp >= m_base && stamp - m_base < m_entryOf.size() && m_entryOf[size_t(stamp - m_base)] >= 0;
    }
    // Before the entries of a whole table are added at once: its count records have stamps
    // from lowest to highest, held of them already held. Starts afresh when none is held or the
    // entries of records gone outnumber those held, with room for every stamp of the table.
    void Prepare(quint64 lowest, quint64 highest, int count, int held);

    int EntryCount() const { return int(m_start.size()); }
    // Changes whenever entries and dates are numbered afresh: what an owner keeps per date
    // number is then out of date.
    quint64 Generation() const { return m_generation; }

private:
    void clear();
    struct Word {
        std::string pattern;        // in the entries' bytes
        std::vector<uint8_t> found; // per entry, for this pass
    };
    bool searchEntries(const std::string &pattern, int first, int last) const; // true when found
    void markRange(Word &word, int first, int last);

    std::string m_text;              // the entries end to end, each text ended by kStop
    std::vector<uint32_t> m_start;   // where each entry starts in m_text
    std::vector<int32_t> m_dateOf;   // per entry
    std::vector<quint64> m_stampOf;  // per entry
    std::vector<double> m_dates;     // distinct dates
    QHash<quint64, int> m_dateIndex; // a date's bits to its number
    std::vector<int32_t> m_entryOf;  // per stamp from m_base: entry, or -1
    quint64 m_base = 0;
    quint64 m_expected = 0; // entries Prepare made room for
    quint64 m_generation = 0;

    std::vector<Word> m_words; // this pass's
    bool m_wordsScannable = false;
    int m_scanned = 0; // entries this pass scanned: those held when it started
    enum : uint8_t { kRejected = 0, kAccepted = 1, kUnsettled = 2 };
    std::vector<uint8_t> m_answer; // per stamp from m_base, this pass

    // What the last pass saw, to drop the entries of records that are gone.
    int m_seen = 0;
    int m_refused = 0;
    quint64 m_minSeen = UINT64_MAX;
};
