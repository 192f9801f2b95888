#pragma once
// Message texts the gate module's operations share.
#include "util/mrvnzUtils.h"

#include <QString>

namespace GateMessages {

inline QString resolveYourselfSuffix()
{
    return QStringLiteral("If you can't resolve this yourself (see Help!), please send Tollward.ini AND your bookings "
                          "records CSV file along with a screenshot of this error message to ")
           + SupportEmail();
}

inline QString reviewCopyLocked(const QString &fullName)
{
    return QStringLiteral("Failed to save a new copy of ") + fullName
           + QStringLiteral(" because the previous one is still open in Excel");
}

} // namespace GateMessages
