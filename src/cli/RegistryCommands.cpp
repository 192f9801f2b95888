// registry-import and fetch: the registry's record import and the whole fetch, without the window.
#include "CliCommand.h"
#include "CliPrompter.h"
#include "CsvOutput.h"
#include "platform/Clock.h"
#include "platform/CurlHttp.h"
#include "platform/NullServices.h"
#include "platform/TollwardError.h"
#include "registry/RegistryFetch.h"
#include "registry/dmMRVAReg.h"
#include "registry/dmMRVNZREG.h"
#include "util/IniFile.h"
#include "util/MiscSettings.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QFileInfo>

namespace {

bool takeFlag(QStringList &args, const QString &flag)
{
    return args.removeAll(flag) > 0;
}

QString takeOption(QStringList &args, const QString &option, const QString &usage)
{
    const qsizetype at = args.indexOf(option);
    if (at < 0)
        return QString();
    if (at + 1 >= args.size())
        throw TollwardError(QStringLiteral("Usage: tollward-data %1").arg(usage));
    const QString value = args[at + 1];
    args.remove(at, 2);
    return value;
}

// Written record by record: the table is complete, and a large one is not held twice.
void printTable(TClientDataSet &table, bool withCalculated)
{
    std::vector<TField *> fields;
    QStringList names;
    for (TField *field : table.Fields()) {
        if (field->FieldKind() == TFieldKind::fkCalculated && !withCalculated)
            continue;
        fields.push_back(field);
        names << field->FieldName();
    }
    CsvStream out;
    out.addRecord(names);
    QStringList values;
    for (table.First(); !table.Eof(); table.Next()) {
        values.clear();
        for (TField *field : fields)
            values << (field->FieldKind() == TFieldKind::fkCalculated ? field->DisplayText() : field->AsString());
        out.addRecord(values);
    }
}

template <typename Module>
void importAndPrint(Module &registry, const QString &fileName, Prompter &prompter, bool calc)
{
    registry.cdsMembers.CreateDataSet();
    // Line by line as the file is read: a large file is never held beside its table.
    RegistryLineImport import(registry.cdsMembers, registry, prompter);
    registry.ImportRunning = true;
    ReadByteFileLines(fileName, [&import](const QByteArray &line) { import.addLine(line); });
    registry.ImportRunning = false;
    printTable(registry.cdsMembers, calc);
}

// No download happens in an import.
int registryImportCommand(const QStringList &arguments)
{
    const QString usage = QStringLiteral("registry-import au|nz FILE [--groups GROUPS.csv] [--calc]");
    QStringList args = arguments;
    const bool calc = takeFlag(args, QStringLiteral("--calc"));
    const QString groups = takeOption(args, QStringLiteral("--groups"), usage);
    if (args.size() != 2 || (args[0] != QLatin1String("au") && args[0] != QLatin1String("nz")))
        throw TollwardError(QStringLiteral("Usage: tollward-data %1").arg(usage));
    if (!QFileInfo(args[1]).isFile())
        throw TollwardError(QStringLiteral("The file \"%1\" does not exist.").arg(args[1]));

    CliPrompter prompter;
    SystemClock clock;
    NoHttp http;
    if (args[0] == QLatin1String("au")) {
        TdmMRVA registry(prompter, clock, http);
        if (!groups.isEmpty())
            registry.LoadGroupOfficers(groups);
        importAndPrint(registry, args[1], prompter, calc);
    } else {
        TdmMRVNZ registry(prompter, clock, http);
        importAndPrint(registry, args[1], prompter, calc);
    }
    return 0;
}

int fetchCommand(const QStringList &arguments)
{
    const QString usage = QStringLiteral("fetch SETTINGS.INI [--registry FILE] [TEST]");
    QStringList args = arguments;
    const bool test = takeFlag(args, QStringLiteral("TEST"));
    QString registryFile = takeOption(args, QStringLiteral("--registry"), usage);
    if (args.size() != 1)
        throw TollwardError(QStringLiteral("Usage: tollward-data %1").arg(usage));
    const QString settingsName = ExistingSettingsFile(args[0]);
    const MiscSettings settings = ReadMiscSettings(IniFile::load(settingsName));
    ApplyMiscSettings(settings);
    if (registryFile.isEmpty())
        registryFile = ProgramFolder() + QStringLiteral("MembersTollward.dat");

    CliPrompter prompter;
    SystemClock clock;
    CurlHttp http;
    TdmMRVNZ nzRegistry(prompter, clock, http);
    TdmMRVA registry(prompter, clock, http);
    const QString caFile = settings.registryCAFile.isEmpty()
                               ? QString()
                               : ResolvePath(ExtractFilePath(settingsName), settings.registryCAFile);
    registry.Connection.host = settings.registryHostAU;
    registry.Connection.caFile = caFile;
    nzRegistry.Connection.host = settings.registryHostNZ;
    nzRegistry.Connection.caFile = caFile;
    registry.Connection.limits = nzRegistry.Connection.limits = settings.registryLimits;
    registry.SetRegistryFile(registryFile);
    registry.OpenRegistry(registryFile, settings.fetchUser, settings.fetchPwd);

    RegistryFetch fetch(registry, nzRegistry, prompter, clock);
    fetch.SetStatusText = [](const QString &text) { WriteStdout(text + QLatin1Char('\n')); };
    bool fetchedData = false;
    fetch.Run(test, fetchedData); // an error ends it here: nothing is written
    if (fetchedData)
        SaveTableFile(registry.cdsMembers, registryFile);
    return 0;
}

const CliRegistrar registryImport({QStringLiteral("registry-import"),
                                   QStringLiteral("au|nz FILE [--groups GROUPS.csv] [--calc]"), registryImportCommand});
const CliRegistrar fetch({QStringLiteral("fetch"), QStringLiteral("SETTINGS.INI [--registry FILE] [TEST]"),
                          fetchCommand});

} // namespace
