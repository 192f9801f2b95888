// The records editor's change list, the edit log's lines, and the log file itself.
#include "GateEdits.h"

#include "dmTollward.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

const QString deletedRecord = QStringLiteral("Record deleted");
const QString insertedRecord = QStringLiteral("Record inserted");
constexpr int logValueCount = 6;

void appendQuoted(QString &text, QStringView value)
{
    text += u'"';
    for (const QChar ch : value) {
        if (ch == u'"')
            text += u'"';
        text += ch;
    }
    text += u'"';
}

QString quotedLine(const QStringList &values)
{
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += u',';
        appendQuoted(line, values[i]);
    }
    return line;
}

QString gateIdOf(const QStringList &record)
{
    return record.isEmpty() ? QString() : record.front();
}

QString valueAt(const QStringList &record, qsizetype i)
{
    return i < record.size() ? record[i] : QString();
}

void appendChanges(QList<GateEdit> &edits, const QStringList &labels, const QStringList &before,
                   const QStringList &after)
{
    const qsizetype count = std::max(before.size(), after.size());
    for (qsizetype i = 1; i < count; ++i) {
        const QString oldValue = valueAt(before, i);
        const QString newValue = valueAt(after, i);
        if (oldValue == newValue)
            continue;
        const QString field = i < labels.size() ? labels[i] : QStringLiteral("Field %1").arg(i + 1);
        edits.append({GateEdit::Kind::Changed, gateIdOf(after), field, oldValue, newValue});
    }
}

QByteArray readLogBytes(const QString &fileName)
{
    QFile file(fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        throw TollwardError(
            QStringLiteral("The edit log \"%1\" could not be read. %2").arg(fileName, file.errorString()));
    return bytes;
}

} // namespace

GateRecordsSnapshot SnapshotGateRecords(TClientDataSet &table)
{
    GateRecordsSnapshot snapshot;
    for (const TField *field : table.Fields())
        snapshot.Labels.append(field->DisplayLabel());
    snapshot.Records.reserve(table.RecordCount());
    QStringList values;
    table.ForEachRecord([&] {
        values.clear();
        for (const TField *field : table.Fields())
            values.append(field->AsString());
        snapshot.Records.append(values);
    });
    return snapshot;
}

QList<GateEdit> GateEditList(const GateRecordsSnapshot &before, const GateRecordsSnapshot &after)
{
    QHash<QString, QList<int>> afterById;
    afterById.reserve(after.Records.size());
    for (int j = 0; j < int(after.Records.size()); ++j)
        afterById[gateIdOf(after.Records[j])].append(j);

    std::vector<int> partner(size_t(before.Records.size()), -1);
    std::vector<bool> taken(size_t(after.Records.size()), false);
    // Equal records first, so that deleting one of two records that share a Gate ID is
    // seen as that deletion and not as changes to the other.
    for (const bool equalOnly : {true, false}) {
        for (int i = 0; i < int(before.Records.size()); ++i) {
            if (partner[size_t(i)] >= 0)
                continue;
            const QStringList &record = before.Records[i];
            const auto candidates = afterById.constFind(gateIdOf(record));
            if (candidates == afterById.constEnd())
                continue;
            for (const int j : *candidates) {
                if (taken[size_t(j)] || (equalOnly && after.Records[j] != record))
                    continue;
                partner[size_t(i)] = j;
                taken[size_t(j)] = true;
                break;
            }
        }
    }

    QList<GateEdit> edits;
    const QStringList &labels = after.Labels.isEmpty() ? before.Labels : after.Labels;
    for (int i = 0; i < int(before.Records.size()); ++i) {
        const QStringList &record = before.Records[i];
        if (partner[size_t(i)] < 0)
            edits.append({GateEdit::Kind::Deleted, gateIdOf(record), deletedRecord, GateRecordText(record), QString()});
        else
            appendChanges(edits, labels, record, after.Records[partner[size_t(i)]]);
    }
    for (int j = 0; j < int(after.Records.size()); ++j) {
        if (!taken[size_t(j)]) {
            const QStringList &record = after.Records[j];
            edits.append(
                {GateEdit::Kind::Inserted, gateIdOf(record), insertedRecord, QString(), GateRecordText(record)});
        }
    }
    return edits;
}

QString GateRecordText(const QStringList &values)
{
    return quotedLine(values);
}

