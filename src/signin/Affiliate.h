#pragma once
// The affiliate dialog's rules without widgets: the affiliated societies offered, the
// society chosen when the dialog opens, and when its number may be confirmed.
#include <QString>
#include <QStringList>

// The items of lbAffiliate; the empty one stands for a society not listed.
QStringList AffiliateSocieties();

// The gate record keeps this many characters of a member number: a longer card number
// would be stored cut, as another member's number.
inline constexpr int AffiliateNumberWidth = 7;

// The item chosen at set-up: the first that equals the name ignoring case, else the first.
int AffiliateSetUpChoice(const QString &name);

enum class AffiliateNumberCheck {
    Empty,        // nothing typed
    NotAboveZero, // not a whole number written in digits, or 0
    TooLong,      // more digits than the gate record keeps
    Valid,
};
AffiliateNumberCheck CheckAffiliateNumber(const QString &text);

// btnOK: a society chosen (the empty item counts) and a valid number.
bool AffiliateOkEnabled(int chosen, const QString &number);
// lblExpiryWarning's text, shown while a number is typed; empty: hidden.
QString AffiliateWarningText(const QString &number);
