#include "signin/SignInCount.h"

#include "gate/SharedGates.h"
#include "table/TClientDataSet.h"

#include <QSet>
#include <algorithm>

namespace {

// Whether a gate record's date is today's. The gate writes "dd/mm/yyyy hh:nn": its day's text
// answers at once; other forms are read (day first, whatever the short date format is).
class TodayTest {
public:
    explicit TodayTest(TDateTime now) : m_day(DateOf(now)), m_text(FormatDateTime(QStringLiteral("dd/mm/yyyy"), m_day))
    {}
    bool operator()(const QString &date) const
    {
        if (date.size() >= 10 && date[2] == u'/' && date[5] == u'/' && (date.size() == 10 || date[10] == u' ')) {
            if (QStringView(date).left(10) == m_text)
                return true;
            if (std::all_of(date.begin(), date.begin() + 10, [](QChar c) { return c.isDigit() || c == u'/'; }))
                return false;
        }
        TDateTime when = 0;
        return TryStrToDateTime(date, when, QStringLiteral("dd/mm/yyyy")) && DateOf(when) == m_day;
    }

private:
    TDateTime m_day;
    QString m_text;
};

// The other gates of this run of the event, and per gate how many bookings here claim each of
// its records: as the reading found them for the bookings it was given, else from none.
class PeerTally {
public:
    explicit PeerTally(const SharedGatesView *view) : m_view(view)
    {
        if (!view)
            return;
        for (size_t g = 0; g < view->Gates.size(); ++g)
            if (SharedGatesView::Counts(view->Gates[g]))
                m_others.push_back(g);
        m_claims = view->Claims.get();
        if (m_claims && m_claims->ClaimedBy.size() == view->Gates.size()) {
            m_claimedBy = m_claims->ClaimedBy;
        } else {
            m_claims = nullptr;
            m_claimedBy.resize(view->Gates.size());
            for (const size_t g : m_others)
                m_claimedBy[g].assign(view->Gates[g].Records.size(), 0);
        }
        m_seen.assign(m_claims ? size_t(m_claims->Bookings()) : 0, false);
    }

    bool Any() const { return !m_others.empty(); }

    // The first record another gate holds of this booking, as a gate links its own: the
    // reading's match when the booking is as the reading saw it, else matched now (a sign-in
    // here, an import).
    const PeerRecord *ClaimOf(quint64 stamp, const TField &name, const TField &bookingId)
    {
        const int at = m_claims ? m_claims->PlaceOf(stamp) : -1;
        if (at >= 0 && !m_seen[size_t(at)]) {
            m_seen[size_t(at)] = true;
            const quint32 first = m_claims->Begin[size_t(at)];
            if (first == m_claims->Begin[size_t(at) + 1])
                return nullptr;
            const PeerClaims::Claim &claim = m_claims->Claims[first];
            return &m_view->Gates[size_t(claim.Gate)].Records[size_t(claim.Row)];
        }
        const QString who = name.AsString();
        const QString booking = bookingId.AsString();
        const PeerRecord *peer = nullptr;
        for (const size_t g : m_others) {
            const SharedGate &gate = m_view->Gates[g];
            const int row = gate.Index->FindRow(who, booking);
            if (row < 0 || size_t(row) >= m_claimedBy[g].size())
                continue;
            ++m_claimedBy[g][size_t(row)];
            if (!peer)
                peer = &gate.Records[size_t(row)];
        }
        return peer;
    }

    // After every booking: the other gates' records no booking claims. The reading's bookings
    // that are gone or changed since claim nothing any more.
    int Unclaimed()
    {
        for (size_t at = 0; at < m_seen.size(); ++at)
            if (!m_seen[at])
                for (quint32 k = m_claims->Begin[at]; k < m_claims->Begin[at + 1]; ++k)
                    --m_claimedBy[size_t(m_claims->Claims[k].Gate)][size_t(m_claims->Claims[k].Row)];
        m_seen.assign(m_seen.size(), true);
        int unclaimed = 0;
        for (const size_t g : m_others)
            unclaimed += int(std::count(m_claimedBy[g].begin(), m_claimedBy[g].end(), 0));
        return unclaimed;
    }

private:
    const SharedGatesView *m_view;
    std::vector<size_t> m_others;
    std::vector<std::vector<int>> m_claimedBy;
    const PeerClaims *m_claims = nullptr;
    // Which of the reading's bookings were found here with the values it saw.
    std::vector<bool> m_seen;
};

} // namespace

