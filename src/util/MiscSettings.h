#pragma once
// The [MiscSettings] values that the window and tollward-data both need: read
// from the settings file at start, each with its default; only SharedGatesFolder is set by
// the window (the Setup page) and written back.
#include "platform/Http.h"

#include <QByteArray>
#include <QString>

class IniFile;

inline constexpr char MiscSettingsSection[] = "MiscSettings";

struct MiscSettings {
    QByteArray scrambleKey = QByteArray::fromHex("5C0EA731");
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString registryHostAU = QStringLiteral("registry.mrv.org.au"); // host or host:port
    QString registryHostNZ = QStringLiteral("registry.mrv.org.nz");
    QString registryCAFile; // empty: the system's store
    QString supportEmail = QStringLiteral("tollward-support@example.org");
    QString registrySiteAU = QStringLiteral("https://www.mrv.org.au");
    QString registrySiteNZ = QStringLiteral("https://www.mrv.org.nz");
    QString fetchUser;
    QString fetchPwd; // already unscrambled
    // Each registry download's limits; a whole number above 0 replaces a default:
    // RegistryTimeLimit (seconds, 300), RegistryLowSpeedLimit (bytes a second, 1024) with
    // RegistryLowSpeedTime (seconds, 60), RegistryMaxAnswerSize (bytes, 268435456).
    DownloadLimits registryLimits;
    // SharedGatesFolder: the folder the event's gate computers keep in sync; empty: none.
    QString sharedGatesFolder;
};

// A key that is missing or empty keeps its default; a ScrambleKey that is not
// eight hex digits as well, since a half-read key would garble every table file.
MiscSettings ReadMiscSettings(const IniFile &ini);

// Puts the process-wide values in force: scramble key, short date format, support address.
void ApplyMiscSettings(const MiscSettings &settings);
