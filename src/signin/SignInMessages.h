#pragma once
// The Sign-in page's message and question texts.
#include <QString>

namespace SignInMessages {

inline QString unsavedDataQuestion()
{
    return QStringLiteral("You've entered some unsaved booking information - \r\nok to cancel and lose that data?");
}

inline QString shiftNoFee()
{
    return QStringLiteral("Shift key is down - no event membership fee will be added!");
}

inline QString eventMembershipQuestion(bool australia)
{
    if (australia)
        return QStringLiteral("EVENT MEMBERSHIP/INDEMNITY FORM REQUIRED\r\nAs a non-current member, the attendee needs "
                              "to complete an event membership/indemnity form\r\n\r\n- is this underway?");
    return QStringLiteral("EVENT MEMBERSHIP AGREEMENT\r\nDo you agree to abide by all MRV membership rules for the "
                          "duration of  this event?\r\n\r\n(Please ask to see a printed copy of the rules if you "
                          "don't know them)");
}

inline QString indemnityQuestion()
{
    return QStringLiteral("MRV AUSTRALIA INDEMNITY FORM REQUIRED\r\nAs an MRV member without a current MRV Australia "
                          "indemnity, the attendee needs to complete an indemnity form\r\n\r\n- is this underway?");
}

inline QString invalidOwedAmount(const QString &text)
{
    return u'"' + text + QStringLiteral("\" is not a valid amount - please try again.");
}

inline QString invalidFeeAmount()
{
    return QStringLiteral("Please enter a valid amount");
}

inline QString saveFailed(const QString &error)
{
    return QStringLiteral("Failed to save record - this means there is a problem in this person's booking data!\r\n"
                          "Note their details and error message and report to gate supervisor when able.\r\n\r\n"
                          "Error message is: \"")
           + error + QStringLiteral("\" - problem with stray/extra double quotes?");
}

// The gate records file could not be written: the disk's fault, not the booking's.
inline QString saveWriteFailed(const QString &reason)
{
    return QStringLiteral("This person's record was NOT saved: the gate records file could not be written.\r\n"
                          "The computer's reason: \"")
           + reason
           + QStringLiteral("\"\r\n\r\nThis person's booking data is not the problem. They are still on "
                            "screen: note their details and tell the gate supervisor now, as no sign-in can be "
                            "recorded until this is fixed.");
}

} // namespace SignInMessages
