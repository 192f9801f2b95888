// TdmGate: the gate records table, its file, the gate record line, sign-in
// identifiers, the export and the day totals.
#include "dmTollward.h"

#include "GateMessages.h"
#include "platform/TollwardError.h"
#include "util/ExportCsv.h"
#include "util/Money.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>

namespace {

QString unusableMessage(const QString &fileName)
{
    return QStringLiteral("The gate records could not be read from:\r\n") + fileName
           + QStringLiteral("\r\n\r\nSo that file is left untouched and nothing more is recorded in it.\r\n"
                            "Please exit this program, rename that file (to create a backup), restart,\r\n"
                            "then continue per usual.");
}

// The amount as the program writes it, thousands separators included; 0 when not an amount.
double readAmount(const QString &text)
{
    return ReadMoneyText(text).value_or(0.0);
}

} // namespace

void TdmGate::LoadGateRecords(const QString &fileName)
{
    m_gateFileName = fileName;
    m_gateLoadFailed = false;
    ++m_generation;
    m_givenMarks.clear();
    m_fileIdentity = FileIdentity();
    m_readFileAgain = false;
    m_fileRecordsReadAgain.clear();
    defineGateTable();
    cdsGate.CreateDataSet();
    if (QFileInfo::exists(fileName)) {
        // Read once: what is loaded is what the next write checks the file against.
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw TollwardError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw TollwardError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
        file.close();
        m_fileIdentity = identityOf(fileName, bytes);
        LoadTableFileBytes(cdsGate, bytes, fileName, m_prompter);
        // The table-file layer has shown its message and closed the table.
        if (!cdsGate.Active())
            m_gateLoadFailed = true;
    }
    refreshFilterFields();
    if (!m_gateLoadFailed) {
        try {
            cdsGate.SetActive(true);
        } catch (const TollwardError &) {
            // Nothing to open: the table stays as it is.
        }
    }
    // The identifiers as loaded: a record inserted in the records editor after a deletion
    // never takes the deleted record's identifier, so its edit log tells the two apart.
    rememberTableIds();
    loadIdMarks();
}

void TdmGate::requireUsableGateRecords() const
{
    if (m_gateLoadFailed || !cdsGate.Active())
        throw TollwardError(unusableMessage(m_gateFileName));
}

void TdmGate::SaveGateRecords(const QString &fileName)
{
    // Never write over a file that could not be read: it is the steward's only copy.
    if (m_gateLoadFailed)
        throw TollwardError(unusableMessage(m_gateFileName));
    if (fileName.isEmpty() || fileName != m_gateFileName) {
        SaveTableFile(cdsGate, fileName); // a copy elsewhere (a combined file), not this module's own
        return;
    }
    QHash<QString, QString> renamed;
    writeOwnGateFile(renamed, IdsChange::Any);
}

QString TdmGate::NextGateID()
{
    // Every record the table holds or held since loading was noted as it was loaded or
    // posted: those a filter hides, and those since deleted, which must not come back.
    const int highest = std::max(m_idMarks.value(UniquePrefix), m_givenMarks.value(UniquePrefix));
    return UniquePrefix + QStringLiteral("%1").arg(highest + 1, 3, 10, QLatin1Char('0'));
}

QString TdmGate::AppendGateRecord(const QString &line)
{
    requireUsableGateRecords();
    const QString nextId = NextGateID();
    const QHash<QString, int> givenBefore = m_givenMarks;
    if (nextId.size() > cdsGate.FieldByName(QStringLiteral("Gate ID")).Size())
        throw TollwardError(GateMessages::noGateIdLeft(nextId));
    cdsGate.Append();
    auto cancelOnFailure = qScopeGuard([this] { cdsGate.Cancel(); });
    cdsGate.FieldByName(QStringLiteral("Gate ID")).SetAsString(nextId);
    QString rest = line;
    bool quoteState = false;
    const int fieldCount = cdsGate.FieldCount();
    for (int k = 1; k < fieldCount && k <= 16 && !rest.isEmpty(); ++k) {
        const qsizetype before = rest.size();
        const QString value = ReadCsvField(rest, quoteState);
        cdsGate.Fields()[size_t(k)]->SetAsString(value);
        if (rest.size() >= before)
            break;
    }
    cdsGate.Post();
    cancelOnFailure.dismiss();
    const QString id = cdsGate.FieldByName(QStringLiteral("Gate ID")).AsString();
    QHash<QString, QString> renamed;
    // A record the file does not hold was not stored: the next save must not write it
    // behind the user's back, nor may it take up its identifier.
    auto withdrawOnFailure = qScopeGuard([&] {
        try {
            if (FindGateRecord(renamed.value(id, id)))
                cdsGate.Delete();
        } catch (...) {
            // The write's own failure is the one reported; a second one must not end the program.
        }
        if (!m_readFileAgain)
            m_givenMarks = givenBefore; // unless the mark on disk already holds it
    });
    writeOwnGateFile(renamed, IdsChange::Appended, id);
    withdrawOnFailure.dismiss();
    const QString stored = renamed.value(id, id);
    if (m_readFileAgain)
        FindGateRecord(stored); // the table was filled anew
    return stored;
}

