#include "Money.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

inline char16_t unit(QChar c)
{
    return c.unicode();
}

inline char16_t unit(char c)
{
    return static_cast<unsigned char>(c);
}

inline bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

inline bool isBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

template <typename View>
std::optional<double> readMoney(View text)
{
    qsizetype pos = 0, end = text.size();
    while (pos < end && isBlank(unit(text[pos])))
        ++pos;
    while (end > pos && isBlank(unit(text[end - 1])))
        --end;
    auto at = [&](qsizetype i) { return i < end ? unit(text[i]) : char16_t(0); };

    // The digits and the point go to a plain C number, which from_chars reads exactly.
    std::string number;
    bool sign = false, dollar = false;
    for (;;) {
        const char16_t c = at(pos);
        if ((c == u'-' || c == u'+') && !sign) {
            sign = true;
            if (c == u'-')
                number += '-';
        } else if (c == u'$' && !dollar) {
            dollar = true;
        } else {
            break;
        }
        ++pos;
    }

    // Whole part: digits, or groups of three behind separators after a first group of one to three.
    qsizetype digits = 0, group = 0;
    bool grouped = false;
    for (; pos < end; ++pos) {
        const char16_t c = at(pos);
        if (isDigit(c)) {
            number += char(c);
            ++digits;
            ++group;
        } else if (c == u',' && group > 0 && (grouped ? group == 3 : group <= 3)) {
            grouped = true;
            group = 0;
        } else {
            break;
        }
    }
    if (grouped && group != 3)
        return std::nullopt;
    if (at(pos) == u'.') {
        number += '.';
        for (++pos; pos < end && isDigit(at(pos)); ++pos) {
            number += char(at(pos));
            ++digits;
        }
    }
    if (digits == 0 || pos != end)
        return std::nullopt;

    double value = 0;
    const auto [stop, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || stop != number.data() + number.size())
        return std::nullopt;
    if (!(std::fabs(value) <= MaxMoneyAmount))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> ReadMoneyText(QStringView text)
{
    return readMoney(text);
}

std::optional<double> ReadMoneyText(QByteArrayView text)
{
    return readMoney(text);
}