QStringList GateEditLogFields()
{
    return {QStringLiteral("Date"),  QStringLiteral("Gate Person"), QStringLiteral("Gate ID"),
            QStringLiteral("Field"), QStringLiteral("Old Value"),   QStringLiteral("New Value")};
}

QString GateEditLogHeader()
{
    return quotedLine(GateEditLogFields());
}

QString GateEditLogLine(const GateEdit &edit, TDateTime savedAt, const QString &gatePerson)
{
    // Day first with seconds, whatever the short date format: a log is read in order of time.
    return quotedLine({FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), savedAt), gatePerson, edit.GateID,
                       edit.Field, edit.OldValue, edit.NewValue});
}

QString GateEditLogFileName(const QString &gateRecordsFile)
{
    return ExtractFilePath(gateRecordsFile) + QStringLiteral("TollwardEdits.csv");
}

void AppendGateEditLog(const QString &fileName, const QList<GateEdit> &edits, TDateTime savedAt,
                       const QString &gatePerson)
{
    if (edits.isEmpty())
        return;
    // Never written over unread: what it holds stays, byte for byte.
    const QByteArray bytes = QFileInfo::exists(fileName) ? readLogBytes(fileName) : QByteArray();
    QString text;
    if (bytes.isEmpty())
        text = GateEditLogHeader() + QStringLiteral("\r\n");
    else if (!bytes.endsWith('\n') && !bytes.endsWith('\r'))
        text = QStringLiteral("\r\n"); // a log edited by hand may lack its last line break
    for (const GateEdit &edit : edits)
        text += GateEditLogLine(edit, savedAt, gatePerson) + QStringLiteral("\r\n");
    WriteFileAtomically(fileName, bytes + text.toUtf8());
}

QList<QStringList> ReadGateEditLog(const QString &fileName)
{
    const QString text = DecodeExternalText(readLogBytes(fileName));
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool inQuotes = false;
    bool quoted = false; // the field began with a quote, which has closed
    int line = 1;
    int recordLine = 1;
    auto fail = [&](int at) {
        throw TollwardError(QStringLiteral("Line %1 of the edit log \"%2\" is not a record of six quoted values.")
                                .arg(at)
                                .arg(fileName));
    };
    auto endField = [&] {
        record.append(field);
        field.clear();
        quoted = false;
    };
    auto endRecord = [&] {
        endField();
        const bool blank = record.size() == 1 && record.front().isEmpty();
        if (!blank) {
            if (record.size() != logValueCount)
                fail(recordLine);
            records.append(record);
        }
        record.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (inQuotes) {
            if (ch == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                    quoted = true;
                }
            } else {
                if (ch == u'\n')
                    ++line;
                field += ch;
            }
            continue;
        }
        if (ch == u',') {
            endField();
        } else if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRecord();
            recordLine = ++line;
        } else if (ch == u'"' && field.isEmpty() && !quoted) {
            inQuotes = true;
        } else if (quoted) {
            fail(line); // text after a closing quote
        } else {
            field += ch;
        }
    }
    if (inQuotes)
        fail(recordLine);
    if (!field.isEmpty() || quoted || !record.isEmpty())
        endRecord();
    return records;
}

GateEditSession::GateEditSession(TdmGate &gate) : m_gate(gate), m_before(SnapshotGateRecords(gate.cdsGate)) {}

QList<GateEdit> GateEditSession::PendingEdits() const
{
    return GateEditList(m_before, SnapshotGateRecords(m_gate.cdsGate));
}

QString GateEditSession::Commit(const QString &gatePerson, TDateTime savedAt)
{
    m_gate.SaveGateRecords(m_gate.GateFileName());
    // The file had changed under the editor and won: only what it did not hold is this editor's.
    if (m_gate.LastSaveReadFileAgain())
        m_before.Records = m_gate.FileRecordsReadAgain();
    GateRecordsSnapshot after = SnapshotGateRecords(m_gate.cdsGate);
    const QList<GateEdit> edits = GateEditList(m_before, after);
    m_before = std::move(after);
    try {
        AppendGateEditLog(LogFileName(), edits, savedAt, gatePerson);
    } catch (const TollwardError &e) {
        return QStringLiteral("The gate records were saved, but their changes could not be added to the edit log:\r\n")
               + e.message();
    }
    return QString();
}

QString GateEditSession::LogFileName() const
{
    return GateEditLogFileName(m_gate.GateFileName());
}
