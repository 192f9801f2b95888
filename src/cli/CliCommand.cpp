#include "CliCommand.h"

#include "platform/TollwardError.h"
#include "util/IniFile.h"
#include "util/MiscSettings.h"
#include "util/mrvaUtils.h"

#include <QFileInfo>
#include <algorithm>

namespace {
// A function-local static, so registrars in any file may run before this one's statics.
std::vector<CliCommand> &registry()
{
    static std::vector<CliCommand> commands;
    return commands;
}
QString &settingsFile()
{
    static QString name;
    return name;
}
} // namespace

void SetCliSettingsFile(const QString &fileName)
{
    settingsFile() = fileName;
}

QString CliSettingsFile()
{
    return settingsFile();
}

void RegisterCliCommand(CliCommand command)
{
    auto &commands = registry();
    const auto at = std::lower_bound(commands.begin(), commands.end(), command.name,
                                     [](const CliCommand &c, const QString &name) { return c.name < name; });
    commands.insert(at, std::move(command));
}

const std::vector<CliCommand> &CliCommands()
{
    return registry();
}

const CliCommand *FindCliCommand(const QString &name)
{
    for (const CliCommand &command : registry())
        if (command.name == name)
            return &command;
    return nullptr;
}

QString ExistingSettingsFile(const QString &given)
{
    const QString name = QFileInfo(given).absoluteFilePath();
    if (!QFileInfo(name).isFile())
        throw TollwardError(QStringLiteral("The settings file \"%1\" does not exist.").arg(given));
    return name;
}

QString CliSharedGatesFolder()
{
    const QString settings = CliSettingsFile();
    if (settings.isEmpty())
        return QString();
    const QString shared = ReadMiscSettings(IniFile::load(settings)).sharedGatesFolder;
    return shared.isEmpty() ? QString() : ResolvePath(ExtractFilePath(settings), shared);
}
