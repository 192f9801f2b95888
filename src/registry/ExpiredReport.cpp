#include "ExpiredReport.h"

#include "table/TClientDataSet.h"
#include "util/mrvaUtils.h"

#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <vector>

namespace {

char16_t foldAscii(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'a' && u <= u'z' ? char16_t(u - u'a' + u'A') : u;
}

// Text order with the ASCII letters folded, as "ignoring case" reads everywhere here.
int compareNoCase(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = foldAscii(a[i]);
        const char16_t y = foldAscii(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The registry's visible members by number: the row Locate would land on, the first in the
// registry's order. One pass, so that 20,000 bookings do not each scan 100,000 members.
QHash<int, int> visibleMemberRows(TClientDataSet &members)
{
    QHash<int, int> rows;
    const TField &number = members.FieldByName(QStringLiteral("Member Number"));
    const int count = members.RecordCount();
    rows.reserve(count);
    // From the last row up, so that of two rows of one number the earlier one stays.
    for (int row = count - 1; row >= 0; --row)
        members.WithRecordAt(row, [&] {
            if (!number.IsNull())
                rows.insert(number.AsInteger(), row);
        });
    return rows;
}

} // namespace

QStringList ExpiredMemberLines(TClientDataSet &bookings, TClientDataSet &members, TDateTime now)
{
    if (!bookings.Active() || !members.Active())
        return {};
    const TField &memberExpiry = members.FieldByName(QStringLiteral("Expiry Month"));
    const TField &memberEmail = members.FieldByName(QStringLiteral("Email"));
    const TField &bookingNumber = bookings.FieldByName(QStringLiteral("Member Number"));
    const TField &bookingEmail = bookings.FieldByName(QStringLiteral("Email"));
    const QHash<int, int> memberRows = visibleMemberRows(members);

    QStringList found;
    int lastFound = 0;
    {
        // However the walk ends, the grid shows the first booking again and repaints.
        const ControlsDisabler still(bookings);
        const auto backToFirst = qScopeGuard([&bookings] {
            try {
                bookings.First();
            } catch (...) {
                // only a pending edit could fail here, and the walk edits nothing
            }
        });
        for (bookings.First(); !bookings.Eof(); bookings.Next()) {
            const int number = bookingNumber.AsInteger(); // empty reads as 0
            if (number <= 0)
                continue;
            const auto row = memberRows.constFind(number);
            if (row == memberRows.cend())
                continue; // an overseas member, or a typo
            lastFound = number;
            bool expired = false;
            QString email = bookingEmail.AsString();
            members.WithRecordAt(*row, [&] {
                expired = now > memberExpiry.AsDateTime(); // an empty expiry reads as 30/12/1899
                if (expired && TrimSpaces(email).isEmpty())
                    email = memberEmail.AsString();
            });
            if (expired)
                found << email + u',' + bookingNumber.AsString();
        }
    }
    if (lastFound > 0)
        members.Locate(QStringLiteral("Member Number"), {lastFound});

    // Sorted with the first of equal lines first, so dropping the later ones keeps it.
    std::stable_sort(found.begin(), found.end(),
                     [](const QString &a, const QString &b) { return compareNoCase(a, b) < 0; });
    const auto end = std::unique(found.begin(), found.end(),
                                 [](const QString &a, const QString &b) { return compareNoCase(a, b) == 0; });
    found.erase(end, found.end());
    return found;
}

QString ExpiredReportHeader()
{
    return QStringLiteral("Below is the booking-email addresses of attendees who provided a membership number\r\n"
                          "which IS found in Registry, but whose memberships have expired.\r\n"
                          "The expired membership # is provided in case Note 1 in the suggested email text applies.\r\n"
                          "(Those with invalid membership numbers are omitted as most of them will be from\r\n"
                          "overseas, i.e. not found in the MRVNZ & MRVA Registries.)\r\n\r\n");
}

QString ExpiredReportEmailText(const QString &eventName, const QString &siteAU, const QString &siteNZ)
{
    QString text = QStringLiteral(
        "\r\n== Suggested email text:\r\nSubject: Your MRV membership - status check\r\n\r\nGreetings,\r\n"
        "  When you booked for <eventName>, you provided a membership number\r\n"
        "so that there would be no need to take out an event membership.\r\n\r\n"
        "However, as far as we can tell from an automated Registry check,\r\n"
        "it's possible that your membership won't be current during the event.\r\n\r\n"
        "Thus, could you please check your membership status at ");
    // The placeholder would go out to the members as it stands.
    if (!eventName.isEmpty())
        text.replace(QLatin1String("<eventName>"), eventName);
    text += siteAU + QStringLiteral("\r\nor ") + siteNZ;
    text += QStringLiteral(" (whichever is applicable) and consider renewing it\r\n"
                           "in the next few days - preferably at least one week before the event starts.\r\n\r\n"
                           "Notes:\r\n"
                           "1. If you booked for a group, the expired membership(s) may actually belong to others\r\n"
                           "in your group rather than you. So if yours is ok, please check with them first, then\r\n"
                           "get back to me if you can't figure out whose may be expired.\r\n"
                           "2. The automated Registry check is fallible, especially if your booking has a typo\r\n"
                           "in the membership number (it happens!). In other words, if you're satisfied that\r\n"
                           "all memberships you booked for will still be current, it's also fine to ignore this.\r\n"
                           "3. There's no need to reply to this with renewal or revised membership details :) \r\n\r\n"
                           "Thank you!\r\nGate Staff");
    return text;
}

QStringList ExpiredReportLines(const QStringList &resultLines, const QString &eventName, const QString &siteAU,
                               const QString &siteNZ)
{
    QStringList lines;
    lines.reserve(resultLines.size() + 2);
    lines << ExpiredReportHeader() << resultLines << ExpiredReportEmailText(eventName, siteAU, siteNZ);
    return lines;
}
