// The affiliate dialog's rules.
#include "Affiliate.h"

#include "util/mrvaUtils.h"

QStringList AffiliateSocieties()
{
    return {QStringLiteral("MRV Inc. (USA)"), QStringLiteral("OVKs etc (Farrowmere)"), QString()};
}

int AffiliateSetUpChoice(const QString &name)
{
    const QStringList societies = AffiliateSocieties();
    if (!name.isEmpty())
        for (int i = 0; i < societies.size(); ++i)
            if (SameTextNoCase(societies[i], name))
                return i;
    return 0;
}

AffiliateNumberCheck CheckAffiliateNumber(const QString &text)
{
    if (text.isEmpty())
        return AffiliateNumberCheck::Empty;
    bool above = false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return AffiliateNumberCheck::NotAboveZero;
        above = above || c != u'0';
    }
    if (!above)
        return AffiliateNumberCheck::NotAboveZero;
    return text.size() > AffiliateNumberWidth ? AffiliateNumberCheck::TooLong : AffiliateNumberCheck::Valid;
}

bool AffiliateOkEnabled(int chosen, const QString &number)
{
    return chosen >= 0 && chosen < AffiliateSocieties().size()
           && CheckAffiliateNumber(number) == AffiliateNumberCheck::Valid;
}

QString AffiliateWarningText(const QString &number)
{
    switch (CheckAffiliateNumber(number)) {
    case AffiliateNumberCheck::Empty: return QString();
    case AffiliateNumberCheck::TooLong: return QStringLiteral("At most %1 digits").arg(AffiliateNumberWidth);
    case AffiliateNumberCheck::NotAboveZero:
    case AffiliateNumberCheck::Valid: break;
    }
    return QStringLiteral("Please check expiry date before clicking OK");
}
