// Booking-to-registry matching.
#include "Matching.h"

#include "Membership.h"
#include "SignInScreen.h"
#include "table/TClientDataSet.h"
#include "util/mrvaUtils.h"

namespace {

// Upper case of the ASCII letters only, as every case-blind comparison here.
QString asciiUpper(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return result;
}

} // namespace

bool FirstNamesAgree(const QString &registryFirstName, const QString &bookingFirstName)
{
    const QString registry = asciiUpper(registryFirstName);
    const QString booking = asciiUpper(bookingFirstName);
    return registry.startsWith(booking) || NicknameList.contains(booking + u',');
}

void SplitMundaneName(const QString &mundaneName, QString &firstName, QString &lastName)
{
    // Without a blank the whole name is the first name and the last name is empty.
    SplitAtText(TrimSpaces(mundaneName), QStringLiteral(" "), firstName, lastName);
}

QString NameMismatchWarning(const QString &registryFirstName, const QString &registryLastName,
                            const QString &bookingFirstName, const QString &bookingLastName, int memberNumber)
{
    return QStringLiteral("The Registry name of ") + registryFirstName + u' ' + registryLastName
           + QStringLiteral(" doesn't precisely match the\r\n") + QStringLiteral("Booking name of ") + bookingFirstName
           + u' ' + bookingLastName + QStringLiteral(" for membership number ") + QString::number(memberNumber)
           + QStringLiteral(".\r\n\r\n")
           + QStringLiteral("If you agree, the membership number they provided may be incorrect - check!\r\n\r\n")
           + QStringLiteral("(If incorrect, use the Registry scrollbar to find them by their last name and\r\n")
           + QStringLiteral("click on the correct record).");
}

RegistryLookup LocateInRegistry(TClientDataSet &members, const BookingKeys &booking, bool bookingsGridHasFocus)
{
    RegistryLookup lookup;
    if (!members.Active())
        return lookup;
    // Every member can be found; the filter box's text applies again at the next filter change.
    members.SetFiltered(false);
    members.SetIndexName(QStringLiteral("iLast Name"));

    QString first, last;
    SplitMundaneName(booking.MundaneName, first, last);
    const QString nameFields = QStringLiteral("First Name;Last Name");
    const QString lastNameField = QStringLiteral("Last Name");

    const auto found = [&lookup](RegistryLookup::By by) {
        lookup.Matched = true;
        lookup.FoundBy = by;
        return lookup;
    };
    if (booking.MemberNumber > 0 && members.Locate(QStringLiteral("Member Number"), {booking.MemberNumber})) {
        lookup.CheckedByNumber = bookingsGridHasFocus;
        return found(RegistryLookup::By::Number);
    }
    if (!first.isEmpty() && members.Locate(nameFields, {first, last}, loCaseInsensitive))
        return found(RegistryLookup::By::FullName);
    const QString mrvName = TrimSpaces(booking.MRVName);
    if (!mrvName.isEmpty() && members.Locate(QStringLiteral("MRV Name"), {mrvName}, loCaseInsensitive))
        return found(RegistryLookup::By::SocietyName);
    // Only near the person, so staff can pick the right record by hand.
    if (!members.Locate(lastNameField, {last}, loCaseInsensitive)
        && !members.Locate(lastNameField, {last.left(2)}, loCaseInsensitive | loPartialKey))
        members.First();
    return lookup;
}

bool NamesAgree(const QString &registryFirstName, const QString &registryLastName, const QString &mundaneName)
{
    QString first, last;
    SplitMundaneName(mundaneName, first, last);
    return FirstNamesAgree(registryFirstName, first) && SameTextNoCase(registryLastName, last);
}

MatchOutcome MatchBooking(SignInState &s, TClientDataSet &members, bool bookingsGridHasFocus, const QDateTime &now,
                          const SignInSettings &settings)
{
    MatchOutcome outcome;
    if (s.NoSelection || s.WalkUpLine != -1)
        return outcome;
    RegistryLookup lookup;
    {
        ControlsDisabler still(members);
        ResetMembership(s, settings);
        lookup = LocateInRegistry(members, s.Booking, bookingsGridHasFocus);
    }
    s.RegistryMatch = false;
    s.Registry = RegistryPerson();
    if (!lookup.Matched)
        return outcome;
    const RegistryPerson person = ReadRegistryPerson(members);
    const bool namesAgree = NamesAgree(person.FirstName, person.LastName, s.Booking.MundaneName);
    if (lookup.FoundBy == RegistryLookup::By::SocietyName && !namesAgree) {
        // Anyone may share a society name: the grid shows the record, staff decide.
        s.ConfirmRegistryMark = TaskMark::ToDo;
        return outcome;
    }
    s.Registry = person;
    s.RegistryMatch = true;
    RefreshForRegistryRecord(s, person, now, settings);
    outcome.Matched = true;
    // Not for people already signed in, who are only being looked at again.
    if (lookup.CheckedByNumber && !namesAgree && s.Booking.GateID.isEmpty()) {
        QString first, last;
        SplitMundaneName(s.Booking.MundaneName, first, last);
        outcome.Warning = NameMismatchWarning(person.FirstName, person.LastName, first, last, s.Booking.MemberNumber);
    }
    SetMinorNotice(s, person.Under18 ? RegistryMinorNotice : QString(), settings);
    return outcome;
}