bool TdmGate::FindGateRecord(const QString &gateId)
{
    cdsGate.First();
    const TField &id = cdsGate.FieldByName(QStringLiteral("Gate ID"));
    while (!cdsGate.Eof()) {
        if (id.AsString() == gateId)
            return true;
        cdsGate.Next();
    }
    return false;
}

void TdmGate::UpdateGateRecord(const QString &numberplate, const QString &notes)
{
    requireUsableGateRecords();
    cdsGate.Edit();
    auto cancelOnFailure = qScopeGuard([this] { cdsGate.Cancel(); });
    cdsGate.FieldByName(QStringLiteral("Numberplate")).SetAsString(numberplate);
    cdsGate.FieldByName(QStringLiteral("GateNotes")).SetAsString(notes);
    cdsGate.Post();
    cancelOnFailure.dismiss();
    QHash<QString, QString> renamed;
    writeOwnGateFile(renamed, IdsChange::None);
}

void TdmGate::ExportGateRecords(const QString &fileName)
{
    requireUsableGateRecords();
    QStringList lines;
    const QString previousIndex = cdsGate.IndexName();
    {
        ControlsDisabler still(cdsGate);
        cdsGate.SetIndexName(QStringLiteral("iGate ID"));
        auto previousOrderOnFailure = qScopeGuard([&] {
            try {
                cdsGate.SetIndexName(previousIndex);
            } catch (...) {
                // The export's own failure is the one reported; a second one must not end the program.
            }
        });
        for (cdsGate.First(); !cdsGate.Eof(); cdsGate.Next())
            lines.append(RecordToExportCsvLine(cdsGate));
        previousOrderOnFailure.dismiss();
        cdsGate.SetIndexName(previousIndex);
    }
    QStringList labels;
    for (const TField *field : cdsGate.Fields())
        labels.append(field->DisplayLabel());
    lines.prepend(ExportCsvLine(labels));
    lines.prepend(QStringLiteral("A copy of this data should go to the steward and Reeve (all groups) and ALSO your "
                                 "Constable (Australian groups)."));
    WriteTextFileLines(fileName, lines);
}

void TdmGate::DayTotals(TDateTime day, double &cash, double &eftpos)
{
    cash = 0;
    eftpos = 0;
    requireUsableGateRecords();
    const TDateTime wanted = DateOf(day);
    ControlsDisabler still(cdsGate);
    const TField &date = cdsGate.FieldByName(QStringLiteral("Date"));
    const TField &paid = cdsGate.FieldByName(QStringLiteral("PaidRefunded"));
    const TField &how = cdsGate.FieldByName(QStringLiteral("HowPaid"));
    // The day's takings are those of every record, also of those the editor's filter hides.
    cdsGate.ForEachRecord([&] {
        // Stored day first, whatever the short date format is.
        TDateTime when = 0;
        const QString dateText = date.AsString();
        if (!TryStrToDateTime(dateText, when, QStringLiteral("dd/mm/yyyy")))
            throw TollwardError(QStringLiteral("'%1' is not a valid date and time (gate record %2)")
                                    .arg(dateText, cdsGate.FieldByName(QStringLiteral("Gate ID")).AsString()));
        if (DateOf(when) != wanted)
            return;
        const double amount = readAmount(paid.AsString());
        if (amount == 0)
            return;
        const QString method = how.AsString();
        if (SameTextNoCase(method, u"Cash"))
            cash += amount;
        else if (SameTextNoCase(QStringView(method).left(3), u"EFT"))
            eftpos += amount;
    });
    cdsGate.First();
}
