#include "signin/SignInCount.h"

#include "table/TClientDataSet.h"

#include <QSet>

SignInCount CountSignIns(TClientDataSet &bookings, TClientDataSet &gate, TDateTime now)
{
    // Gate records store their date day first, whatever the short date format is.
    QSet<QString> today;
    QSet<QString> records;
    if (gate.Active()) {
        const TField &id = gate.FieldByName(QStringLiteral("Gate ID"));
        const TField &date = gate.FieldByName(QStringLiteral("Date"));
        const TDateTime day = DateOf(now);
        gate.ForEachRecord([&] {
            records.insert(id.AsString());
            TDateTime when = 0;
            if (TryStrToDateTime(date.AsString(), when, QStringLiteral("dd/mm/yyyy")) && DateOf(when) == day)
                today.insert(id.AsString());
        });
    }
    SignInCount count;
    if (bookings.Active()) {
        const TField &gateId = bookings.FieldByName(QStringLiteral("Gate ID"));
        bookings.ForEachRecord([&] {
            ++count.Bookings;
            const QString id = gateId.AsString();
            if (id.isEmpty())
                return;
            ++count.SignedIn;
            if (today.contains(id))
                ++count.Today;
            records.remove(id);
        });
    }
    // What no booking claims was signed in without one.
    count.WalkUps = int(records.size());
    return count;
}

QString SignInCountText(const SignInCount &count)
{
    return QStringLiteral("Signed in: %1 of %2 bookings (%3 today), %4 walk-ups")
        .arg(count.SignedIn)
        .arg(count.Bookings)
        .arg(count.Today)
        .arg(count.WalkUps);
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
