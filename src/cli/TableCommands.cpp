// dump, lines, scramble, convert: the table and line files, read without the window.
#include "CliCommand.h"
#include "CliPrompter.h"
#include "CsvOutput.h"
#include "platform/TollwardError.h"
#include "table/TClientDataSet.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QFileInfo>

namespace {

void expectArguments(const QStringList &args, int count, const QString &usage)
{
    if (args.size() != count)
        throw TollwardError(QStringLiteral("Usage: tollward-data %1").arg(usage));
}

void requireFile(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        throw TollwardError(QStringLiteral("The file \"%1\" does not exist.").arg(fileName));
}

// A table file, its legacy ".xml" copy when the file itself is missing, or a legacy
// ".xml" file named directly. False when the content could not be loaded: the core has
// then reported it through the prompter.
bool loadTable(TClientDataSet &table, const QString &fileName, CliPrompter &prompter)
{
    const bool namedXml = fileName.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive);
    const QString xmlName = namedXml ? fileName : ChangeFileExt(fileName, QStringLiteral(".xml"));
    const bool legacy = namedXml || !QFileInfo(fileName).isFile();
    if (legacy && !QFileInfo(xmlName).isFile()) {
        if (namedXml)
            requireFile(fileName);
        throw TollwardError(
            QStringLiteral("The file \"%1\" does not exist, nor does its legacy copy \"%2\".").arg(fileName, xmlName));
    }
    // Any file can be named here: the message about damaged gate records would mislead
    // for one that holds no table at all.
    if (legacy && !IsLegacyTableFile(xmlName))
        throw TollwardError(QStringLiteral("The file \"%1\" is not a table file that Tollward reads.").arg(xmlName));
    if (!legacy && !IsTableFile(fileName))
        throw TollwardError(QStringLiteral("The file \"%1\" is not a table file that Tollward reads, or it "
                                           "was scrambled with another key (the setting ScrambleKey).")
                                .arg(fileName));
    if (namedXml)
        LoadLegacyTableFile(table, fileName, prompter);
    else
        LoadTableFile(table, fileName, prompter);
    return prompter.errorCount() == 0 && table.Active();
}

int dumpCommand(const QStringList &args)
{
    const bool fields = !args.isEmpty() && args.front() == QLatin1String("--fields");
    const QStringList rest = fields ? args.mid(1) : args;
    expectArguments(rest, 1, QStringLiteral("dump [--fields] FILE"));

    CliPrompter prompter;
    TClientDataSet table;
    if (!loadTable(table, rest.front(), prompter))
        return 1;

    CsvOutput out;
    if (fields) {
        out.addRecord({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Width")});
        const TFieldDefs &defs = table.FieldDefs();
        for (int i = 0; i < defs.Count(); ++i) {
            const TFieldDef &def = defs[i];
            const QString width = def.DataType == TFieldType::ftString ? QString::number(def.Size) : QString();
            out.addRecord({def.Name, FieldTypeName(def.DataType), width});
        }
        out.writeToStdout();
        return 0;
    }

    // Stored order: the table as loaded has no index and no filter.
    QStringList names;
    for (const TField *field : table.Fields())
        names << field->FieldName();
    out.addRecord(names);
    QStringList values;
    for (table.First(); !table.Eof(); table.Next()) {
        values.clear();
        for (const TField *field : table.Fields())
            values << field->AsString();
        out.addRecord(values);
    }
    out.writeToStdout();
    return 0;
}

int linesCommand(const QStringList &args)
{
    expectArguments(args, 1, QStringLiteral("lines FILE"));
    requireFile(args.front());
    WriteStdout(JoinLines(LoadLinesFile(args.front())));
    return 0;
}

int scrambleCommand(const QStringList &args)
{
    expectArguments(args, 2, QStringLiteral("scramble IN OUT"));
    SaveLinesFile(ReadTextFileLines(args[0]), args[1]);
    return 0;
}

int convertCommand(const QStringList &args)
{
    expectArguments(args, 2, QStringLiteral("convert IN OUT"));
    CliPrompter prompter;
    TClientDataSet table;
    if (!loadTable(table, args[0], prompter))
        return 1;
    SaveTableFile(table, args[1]);
    return 0;
}

const CliRegistrar dump({QStringLiteral("dump"), QStringLiteral("[--fields] FILE"), dumpCommand});
const CliRegistrar lines({QStringLiteral("lines"), QStringLiteral("FILE"), linesCommand});
const CliRegistrar scramble({QStringLiteral("scramble"), QStringLiteral("IN OUT"), scrambleCommand});
const CliRegistrar convert({QStringLiteral("convert"), QStringLiteral("IN OUT"), convertCommand});

} // namespace
