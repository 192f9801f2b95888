#include "RegistrySearch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// Ends every text. Characters beyond ASCII are stored as it too: a pattern looked for in
// the block is pure ASCII, so a match never spans two texts nor takes in such a character,
// and each byte stands for one character of the text.
constexpr char kStop = char(0x80);

inline char foldByte(char16_t c)
{
    if (c >= 0x80)
        return kStop;
    return char(unsigned(c) - u'A' < 26u ? c + 32 : c);
}

// The first place of needle (m > 1 bytes) in hay from place i on, one place at a time.
const char *findFrom(const char *hay, size_t n, const char *needle, size_t m, size_t i)
{
    for (; i + m <= n; ++i)
        if (hay[i] == needle[0] && std::memcmp(hay + i, needle, m) == 0)
            return hay + i;
    return nullptr;
}

// The vector scans compare the needle's first and last bytes at many places at once, and
// only those places whole: mask has a bit for each place where both agree.
inline const char *checkPlaces(const char *at, unsigned mask, const char *needle, size_t m)
{
    while (mask != 0) {
        const int bit = __builtin_ctz(mask);
        if (std::memcmp(at + bit + 1, needle + 1, m - 2) == 0)
            return at + bit;
        mask &= mask - 1;
    }
    return nullptr;
}

#if defined(__SSE2__)
const char *findPairsSse2(const char *hay, size_t n, const char *needle, size_t m)
{
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[m - 1]);
    size_t i = 0;
    for (; i + m - 1 + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + i + m - 1));
        const unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        if (const char *hit = mask ? checkPlaces(hay + i, mask, needle, m) : nullptr)
            return hit;
    }
    return findFrom(hay, n, needle, m, i);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// Thirty-two places at once where the processor can: a keystroke scans the whole block.
__attribute__((target("avx2"))) const char *findPairsAvx2(const char *hay, size_t n, const char *needle, size_t m)
{
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i last = _mm256_set1_epi8(needle[m - 1]);
    size_t i = 0;
    for (; i + m - 1 + 32 <= n; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(hay + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(hay + i + m - 1));
        const unsigned mask = unsigned(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
        if (const char *hit = mask ? checkPlaces(hay + i, mask, needle, m) : nullptr)
            return hit;
    }
    return findFrom(hay, n, needle, m, i);
}
#endif

// The first place of needle (m > 0 bytes) in hay, or nullptr.
const char *findBytes(const char *hay, size_t n, const char *needle, size_t m)
{
    if (m > n)
        return nullptr;
    if (m == 1)
        return static_cast<const char *>(std::memchr(hay, needle[0], n));
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return findPairsAvx2(hay, n, needle, m);
#endif
#if defined(__SSE2__)
    return findPairsSse2(hay, n, needle, m);
#else
    return findFrom(hay, n, needle, m, 0);
#endif
}

} // namespace

void RegistrySearchText::clear()
{
    ++m_generation;
    m_text.clear();
    m_start.clear();
    m_dateOf.clear();
    m_stampOf.clear();
    m_dates.clear();
    m_dateIndex.clear();
    m_entryOf.clear();
    m_words.clear();
    m_wordsScannable = false;
    m_scanned = 0;
    m_answer.clear();
    m_expected = 0;
}

void RegistrySearchText::Prepare(quint64 lowest, quint64 highest, int count, int held)
{
    if (count <= 0 || highest < lowest)
        return;
    const quint64 span = highest - lowest + 1;
    const quint64 limit = 8 * (quint64(count) + 65536); // as Add allows
    if (held == 0 || EntryCount() - held > held) {
        clear();
        if (span < limit) {
            m_base = lowest;
            m_entryOf.assign(size_t(span), -1);
            m_expected = quint64(count);
        }
    }
    // The pass that comes next judges the entries gone against this table, not the last one.
    m_seen = count;
    m_refused = 0;
    m_minSeen = lowest;
}

