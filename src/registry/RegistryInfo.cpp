#include "RegistryInfo.h"

#include "RegistryListCheck.h"

#include <QStringList>

namespace {

QString ago(qint64 n, const char *unit)
{
    return QStringLiteral("%1 %2%3 ago").arg(n).arg(QLatin1String(unit)).arg(n == 1 ? "" : "s");
}

} // namespace

RegistryInfo DescribeRegistry(int australian, int newZealand, const QDateTime &fetchedAt, const QDateTime &now)
{
    constexpr qint64 hour = 60 * 60;
    constexpr qint64 day = 24 * hour;
    QStringList problems;
    if (australian <= 0)
        problems << QStringLiteral("no Australian members");
    if (newZealand <= 0)
        problems << QStringLiteral("no New Zealand members");
    QString age;
    if (!fetchedAt.isValid()) {
        age = QStringLiteral("never fetched");
        problems << QStringLiteral("not fetched");
    } else {
        // A clock set back makes no negative age.
        const qint64 seconds = qMax<qint64>(0, fetchedAt.secsTo(now));
        if (seconds < 60)
            age = QStringLiteral("fetched just now");
        else if (seconds < hour)
            age = QStringLiteral("fetched ") + ago(seconds / 60, "minute");
        else if (seconds < day)
            age = QStringLiteral("fetched ") + ago(seconds / hour, "hour");
        else
            age = QStringLiteral("fetched ") + ago(seconds / day, "day");
        if (seconds > 7 * day)
            problems << QStringLiteral("older than a week");
    }
    RegistryInfo info;
    info.text =
        QStringLiteral("Registry: %1 AU, %2 NZ, %3").arg(GroupedCount(australian), GroupedCount(newZealand), age);
    info.warning = !problems.isEmpty();
    if (info.warning)
        info.text += QStringLiteral(" - WARNING: ") + problems.join(QStringLiteral(", "));
    return info;
}