SignInCount CountSignIns(TClientDataSet &bookings, TClientDataSet &gate, TDateTime now, const SharedGatesView *view)
{
    const TodayTest isToday(now);
    QSet<QString> today;
    QSet<QString> records;
    if (gate.Active()) {
        const TField &id = gate.FieldByName(QStringLiteral("Gate ID"));
        const TField &date = gate.FieldByName(QStringLiteral("Date"));
        gate.ForEachRecordUnordered([&] {
            records.insert(id.AsString());
            if (isToday(date.AsString()))
                today.insert(id.AsString());
        });
    }
    PeerTally peers(view);

    SignInCount count;
    if (bookings.Active()) {
        const TField &gateId = bookings.FieldByName(QStringLiteral("Gate ID"));
        const TField *name = peers.Any() ? bookings.FindField(QStringLiteral("Mundane Name")) : nullptr;
        const TField *bookingId = peers.Any() ? bookings.FindField(QStringLiteral("Booking ID")) : nullptr;
        // In the order the records lie in memory: a count needs none, and an index's jumps about.
        bookings.ForEachRecordUnordered([&] {
            ++count.Bookings;
            const QString id = gateId.AsString();
            const PeerRecord *peer = name && bookingId ? peers.ClaimOf(bookings.RecordStamp(), *name, *bookingId)
                                                       : nullptr;
            if (id.isEmpty()) {
                if (!peer)
                    return;
                ++count.SignedIn;
                if (isToday(peer->Date()))
                    ++count.Today;
                return;
            }
            ++count.SignedIn;
            if (today.contains(id))
                ++count.Today;
            records.remove(id);
        });
    }
    // What no booking claims was signed in without one, here or at another gate.
    count.WalkUps = int(records.size()) + peers.Unclaimed();
    return count;
}

QString SignInCountText(const SignInCount &count, const SharedGatesView *view, TDateTime now)
{
    QString text = QStringLiteral("Signed in: %1 of %2 bookings (%3 today), %4 walk-ups")
                       .arg(count.SignedIn)
                       .arg(count.Bookings)
                       .arg(count.Today)
                       .arg(count.WalkUps);
    if (view) {
        const QString gates = SharedGatesCountText(*view, now);
        if (!gates.isEmpty())
            text += QStringLiteral(" — ") + gates;
    }
    return text;
}

int ReleaseBookingsWithoutRecord(TClientDataSet &bookings, TClientDataSet &gate)
{
    if (!bookings.Active() || !gate.Active())
        return 0;
    QSet<QString> held;
    const TField &id = gate.FieldByName(QStringLiteral("Gate ID"));
    gate.ForEachRecord([&] { held.insert(id.AsString()); });
    // Found first and changed after, as changing a record may move it in the table's order.
    QStringList orphans;
    const TField &gateId = bookings.FieldByName(QStringLiteral("Gate ID"));
    bookings.ForEachRecord([&] {
        const QString value = gateId.AsString();
        if (!value.isEmpty() && !held.contains(value))
            orphans << value;
    });
    for (const QString &orphan : orphans) {
        const bool filtered = bookings.Filtered();
        bookings.SetFiltered(false);
        if (bookings.Locate(QStringLiteral("Gate ID"), {orphan})) {
            bookings.Edit();
            bookings.FieldByName(QStringLiteral("Gate ID")).SetAsString(QString());
            bookings.Post();
        }
        bookings.SetFiltered(filtered);
    }
    return int(orphans.size());
}
