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

// lineNumber counts the booking file's lines from 1 (the header is line 1).
inline QString unclosedQuote(qsizetype lineNumber, qsizetype lineCount)
{
    return QStringLiteral("Line %1 of the booking file opens a double quote that is never closed, so the %2 "
                          "lines from there to the end of the file were read as one row.\r\n"
                          "Bookings after line %1 may be missing: please check the booking file.")
        .arg(lineNumber)
        .arg(lineCount);
}

// A Gate ID that does not fit the five characters of its field would be cut into one
// already given.
inline QString noGateIdLeft(const QString &id)
{
    qsizetype letters = id.size();
    while (letters > 0 && id[letters - 1].isDigit())
        --letters;
    return QStringLiteral("This sign-in would get the Gate ID ") + id
           + QStringLiteral(", which is longer than the 5 characters a Gate ID can hold: the prefix ")
           + id.left(letters)
           + QStringLiteral(" has no Gate ID left. Nothing was stored.\r\nChoose another Unique Sign-in ID prefix, "
                            "one that no other gate computer at this event uses, then save again.");
}

} // namespace GateMessages