void RegistrySearchText::StartPass(const std::vector<std::u16string> &foldedWords)
{
    // Entries of records that are gone (edited, deleted, read again) pile up: start afresh
    // once they are most of the block, or when stamps fell outside what the map can hold.
    if (m_seen > 0 && (EntryCount() > 2 * m_seen + 4096 || m_refused > 1024)) {
        clear();
        m_base = m_minSeen;
    }
    m_seen = 0;
    m_refused = 0;
    m_minSeen = UINT64_MAX;
    m_answer.clear(); // until Settle, every stamp is unsettled

    std::vector<Word> words(foldedWords.size());
    bool scannable = true;
    for (size_t w = 0; w < words.size(); ++w)
        for (char16_t c : foldedWords[w]) {
            scannable = scannable && c < 0x80;
            words[w].pattern.push_back(foldByte(c));
        }
    const std::vector<Word> previous = std::exchange(m_words, std::move(words));
    const bool previousScanned = m_wordsScannable;
    const int previousEntries = m_scanned;
    m_wordsScannable = scannable;
    const size_t entries = m_start.size();
    if (!scannable) {
        for (Word &word : m_words)
            word.found.assign(entries, 0);
        m_scanned = 0;
        return;
    }
    for (Word &word : m_words) {
        // A word that holds one of the last pass's can be found only where that one was:
        // typing on at a word scans the block for that word alone.
        const Word *narrowed = nullptr;
        if (previousScanned && !word.pattern.empty())
            for (const Word &last : previous)
                if (!last.pattern.empty() && word.pattern.find(last.pattern) != std::string::npos
                    && (!narrowed || last.pattern.size() > narrowed->pattern.size()))
                    narrowed = &last;
        const int before = narrowed ? previousEntries : 0;
        if (narrowed)
            word.found = narrowed->found;
        word.found.resize(entries, 0);
        if (word.pattern.empty()) {
            std::fill(word.found.begin(), word.found.end(), 0);
            continue;
        }
        for (int e = 0; e < before; ++e)
            if (word.found[size_t(e)])
                word.found[size_t(e)] = searchEntries(word.pattern, e, e + 1);
        std::fill(word.found.begin() + before, word.found.end(), 0);
        markRange(word, before, EntryCount());
    }
    m_scanned = EntryCount();
}

void RegistrySearchText::Settle(const std::vector<std::vector<uint8_t>> &dateMatches)
{
    m_answer.assign(m_entryOf.size(), kUnsettled);
    if (m_words.empty())
        return;
    // Walked in entry order, where the entries' flags lie side by side; a date number of -1
    // (no expiry date) reads the first place of each word's dates, which holds no match.
    const size_t words = m_words.size();
    const size_t dates = m_dates.size() + 1;
    std::vector<uint8_t> byDate(words * dates, 0);
    std::vector<const uint8_t *> found(words);
    for (size_t w = 0; w < words; ++w) {
        found[w] = m_words[w].found.data();
        if (w < dateMatches.size())
            std::copy_n(dateMatches[w].begin(), std::min(dateMatches[w].size(), dates - 1),
                        byDate.begin() + std::ptrdiff_t(w * dates + 1));
    }
    for (int e = 0; e < m_scanned; ++e) {
        const size_t date = size_t(m_dateOf[size_t(e)] + 1);
        bool accepted = true;
        for (size_t w = 0; w < words && accepted; ++w)
            accepted = found[w][e] != 0 || byDate[w * dates + date] != 0;
        m_answer[size_t(m_stampOf[size_t(e)] - m_base)] = accepted ? kAccepted : kRejected;
    }
}

void RegistrySearchText::Answer(const std::vector<quint64> &stamps, std::vector<uint8_t> &answers)
{
    const size_t held = m_answer.size();
    for (size_t i = 0; i < stamps.size(); ++i) {
        const quint64 slot = stamps[i] - m_base; // a stamp below the base wraps to beyond the slots
        const uint8_t answer = slot < held ? m_answer[size_t(slot)] : uint8_t(kUnsettled);
        if (answer == kUnsettled)
            continue;
        answers[i] = answer;
        ++m_seen;
        m_minSeen = std::min(m_minSeen, stamps[i]);
    }
}

