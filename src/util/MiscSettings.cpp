#include "util/MiscSettings.h"

#include "table/DateTime.h"
#include "util/IniFile.h"
#include "util/mrvnzUtils.h"

#include <limits>

namespace {

QString readOr(const IniFile &ini, const char *key, const QString &fallback)
{
    const QString value = ini.readString(QLatin1String(MiscSettingsSection), QLatin1String(key)).trimmed();
    return value.isEmpty() ? fallback : value;
}

bool isHexKey(const QString &text)
{
    if (text.size() != 8)
        return false;
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

template <typename Number>
void readLimit(const IniFile &ini, const char *key, Number &value)
{
    bool ok = false;
    const qlonglong number = readOr(ini, key, QString()).toLongLong(&ok);
    if (ok && number > 0 && number <= std::numeric_limits<Number>::max())
        value = Number(number);
}

} // namespace

MiscSettings ReadMiscSettings(const IniFile &ini)
{
    MiscSettings s;
    const QString key = readOr(ini, "ScrambleKey", QString());
    if (isHexKey(key))
        s.scrambleKey = QByteArray::fromHex(key.toLatin1());
    s.shortDateFormat = readOr(ini, "ShortDateFormat", s.shortDateFormat);
    s.registryHostAU = readOr(ini, "RegistryHostAU", s.registryHostAU);
    s.registryHostNZ = readOr(ini, "RegistryHostNZ", s.registryHostNZ);
    s.registryCAFile = readOr(ini, "RegistryCAFile", s.registryCAFile);
    s.supportEmail = readOr(ini, "SupportEmail", s.supportEmail);
    s.registrySiteAU = readOr(ini, "RegistrySiteAU", s.registrySiteAU);
    s.registrySiteNZ = readOr(ini, "RegistrySiteNZ", s.registrySiteNZ);
    // Names and passwords keep the spaces inside them; only the blanks around them go.
    const QString section = QLatin1String(MiscSettingsSection);
    s.fetchUser = ini.readString(section, QStringLiteral("FetchUser"));
    s.fetchPwd = RotateChars(ini.readString(section, QStringLiteral("FetchPwd")), -PasswordRotationOffset);
    s.sharedGatesFolder = readOr(ini, "SharedGatesFolder", QString());
    readLimit(ini, "RegistryTimeLimit", s.registryLimits.totalSeconds);
    readLimit(ini, "RegistryLowSpeedLimit", s.registryLimits.lowSpeedBytesPerSecond);
    readLimit(ini, "RegistryLowSpeedTime", s.registryLimits.lowSpeedSeconds);
    readLimit(ini, "RegistryMaxAnswerSize", s.registryLimits.maxAnswerBytes);
    return s;
}

void ApplyMiscSettings(const MiscSettings &settings)
{
    SetScrambleKey(settings.scrambleKey);
    SetShortDateFormat(settings.shortDateFormat);
    SetSupportEmail(settings.supportEmail);
}
