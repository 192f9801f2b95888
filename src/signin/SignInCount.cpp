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
        gate.ForEachRecord([&] {
            records.insert(id.AsString());
            if (isToday(date.AsString()))
                today.insert(id.AsString());
        });
    }
    // The other gates of this run of the event, and per gate the records a booking here claims.
    std::vector<const SharedGate *> others;
    if (view)
        for (const SharedGate &shared : view->Gates)
            if (!shared.IsThisGate && shared.SameEvent && shared.Index)
                others.push_back(&shared);
    std::vector<std::vector<bool>> claimed(others.size());
    for (size_t g = 0; g < others.size(); ++g)
        claimed[g].assign(others[g]->Records.size(), false);

    SignInCount count;
    if (bookings.Active()) {
        const TField &gateId = bookings.FieldByName(QStringLiteral("Gate ID"));
        const TField *name = others.empty() ? nullptr : bookings.FindField(QStringLiteral("Mundane Name"));
        const TField *bookingId = others.empty() ? nullptr : bookings.FindField(QStringLiteral("Booking ID"));
        bookings.ForEachRecord([&] {
            ++count.Bookings;
            const QString id = gateId.AsString();
            // The first record another gate holds of this booking, as a gate links its own.
            const PeerRecord *peer = nullptr;
            if (name && bookingId) {
                const QString who = name->AsString();
                const QString booking = bookingId->AsString();
                for (size_t g = 0; g < others.size(); ++g) {
                    const int row = others[g]->Index->FindRow(who, booking);
                    if (row < 0 || size_t(row) >= claimed[g].size())
                        continue;
                    claimed[g][size_t(row)] = true;
                    if (!peer)
                        peer = &others[g]->Records[size_t(row)];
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
    // What no booking claims was signed in without one, here or at another gate.
    count.WalkUps = int(records.size());
    for (const std::vector<bool> &rows : claimed)
        count.WalkUps += int(std::count(rows.begin(), rows.end(), false));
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
