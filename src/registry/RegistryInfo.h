#pragma once
// The line that tells gate staff what the registry they match against holds and how old
// it is, with a warning in words when it cannot be relied on.
#include <QDateTime>
#include <QString>

struct RegistryInfo {
    QString text;         // "Registry: 3,012 AU, 1,988 NZ, fetched 2 days ago"
    bool warning = false; // a country has no members, or the registry is older than a week
};

// fetchedAt: when the registry was last fetched; invalid when that is not known.
RegistryInfo DescribeRegistry(int australian, int newZealand, const QDateTime &fetchedAt, const QDateTime &now);