bool RegistrySearchText::searchEntries(const std::string &pattern, int first, int last) const
{
    const size_t from = m_start[size_t(first)];
    const size_t to = size_t(last) < m_start.size() ? m_start[size_t(last)] : m_text.size();
    return findBytes(m_text.data() + from, to - from, pattern.data(), pattern.size()) != nullptr;
}

void RegistrySearchText::markRange(Word &word, int first, int last)
{
    if (first >= last)
        return;
    const char *const text = m_text.data();
    const size_t end = size_t(last) < m_start.size() ? m_start[size_t(last)] : m_text.size();
    size_t at = m_start[size_t(first)];
    int entry = first;
    while (at < end) {
        const char *hit = findBytes(text + at, end - at, word.pattern.data(), word.pattern.size());
        if (!hit)
            break;
        const size_t pos = size_t(hit - text);
        // The entry the match lies in; matches come in order, so the walk is linear.
        while (entry + 1 < last && m_start[size_t(entry) + 1] <= pos)
            ++entry;
        word.found[size_t(entry)] = 1;
        if (entry + 1 >= last)
            break;
        at = m_start[size_t(entry) + 1];
    }
}

int RegistrySearchText::Lookup(quint64 stamp)
{
    ++m_seen;
    m_minSeen = std::min(m_minSeen, stamp);
    if (stamp < m_base || stamp - m_base >= m_entryOf.size())
        return -1;
    return m_entryOf[size_t(stamp - m_base)];
}

int RegistrySearchText::Add(quint64 stamp, const QStringView *texts, int count, double date)
{
    // The map spans the stamps from m_base; a far one would make it large for nothing.
    const quint64 limit = 8 * (std::max(quint64(m_start.size()), m_expected) + 65536);
    if (m_entryOf.empty())
        m_base = stamp;
    const quint64 low = std::min(stamp, m_base);
    const quint64 high = std::max(stamp - low, quint64(m_entryOf.size()) + (m_base - low));
    if (high >= limit || m_text.size() > UINT32_MAX / 2) {
        ++m_refused;
        return -1;
    }
    if (stamp < m_base) {
        // Records come in the table's order, not their stamps': room below, with some to spare.
        const quint64 spare = std::min<quint64>(low, std::min<quint64>(m_entryOf.size() / 2, limit - high));
        const quint64 base = low - spare;
        m_entryOf.insert(m_entryOf.begin(), size_t(m_base - base), -1);
        m_base = base;
    }
    const size_t slot = size_t(stamp - m_base);
    if (slot >= m_entryOf.size())
        m_entryOf.resize(std::max(slot + 1, m_entryOf.size() * 3 / 2), -1);
    if (m_entryOf[slot] >= 0)
        return m_entryOf[slot];

    const int entry = EntryCount();
    m_start.push_back(uint32_t(m_text.size()));
    size_t length = 0;
    for (int k = 0; k < count; ++k)
        length += size_t(texts[k].size()) + 1;
    if (m_text.capacity() < m_text.size() + length)
        m_text.reserve(std::max(m_text.size() + length, m_text.capacity() * 2));
    size_t at = m_text.size();
    m_text.resize(at + length);
    char *const out = m_text.data();
    for (int k = 0; k < count; ++k) {
        // A plain loop over the characters, which the compiler turns into vector code.
        const char16_t *in = reinterpret_cast<const char16_t *>(texts[k].data());
        const size_t n = size_t(texts[k].size());
        for (size_t i = 0; i < n; ++i)
            out[at + i] = foldByte(in[i]);
        at += n;
        out[at++] = kStop;
    }
    int dateNumber = -1;
    if (!std::isnan(date)) {
        quint64 bits;
        std::memcpy(&bits, &date, sizeof bits);
        auto it = m_dateIndex.constFind(bits);
        if (it == m_dateIndex.constEnd()) {
            it = m_dateIndex.insert(bits, DateCount());
            m_dates.push_back(date);
        }
        dateNumber = *it;
    }
    m_dateOf.push_back(dateNumber);
    m_stampOf.push_back(stamp);
    for (Word &word : m_words)
        word.found.push_back(0);
    m_entryOf[slot] = entry;
    return entry;
}
