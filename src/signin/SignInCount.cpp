#include "signin/SignInCount.h"

#include "table/TClientDataSet.h"

#include <QSet>

SignInCount CountSignIns(TClientDataSet &bookings, TClientDataSet &gate, TDateTime now)
{
    // Gate records store their date day first, whatever the short date format is.
    QSet<QString> today;
    if (gate.Active()) {
        const TField &id = gate.FieldByName(QStringLiteral("Gate ID"));
        const TField &date = gate.FieldByName(QStringLiteral("Date"));
        const TDateTime day = DateOf(now);
        gate.ForEachRecord([&] {
            TDateTime when = 0;
            if (TryStrToDateTime(date.AsString(), when, QStringLiteral("dd/mm/yyyy")) && DateOf(when) == day)
                today.insert(id.AsString());
        });
    }
    SignInCount count;
    if (!bookings.Active())
        return count;
    const TField &gateId = bookings.FieldByName(QStringLiteral("Gate ID"));
    bookings.ForEachRecord([&] {
        ++count.Bookings;
        const QString id = gateId.AsString();
        if (id.isEmpty())
            return;
        ++count.SignedIn;
        if (today.contains(id))
            ++count.Today;
    });
    return count;
}

QString SignInCountText(const SignInCount &count)
{
    return QStringLiteral("Signed in: %1 of %2 bookings (%3 today)").arg(count.SignedIn).arg(count.Bookings).arg(count.Today);
}
