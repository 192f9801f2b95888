#include "SignInMoney.h"

#include "util/Money.h"

#include <cmath>

namespace {

// Whole dollars with a comma between groups of three digits, then two decimals.
QString digits(Cents magnitude, bool separators)
{
    QString whole = QString::number(magnitude / 100);
    if (separators)
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, u',');
    return whole + u'.' + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// The magnitude of an amount; amounts are far below the ends of the range (MaxMoneyAmount).
Cents magnitudeOf(Cents amount)
{
    return amount < 0 ? -amount : amount;
}

} // namespace

Cents CentsFromDollars(double dollars)
{
    return Cents(std::llround(dollars * 100.0));
}

std::optional<Cents> ReadCents(QStringView text)
{
    const std::optional<double> dollars = ReadMoneyText(text);
    if (!dollars)
        return std::nullopt;
    return CentsFromDollars(*dollars);
}

QString FormatCurrency(Cents amount)
{
    return (amount < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + digits(magnitudeOf(amount), true);
}

QString FormatAmount(Cents amount)
{
    return (amount < 0 ? QStringLiteral("-") : QString()) + digits(magnitudeOf(amount), true);
}

QString FormatPlainAmount(Cents amount)
{
    return (amount < 0 ? QStringLiteral("-") : QString()) + digits(magnitudeOf(amount), false);
}
