#pragma once
// Registry download lines as the Australian server writes them, generated from a fixed seed:
// every value quoted, 35 columns, after a header line that no record import takes for a record.
#include "BenchData.h"

#include <QByteArrayList>
#include <QStringList>

namespace benchdata {

inline QString registryDate(Random &r, int fromYear)
{
    return QStringLiteral("%1/%2/%3").arg(1 + r.below(28)).arg(1 + r.below(12)).arg(fromYear + r.below(3));
}

// The names of the 35 columns, for readers that want a header naming every one.
inline QByteArray registryHeaderLine()
{
    return "\"Member Number\",\"Last Name\",\"First Name\",\"MRV Name\",\"Address 1\",\"Address 2\",\"Suburb\","
           "\"City\",\"Postcode\",\"Occupation\",\"Telephone\",\"Mobile\",\"Email\",\"Group\",\"Print Vellarn\","
           "\"Expiry Month\",\"Use Email\",\"Under 18\",\"Pay Via\",\"Transaction Date\",\"Transaction #\","
           "\"Amount Due\",\"Date Paid\",\"Last Action\",\"Vellarn Notice\",\"Card Printed\",\"Column 27\","
           "\"Column 28\",\"Indemnity Date\",\"State\",\"Sub Class\",\"Minor DOB\",\"Minor Parent Number\","
           "\"Minor Parent Name\",\"Comment\"";
}

// A short header line first, as the server writes it, then one line per member.
inline QByteArrayList registryDownloadLines(int members)
{
    static const char *const cities[] = {"Sydney", "Melbourne", "Brisbane", "Adelaide", "Perth", "Hobart"};
    static const char *const actions[] = {"Renewal", "NewCard", "ChangeDetails", "Contributing", "Print"};
    static const char *const classes[] = {"Standard", "Contributing", "FamilyMinor", ""};
    Random r(7);
    QByteArrayList bytes;
    bytes.reserve(members + 1);
    bytes << QByteArray("\"Member Number\",\"Last Name\",\"First Name\",\"MRV Name\"");
    QStringList c;
    for (int i = 0; i < members; ++i) {
        const QString last = syllables(r, 2 + r.below(2), true);
        const QString first = syllables(r, 1 + r.below(2), true);
        c.clear();
        c << QString::number(100000 + i) << last << first
          << (r.below(3) == 0 ? syllables(r, 2, true) + QStringLiteral(" of ") + syllables(r, 2, true) : QString())
          << QString::number(1 + r.below(300)) + QStringLiteral(" Long Street") << QString() << syllables(r, 3, true)
          << QLatin1StringView(r.pick(cities)) << QString::number(2000 + r.below(7999)) << QStringLiteral("Teacher")
          << QStringLiteral("(02) 9000 1234") << QStringLiteral("0412 345 678")
          << first.toLower() + QLatin1Char('.') + last.toLower() + QStringLiteral("@example.com.au")
          << QStringLiteral("Barony of Southmoor") << (r.below(2) ? "True" : "False") << registryDate(r, 2024)
          << (r.below(2) ? "True" : "False") << (r.below(10) == 0 ? "True" : "False") << QStringLiteral("Card")
          << registryDate(r, 2023) + QStringLiteral(" 10:15") << QStringLiteral("T%1").arg(i)
          << QStringLiteral("$%1.50").arg(r.below(100)) << registryDate(r, 2023) << QLatin1StringView(r.pick(actions))
          << QStringLiteral("Yes") << (r.below(2) ? "True" : "") << QString() << QString() << registryDate(r, 2024)
          << QStringLiteral("NSW") << QLatin1StringView(r.pick(classes)) << QString() << QString() << QString()
          << QString();
        bytes << (QLatin1Char('"') + c.join(QStringLiteral("\",\"")) + QLatin1Char('"')).toUtf8();
    }
    return bytes;
}

} // namespace benchdata
