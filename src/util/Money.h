#pragma once
// The one reader of amount texts: plain decimal numbers such as "45.50", "$1,200.00" or
// "-$5", as people and the registries write them.
#include <QByteArrayView>
#include <QStringView>
#include <optional>

// The largest amount the program takes, in dollars either way: far above any fee or
// payment, and small enough that whole dollars and cents stay exact in every form the
// program converts an amount to.
inline constexpr double MaxMoneyAmount = 1e12;

// The amount a text holds, or no value. Accepted: surrounding white space, then a sign
// and a "$" in either order (each optional), then digits with an optional decimal point
// and fraction. The whole part may carry thousands separators, each followed by exactly
// three digits ("1,200" but not "1,20" or "12,00,000"). Not numbers: exponents, "inf",
// "nan", hexadecimal, an empty text, anything else, and amounts beyond MaxMoneyAmount.
std::optional<double> ReadMoneyText(QStringView text);
std::optional<double> ReadMoneyText(QByteArrayView text); // ASCII; other bytes are not part of a number
