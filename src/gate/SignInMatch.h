#pragma once
// How a gate links a booking to its gate record: the record's rendering (every value in
// double quotes, unchanged, joined by commas) holds ,"<Booking ID>" and ","<name>" (the
// name without its double quotes), so both are whole values after the first. A name of
// spaces is never signed in. One rule for this gate's own records and for the records the
// other gates publish, so a booking shows as signed in the same way wherever it was.
#include <QString>
#include <QStringList>
#include <vector>

// "v1","v2",...: what RecordToCsvLine gives for a record of these values.
QString GateRecordRendering(const QStringList &values);

// The two patterns a rendering must hold for one booking.
class BookingPatterns {
public:
    BookingPatterns(const QString &name, const QString &bookingId);
    bool Never() const { return m_never; } // a blank name
    bool Matches(const QString &rendering) const;

private:
    QString m_plainName;
    QString m_idPattern;
    QString m_namePattern;
    bool m_never = false;
};

// The rule over many records at once, built once and asked many times (a booking import
// asks it for every booking; a gate asks it of the other gates' records). Immutable once
// built, so it may be read from several threads.
class GateSignInIndex {
public:
    GateSignInIndex() = default;
    // Each record as its values in field order.
    explicit GateSignInIndex(std::vector<QStringList> records);

    // The first record in the given order that belongs to the booking; -1 for none.
    int FindRow(const QString &name, const QString &bookingId) const;
    // That record's first value (its Gate ID), empty but not null when the value is empty;
    // null when no record belongs to the booking.
    QString FindFirstValue(const QString &name, const QString &bookingId) const;

private:
    static quint64 key(QStringView value, int row); // the value's hash, then the record
    // Whether a record without quotes holds both as whole values after the first, which is
    // what its rendering holding both patterns means for a Booking ID without quotes.
    bool holdsBoth(int row, QStringView name, QStringView bookingId) const;
    bool matches(int row, const BookingPatterns &patterns, QString &scratch) const; // on its rendering
    std::vector<QStringList> m_values;
    // The values after the first of the records without quotes, as key(value, record), in
    // order: the records that may hold a value.
    std::vector<quint64> m_byHash;
    // Where each run of keys with the same top m_bucketBits bits of their hash begins in
    // m_byHash (one more entry for the end): a look-up reads two places, not a binary search.
    std::vector<quint32> m_buckets;
    int m_bucketBits = 0;
    // The records holding a double quote in a value, and their renderings: only these are
    // matched on their rendering for a Booking ID without quotes.
    std::vector<int> m_withQuotes;
    std::vector<QString> m_quotedRenderings;
};
