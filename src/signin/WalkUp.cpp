// Walk-up registration: price list, the dialog's rules, booking ID and the walk-up line.
#include "WalkUp.h"

#include "Membership.h"
#include "gate/dmTollward.h"
#include "platform/TollwardError.h"
#include "table/TClientDataSet.h"
#include "util/mrvaUtils.h"

#include <QRandomGenerator>

// ---- the price list ----

CasualPriceList ReadCasualPrices(const QStringList &entries)
{
    CasualPriceList prices;
    prices.Entries = entries;
    for (const QString &entry : entries) {
        QString name, value;
        TdmGate::SplitEntry(entry, name, value);
        if (SameTextNoCase(name, u"Days"))
            prices.DayText = value;
        else
            prices.TypeLabels.append(name);
    }
    return prices;
}

QString CasualTypeValue(const CasualPriceList &prices, const QString &label)
{
    for (const QString &entry : prices.Entries) {
        QString name, value;
        TdmGate::SplitEntry(entry, name, value);
        if (SameTextNoCase(name, label))
            return value;
    }
    return QString();
}

QStringList CasualDayLabels(const QString &dayText)
{
    return SplitCommaText(dayText);
}

QList<int> TodaysDays(const QStringList &labels, const QString &abbreviatedDayName)
{
    QList<int> chosen;
    for (int i = 0; i < labels.size(); ++i)
        if (SameTextNoCase(labels[i], QStringView(abbreviatedDayName).left(labels[i].size())))
            chosen.append(i);
    return chosen;
}

// ---- fee and e-mail ----

