// TdmGate: the gate records table, its file, the gate record line, sign-in
// identifiers, the export and the day totals.
#include "dmTollward.h"

#include "GateMessages.h"
#include "platform/TollwardError.h"
#include "util/Money.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QFile>
#include <QFileInfo>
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
    m_knownIds.clear();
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
    m_knownIds = m_fileIds;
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
    m_readFileAgain = false;
    m_fileRecordsReadAgain.clear();
    if (fileName.isEmpty() || fileName != m_gateFileName) {
        SaveTableFile(cdsGate, fileName); // a copy elsewhere (a combined file), not this module's own
        return;
    }
    QHash<QString, QString> renamed;
    writeOwnGateFile(renamed);
}

QString TdmGate::NextGateID()
{
    // Every identifier in the table, so a deletion never makes a new one repeat an old one.
    QSet<QString> used;
    int count = 0;
    int highest = m_idMarks.value(UniquePrefix);
    if (cdsGate.Active()) {
        const bool browsing = cdsGate.State() == TDataSetState::dsBrowse;
        const bool filtered = cdsGate.Filtered();
        // Hidden records count too; the filter can only be lifted while no record is pending.
        if (filtered && browsing)
            cdsGate.SetFiltered(false);
        const TField *idField = cdsGate.FindField(QStringLiteral("Gate ID"));
        count = cdsGate.RecordCount();
        // While a record is being edited, its row shows the pending values.
        const int pendingRow = cdsGate.State() == TDataSetState::dsEdit ? cdsGate.RecNo() - 1 : -1;
        if (idField) {
            const int index = idField->Index();
            for (int row = 0; row < count; ++row)
                if (row != pendingRow)
                    used.insert(cdsGate.CellText(row, index, false));
        }
        if (filtered && !cdsGate.Filtered())
            cdsGate.SetFiltered(true);
        if (browsing && !filtered)
            m_knownIds = used;
        else
            used.unite(m_knownIds); // may hold identifiers since deleted: skipping them is harmless
    }
    for (const QString &id : std::as_const(used)) {
        if (!id.startsWith(UniquePrefix))
            continue;
        const QStringView digits = QStringView(id).mid(UniquePrefix.size());
        bool ok = !digits.isEmpty() && digits.size() <= 9;
        for (const QChar c : digits)
            ok = ok && c.isDigit();
        if (ok)
            highest = std::max(highest, digits.toInt());
    }
    auto idOf = [this](int number) { return UniquePrefix + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')); };
    // Not the record count: at 9,999 records it would leave no number to another prefix.
    int number = highest + 1;
    while (used.contains(idOf(number)))
        ++number; // an identifier of another form that happens to read as this one
    return idOf(number);
}

QString TdmGate::AppendGateRecord(const QString &line)
{
    requireUsableGateRecords();
    // Worked out before the record is pending, when every stored identifier can be read.
    const QString nextId = NextGateID();
    if (nextId.size() > cdsGate.FieldByName(QStringLiteral("Gate ID")).Size())
        throw TollwardError(GateMessages::noGateIdLeft(nextId));
    cdsGate.Append();
    try {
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
    } catch (...) {
        cdsGate.Cancel();
        throw;
    }
    const QString id = cdsGate.FieldByName(QStringLiteral("Gate ID")).AsString();
    QHash<QString, QString> renamed;
    try {
        if (m_gateFileName.isEmpty())
            SaveGateRecords(m_gateFileName); // tied to no file: the write's own error
        m_readFileAgain = false;
        m_fileRecordsReadAgain.clear();
        writeOwnGateFile(renamed);
    } catch (...) {
        // A record the file does not hold was not stored: the next save must not write it
        // behind the user's back, nor may it take up its identifier.
        if (FindGateRecord(renamed.value(id, id)))
            cdsGate.Delete();
        throw;
    }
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
    try {
        cdsGate.FieldByName(QStringLiteral("Numberplate")).SetAsString(numberplate);
        cdsGate.FieldByName(QStringLiteral("GateNotes")).SetAsString(notes);
        cdsGate.Post();
    } catch (...) {
        cdsGate.Cancel();
        throw;
    }
    SaveGateRecords(m_gateFileName);
}

void TdmGate::ExportGateRecords(const QString &fileName)
{
    requireUsableGateRecords();
    QStringList lines;
    const QString previousIndex = cdsGate.IndexName();
    {
        TControlsDisabler still(cdsGate);
        cdsGate.SetIndexName(QStringLiteral("iGate ID"));
        try {
            for (cdsGate.First(); !cdsGate.Eof(); cdsGate.Next())
                lines.append(RecordToCsvLine(cdsGate));
        } catch (...) {
            cdsGate.SetIndexName(previousIndex);
            throw;
        }
        cdsGate.SetIndexName(previousIndex);
    }
    lines.prepend(LabelsToCsvLine(cdsGate));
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
    TControlsDisabler still(cdsGate);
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
