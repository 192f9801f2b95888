#pragma once
// Money at the gate: whole cents, read once from the texts people type and the
// booking file, and written with two decimals (and thousands separators where the
// text is for people).
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

using Cents = qint64;

// Dollars to cents, rounded to the nearest cent (half a cent away from zero).
Cents CentsFromDollars(double dollars);

// The amount a text holds (ReadMoneyText's rules: "12.50", "$1,244.50", "-15"), in cents.
std::optional<Cents> ReadCents(QStringView text);

// "$1,244.50", "$0.00", "-$15.00": the currency form of the payment box and the group sum.
QString FormatCurrency(Cents amount);

// "1,244.50", "-15.00": the amount as the gate record's PaidRefunded holds it.
QString FormatAmount(Cents amount);

// "10.00", "1244.50", "-15.00": two decimals, no separators; the fee boxes, the gate
// record's EventMembershipFee and the owed-amount edit.
QString FormatPlainAmount(Cents amount);
