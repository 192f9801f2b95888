// Membership marks, fees, amount, payment box, owed-amount panel, group sum and status.
#include "Membership.h"

#include "SignInScreen.h"
#include "table/TClientDataSet.h"
#include "util/Money.h"

// ---- the registry record ----

RegistryPerson ReadRegistryPerson(const TClientDataSet &members)
{
    RegistryPerson person;
    if (!members.Active() || members.RecNo() < 1)
        return person;
    person.Present = true;
    person.Stamp = members.RecordStamp();
    person.MemberNumber = members.FieldByName(QStringLiteral("Member Number")).AsString();
    person.FirstName = members.FieldByName(QStringLiteral("First Name")).AsString();
    person.LastName = members.FieldByName(QStringLiteral("Last Name")).AsString();
    person.MRVName = members.FieldByName(QStringLiteral("MRV Name")).AsString();
    person.Email = members.FieldByName(QStringLiteral("Email")).AsString();
    person.Under18 = members.FieldByName(QStringLiteral("Under 18")).AsBoolean();
    person.ExpiryMonth = members.FieldByName(QStringLiteral("Expiry Month")).AsDateTime();
    const TField &indemnity = members.FieldByName(QStringLiteral("Indemnity Date"));
    if (!indemnity.IsNull())
        person.IndemnityDate = indemnity.AsDateTime();
    return person;
}

bool MembershipIsCurrent(const RegistryPerson &person, const QDateTime &now)
{
    return DateTimeFromQDateTime(now) <= person.ExpiryMonth;
}

bool IndemnityOutOfDate(const RegistryPerson &person, const QDate &today)
{
    if (!person.IndemnityDate)
        return true;
    return *person.IndemnityDate + 366 < DateTimeFromQDate(today);
}

// ---- fees ----

EventFees CountryFeeDefaults(bool australia)
{
    return australia ? EventFees{1000, 500} : EventFees{200, 0};
}

bool IsValidFeeAmount(QStringView text)
{
    const std::optional<Cents> fee = ReadCents(text);
    return fee && *fee >= 0;
}

EventFees ReadEventFees(const SignInSettings &settings)
{
    const EventFees defaults = CountryFeeDefaults(settings.Australia);
    return {ReadCents(settings.AdultFeeText).value_or(defaults.Adult),
            ReadCents(settings.ChildFeeText).value_or(defaults.Child)};
}

Cents FeeForPerson(const SignInState &s, const SignInSettings &settings)
{
    const EventFees fees = ReadEventFees(settings);
    return MinorNoticeShown(s) ? fees.Child : fees.Adult;
}

bool FeeCharged(const SignInState &s, const SignInSettings &settings)
{
    if (s.EventMemberMark != TaskMark::Done || s.FeeSuppressed)
        return false;
    if (ReadEventFees(settings).Child <= 0 && MinorNoticeShown(s))
        return false;
    const bool booking = s.WalkUpLine == -1;
    return !(booking && s.Booking.MemberNumber == 0);
}

Cents AmountDue(const SignInState &s, const SignInSettings &settings)
{
    return s.BookingOwed + (FeeCharged(s, settings) ? FeeForPerson(s, settings) : 0);
}

// ---- membership marks ----

void ResetMembership(SignInState &s, const SignInSettings &settings)
{
    s.IndemnityMark = TaskMark::ToDo;
    s.IndemnityEnabled = false;
    // Under rules with a free child membership a minor needs no membership decision.
    const TaskMark membership = ReadEventFees(settings).Child > 0 || !MinorNoticeShown(s) ? TaskMark::ToDo
                                                                                          : TaskMark::NotNeeded;
    s.EventMemberMark = membership;
    s.AffiliateMemberMark = membership;
    s.EventMemberEnabled = true;
    s.AffiliateMemberEnabled = true;
}

void RefreshForRegistryRecord(SignInState &s, const RegistryPerson &person, const QDateTime &now,
                              const SignInSettings &settings)
{
    if (!person.Present)
        return;
    if (MembershipIsCurrent(person, now)) {
        s.EventMemberMark = TaskMark::NotNeeded;
        s.AffiliateMemberMark = TaskMark::NotNeeded;
        s.EventMemberEnabled = false;
        s.AffiliateMemberEnabled = false;
        s.IndemnityEnabled = false;
    }
    if (settings.Australia && !s.EventMemberEnabled && IndemnityOutOfDate(person, now.date()))
        s.IndemnityEnabled = true;
}