QString ShortestAmountText(Cents amount)
{
    const QString sign = amount < 0 ? QStringLiteral("-") : QString();
    const Cents whole = (amount < 0 ? -amount : amount);
    QString text = sign + QString::number(whole / 100);
    const Cents cents = whole % 100;
    if (cents == 0)
        return text;
    text += u'.' + QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
    if (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

CasualFee CasualFeeFor(const QString &label, const QString &typeValue, const QString &priceRest, bool fullEvent,
                       const QList<int> &chosenDays)
{
    CasualFee fee;
    if (fullEvent) {
        fee.Text = TextBeforeComma(priceRest);
        return fee;
    }
    QStringList dayFees = SplitCommaText(priceRest);
    if (dayFees.isEmpty()) {
        fee.Error = QStringLiteral("The walk-up price \"") + label + u'=' + typeValue
                    + QStringLiteral("\" has no fees for a day trip.\r\n- a [CasualPrices] entry needs the age code, "
                                     "the full-event fee and one fee per day, for example 18 and over=A,40,15,20,20");
        return fee;
    }
    dayFees.removeFirst(); // the full-event fee
    Cents sum = 0;
    for (const int day : chosenDays)
        if (day >= 0 && day < dayFees.size())
            sum += ReadCents(dayFees[day]).value_or(0);
    fee.Text = ShortestAmountText(sum);
    return fee;
}

bool IsValidEmail(const QString &text)
{
    return text.contains(u'@') && text.contains(u'.') && text.size() > 4;
}

// ---- the walk-up dialog ----

namespace {

// The fee rule acts only once there is something to price.
QString applyFeeRule(CasualDialogState &s)
{
    if (s.Type < 0 || (!s.FullEvent && s.ChosenDays.isEmpty()))
        return QString();
    const QString label = s.Prices.TypeLabels.value(s.Type);
    const CasualFee fee = CasualFeeFor(label, CasualTypeValue(s.Prices, label), s.PriceRest, s.FullEvent, s.ChosenDays);
    if (fee.Error.isEmpty())
        s.Fee = fee.Text;
    return fee.Error;
}

QString chosenDayLabels(const CasualDialogState &s)
{
    QStringList labels;
    for (const int day : s.ChosenDays)
        labels.append(s.Days.value(day));
    return labels.join(u',');
}

} // namespace

QString SetUpCasual(CasualDialogState &s, const QStringList &priceList, const QString &name, const QString &email,
                    bool adult, const QString &today)
{
    s = CasualDialogState();
    s.Name = name;
    s.Email = email;
    s.Prices = ReadCasualPrices(priceList);
    if (adult && !s.Prices.TypeLabels.isEmpty())
        s.Type = 0;
    s.Days = CasualDayLabels(s.Prices.DayText);
    s.ChosenDays = TodaysDays(s.Days, today);
    s.DayInfo = chosenDayLabels(s);
    if (s.Days.isEmpty()) {
        s.FullEvent = true;
        s.DayTripOffered = false;
    }
    return ChooseCasualAttendance(s, s.FullEvent);
}

QString ChooseCasualAttendance(CasualDialogState &s, bool fullEvent)
{
    s.FullEvent = fullEvent || !s.DayTripOffered;
    if (s.FullEvent) {
        s.AttendanceWord = CasualFullWord;
        s.DayInfo.clear();
        s.ChosenDays.clear();
    } else {
        s.AttendanceWord = CasualDayWord;
    }
    // The type rule runs the fee rule.
    return ChooseCasualType(s, s.Type);
}

QString ChooseCasualType(CasualDialogState &s, int type)
{
    s.Type = type >= 0 && type < s.Prices.TypeLabels.size() ? type : -1;
    if (s.Type < 0)
        return QString();
    QString age, rest;
    SplitAtText(CasualTypeValue(s.Prices, s.Prices.TypeLabels[s.Type]), QStringLiteral(","), age, rest);
    s.AgeCode = age;
    s.PriceRest = rest;
    return applyFeeRule(s);
}

QString ChooseCasualDays(CasualDialogState &s, const QList<int> &days)
{
    s.ChosenDays.clear();
    if (s.FullEvent) // the list is disabled then
        return QString();
    for (const int day : days)
        if (day >= 0 && day < s.Days.size() && !s.ChosenDays.contains(day))
            s.ChosenDays.append(day);
    std::sort(s.ChosenDays.begin(), s.ChosenDays.end());
    // The days stay in step with the choice even when the price list cannot price it.
    s.DayInfo = chosenDayLabels(s);
    return applyFeeRule(s);
}

bool CasualOkEnabled(const CasualDialogState &s)
{
    return s.Type >= 0 && !s.Name.isEmpty() && IsValidEmail(s.Email) && (s.FullEvent || !s.ChosenDays.isEmpty())
           && ReadCents(s.Fee).has_value();
}

bool CasualEmailErrorShown(const CasualDialogState &s)
{
    return !s.Email.isEmpty() && !IsValidEmail(s.Email);
}

WalkUpResults CasualResults(const CasualDialogState &s)
{
    WalkUpResults r;
    r.Name = s.Name;
    r.TypeLabel = s.Prices.TypeLabels.value(s.Type);
    r.TypeText = s.AgeCode + u' ' + s.AttendanceWord;
    r.Fee = s.Fee;
    r.DayInfo = s.DayInfo;
    r.Email = s.Email;
    return r;
}

// ---- the walk-up line ----

QSet<QString> TakenBookingIDs(TClientDataSet &bookings, TClientDataSet &gateRecords)
{
    QSet<QString> taken;
    for (TClientDataSet *table : {&bookings, &gateRecords}) {
        if (!table->Active())
            continue;
        const TField *id = table->FindField(QStringLiteral("Booking ID"));
        if (!id)
            continue;
        table->ForEachRecord([&] { taken.insert(id->AsString()); });
    }
    return taken;
}

QString NewWalkUpBookingID(const QSet<QString> &taken, QRandomGenerator &random)
{
    constexpr quint32 numbers = 100000;
    const auto id = [](quint32 number) { return QStringLiteral("Casual") + QString::number(number); };
    qsizetype free = numbers;
    for (const QString &value : taken) {
        // Only the IDs a draw can give count against the numbers left.
        bool ok = false;
        const uint number = value.startsWith(QLatin1String("Casual")) ? value.mid(6).toUInt(&ok) : 0;
        if (ok && number < numbers && value == id(number))
            --free;
    }
    if (free == 0)
        throw TollwardError(QStringLiteral("Every walk-up booking ID from Casual0 to Casual99999 is taken already."));
    for (;;) {
        const QString candidate = id(random.bounded(numbers));
        if (!taken.contains(candidate))
            return candidate;
    }
}

QStringList WalkUpFieldNames()
{
    return {QStringLiteral("Mundane Name"), QStringLiteral("Age Category"), QStringLiteral("Email"),
            QStringLiteral("Booking Type"), QStringLiteral("Booking ID"),   QStringLiteral("Owed")};
}

SummaryResult WalkUpConfirmed(SignInState &s, const TdmGate &gate, QStringList &bookingLines,
                              const WalkUpResults &results, const QString &bookingId, const SignInSettings &settings)
{
    // Built on a copy, so a field that cannot be set leaves the list as it was.
    QStringList lines = bookingLines;
    // A walk-up entered again: the line made the time before is the last one, and goes.
    if (s.WalkUpLine != -1 && s.WalkUpLine == lines.size() - 1)
        lines.removeLast();
    const int line = int(lines.size());
    lines.append(QString(90, u','));
    QStringList row;
    gate.PresetWalkUpRow(line, lines, row);
    const QStringList values{results.Name, results.TypeLabel, results.Email, results.TypeText + u' ' + results.DayInfo,
                             bookingId,    results.Fee};
    const QStringList names = WalkUpFieldNames();
    for (qsizetype i = 0; i < names.size(); ++i)
        gate.SetCasualField(names[i], values[i], line, lines, row);
    bookingLines = std::move(lines);

    // The walk-up is a person of their own: only a registry record accepted for them, with what
    // it decided of their membership, and an affiliate membership confirmed for them stay.
    const PersonOnScreen before = s;
    s.DropPerson();
    if (before.RegistryMatch) {
        s.RegistryMatch = true;
        s.Registry = before.Registry;
        s.EventMemberMark = before.EventMemberMark;
        s.AffiliateMemberMark = before.AffiliateMemberMark;
        s.IndemnityMark = before.IndemnityMark;
        s.EventMemberEnabled = before.EventMemberEnabled;
        s.AffiliateMemberEnabled = before.AffiliateMemberEnabled;
        s.IndemnityEnabled = before.IndemnityEnabled;
        s.FeeSuppressed = before.FeeSuppressed;
    }
    s.WalkUpName = results.Name;
    s.WalkUpMark = TaskMark::Done;
    s.WalkUpLine = line;
    s.CurrentBookingRow = row;
    if (!s.RegistryMatch)
        ResetMembership(s, settings);
    s.NoSelection = false;
    SummaryResult summary = BuildSummary(s, gate, bookingLines, settings);
    // The summary forgets an affiliate, as for any new person; this one was confirmed for them.
    if (before.AffiliateMemberMark == TaskMark::Done) {
        s.AffiliateMemberMark = TaskMark::Done;
        s.EventMemberMark = before.EventMemberMark;
        s.IndemnityEnabled = before.IndemnityEnabled;
        s.IndemnityMark = before.IndemnityMark;
        s.AffiliateName = before.AffiliateName;
        s.AffiliateMemberNumber = before.AffiliateMemberNumber;
    }
    return summary;
}
