#include "signin/SignInCount.h"

#include "gate/SharedGates.h"
#include "table/TClientDataSet.h"

#include <QSet>
#include <algorithm>

SignInCount CountSignIns(TClientDataSet &bookings, TClientDataSet &gate, TDateTime now, const SharedGatesView *view)
{
    // Gate records store their date day first, whatever the short date format is.
    const TDateTime day = DateOf(now);
    // The gate writes "dd/mm/yyyy hh:nn": its day's text answers at once; other forms are read.
    const QString todayText = FormatDateTime(QStringLiteral("dd/mm/yyyy"), day);
    const auto isToday = [day, &todayText](const QString &date) {
        if (date.size() >= 10 && date[2] == u'/' && date[5] == u'/' && (date.size() == 10 || date[10] == u' ')) {
            if (QStringView(date).left(10) == todayText)
                return true;
            if (std::all_of(date.begin(), date.begin() + 10, [](QChar c) { return c.isDigit() || c == u'/'; }))
                return false;
        }
        TDateTime when = 0;
        return TryStrToDateTime(date, when, QStringLiteral("dd/mm/yyyy")) && DateOf(when) == day;
    };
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
    // The other gates of this run of the event, and per gate how many bookings here claim each
    // of its records: as the reading found them for the bookings it was given, else from none.
    std::vector<size_t> others;
    std::vector<std::vector<int>> claimedBy;
    const PeerClaims *claims = nullptr;
    if (view) {
        for (size_t g = 0; g < view->Gates.size(); ++g)
            if (SharedGatesView::Counts(view->Gates[g]))
                others.push_back(g);
        claims = view->Claims.get();
        if (claims && claims->ClaimedBy.size() == view->Gates.size()) {
            claimedBy = claims->ClaimedBy;
        } else {
            claims = nullptr;
            claimedBy.resize(view->Gates.size());
            for (const size_t g : others)
                claimedBy[g].assign(view->Gates[g].Records.size(), 0);
        }
    }
    // Which of the reading's bookings are still here with the values it saw.
    std::vector<bool> unchanged(claims ? size_t(claims->Bookings()) : 0, false);

    SignInCount count;
    if (bookings.Active()) {
        const TField &gateId = bookings.FieldByName(QStringLiteral("Gate ID"));
        const TField *name = others.empty() ? nullptr : bookings.FindField(QStringLiteral("Mundane Name"));
        const TField *bookingId = others.empty() ? nullptr : bookings.FindField(QStringLiteral("Booking ID"));
        // In the order the records lie in memory: a count needs none, and an index's jumps about.
        bookings.ForEachRecordUnordered([&] {
            ++count.Bookings;
            const QString id = gateId.AsString();
            // The first record another gate holds of this booking, as a gate links its own.
            const PeerRecord *peer = nullptr;
            if (name && bookingId) {
                const int at = claims ? claims->PlaceOf(bookings.RecordStamp()) : -1;
                if (at >= 0 && !unchanged[size_t(at)]) {
                    unchanged[size_t(at)] = true;
                    const quint32 first = claims->Begin[size_t(at)];
                    if (first < claims->Begin[size_t(at) + 1]) {
                        const PeerClaims::Claim &claim = claims->Claims[first];
                        peer = &view->Gates[size_t(claim.Gate)].Records[size_t(claim.Row)];
                    }
                } else {
                    // Changed or added since the reading (a sign-in here, an import): matched now.
                    const QString who = name->AsString();
                    const QString booking = bookingId->AsString();
                    for (const size_t g : others) {
                        const SharedGate &gate = view->Gates[g];
                        const int row = gate.Index->FindRow(who, booking);
                        if (row < 0 || size_t(row) >= claimedBy[g].size())
                            continue;
                        ++claimedBy[g][size_t(row)];
                        if (!peer)
                            peer = &gate.Records[size_t(row)];
                    }
                }
            }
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
    // The reading's bookings that are gone or changed since claim nothing any more.
    for (size_t at = 0; at < unchanged.size(); ++at)
        if (!unchanged[at])
            for (quint32 k = claims->Begin[at]; k < claims->Begin[at + 1]; ++k)
                --claimedBy[size_t(claims->Claims[k].Gate)][size_t(claims->Claims[k].Row)];
    // What no booking claims was signed in without one, here or at another gate.
    count.WalkUps = int(records.size());
    for (const size_t g : others)
        count.WalkUps += int(std::count(claimedBy[g].begin(), claimedBy[g].end(), 0));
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