void EventMemberAnswered(SignInState &s, bool shiftDown, bool yes, const SignInSettings &settings)
{
    s.FeeSuppressed = shiftDown;
    if (yes) {
        s.EventMemberMark = TaskMark::Done;
        s.AffiliateMemberMark = TaskMark::NotNeeded;
    } else {
        s.EventMemberMark = TaskMark::ToDo;
        s.AffiliateMemberMark = TaskMark::ToDo;
    }
    RecomputeAmount(s, settings);
}

void AffiliateConfirmed(SignInState &s, const QString &affiliateName, const QString &memberNumber,
                        const SignInSettings &settings)
{
    s.AffiliateName = affiliateName;
    s.AffiliateMemberNumber = memberNumber;
    s.EventMemberMark = TaskMark::NotNeeded;
    s.AffiliateMemberMark = TaskMark::Done;
    // An affiliate needs an Australian indemnity.
    if (settings.Australia)
        s.IndemnityEnabled = true;
    RecomputeAmount(s, settings);
}

void IndemnityAnswered(SignInState &s, bool yes)
{
    s.IndemnityMark = yes ? TaskMark::Done : TaskMark::ToDo;
}

// ---- amount and payment ----

void RecomputeAmount(SignInState &s, const SignInSettings &settings)
{
    ShowPaymentBox(s, AmountDue(s, settings));
}

QString PaymentCaption(Cents amount)
{
    if (amount > 0)
        return QStringLiteral("Funds owed: ") + FormatCurrency(amount) + QStringLiteral(" - how paid?");
    if (amount < 0)
        return QStringLiteral("REFUND DUE: ") + FormatCurrency(-amount) + QStringLiteral(" - how refunded?");
    return QString();
}

void ShowPaymentBox(SignInState &s, Cents amount)
{
    s.Amount = amount;
    s.PaymentCaption = PaymentCaption(amount);
    if (amount == 0) {
        s.PaymentBoxOpen = false;
        return;
    }
    s.PaymentBoxOpen = true;
    s.HowPaid.clear();
    s.PaymentMark = TaskMark::ToDo;
}

void ChoosePayment(SignInState &s, const QString &method)
{
    s.HowPaid = method;
    s.TransactionNumber.clear();
    s.PaymentMark = TaskMark::Done;
}

std::optional<Cents> ReadOwedAmountText(QStringView text)
{
    const std::optional<double> dollars = ReadMoneyText(text);
    if (!dollars || *dollars == -10000.0)
        return std::nullopt;
    return CentsFromDollars(*dollars);
}

bool AcceptOwedAmount(SignInState &s, const QString &text, const SignInSettings &settings)
{
    const std::optional<Cents> amount = ReadOwedAmountText(text);
    if (!amount)
        return false;
    s.BookingOwed = *amount;
    // The box shows what Save records: the fee is added when it is charged.
    RecomputeAmount(s, settings);
    return true;
}

// ---- group sum ----

void NoteSavedAmount(SignInState &s, Cents amount)
{
    s.LastAmount = amount;
    s.GroupSum += amount;
}

void GroupSumClick(SignInState &s)
{
    s.GroupSum = s.GroupSum == s.LastAmount ? 0 : s.LastAmount;
}

QString GroupSumText(const SignInState &s)
{
    return FormatCurrency(s.GroupSum);
}

// ---- the status a sign-in records ----

MembershipRecord MembershipStatus(const SignInState &s, const SignInSettings &settings)
{
    const RegistryPerson &person = s.Registry;
    const QString registryNumber = s.RegistryMatch ? person.MemberNumber : QString();
    if (s.EventMemberMark == TaskMark::Done)
        return {QStringLiteral("Event"), registryNumber};
    if (s.AffiliateMemberMark == TaskMark::Done)
        return {s.AffiliateName, s.AffiliateMemberNumber};
    if (s.RegistryMatch) {
        // New Zealand members carry the marker -1 as their indemnity date.
        const TDateTime indemnity = person.IndemnityDate.value_or(0);
        if (settings.Australia && indemnity < 0)
            return {QStringLiteral("MRV NZ Inc."), registryNumber};
        if (!settings.Australia && indemnity >= 0)
            return {QStringLiteral("MRV Ltd (Australia)"), registryNumber};
        return {QStringLiteral("Current"), registryNumber};
    }
    return {QStringLiteral("Event"), QString()};
}
