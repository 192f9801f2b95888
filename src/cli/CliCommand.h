#pragma once
// The commands of tollward-data. Each command file registers its commands with a
// static CliRegistrar, so adding a command touches no other file.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct CliCommand {
    QString name;
    QString usage; // the arguments, for the usage text: "FILE", "IN OUT"
    // Arguments after the command name; returns the exit code. Throws TollwardError on failure.
    std::function<int(const QStringList &args)> run;
};

void RegisterCliCommand(CliCommand command);
const std::vector<CliCommand> &CliCommands(); // in name order
const CliCommand *FindCliCommand(const QString &name);

struct CliRegistrar {
    explicit CliRegistrar(CliCommand command) { RegisterCliCommand(std::move(command)); }
};

// The settings file a command was given, as an absolute name; TollwardError when it is not there.
QString ExistingSettingsFile(const QString &given);

// The settings file named by the global option --settings, as an absolute name; empty when none.
void SetCliSettingsFile(const QString &fileName);
QString CliSettingsFile();
// The SharedGatesFolder of that settings file, resolved against its folder; empty when there
// is no settings file or it names none.
QString CliSharedGatesFolder();
