// TdmGate: the gate records file's guard against a second writer: what the file was when
// last read or written, reading in what another program changed before any write, and the
// Gate ID marks that keep an identifier from ever being given twice.
#include "dmTollward.h"

#include "GateMessages.h"
#include "platform/Clock.h"
#include "platform/NullServices.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <sys/stat.h>

namespace {

// A fixed seed: the hash only tells this run whether the bytes on disk are still its own.
constexpr size_t identitySeed = 0x5C0EA731;

// The mark file's line for the Go Live stamp; the prefix lines ignore it.
constexpr char goLiveKey[] = "GoLive";

QString quotedIds(const QHash<QString, QString> &renamed, const QHash<QString, QString> &names)
{
    QStringList keys = renamed.keys();
    std::sort(keys.begin(), keys.end());
    QStringList parts;
    for (const QString &old : keys) {
        const QString name = names.value(old);
        parts << old + (name.isEmpty() ? QString() : QStringLiteral(" (") + name + u')') + QStringLiteral(" is now ")
                     + renamed.value(old);
    }
    return parts.join(QStringLiteral(", "));
}

QString fileChangeNotice(const QString &name, int fileRecords, int own, const QHash<QString, QString> &renamed,
                         const QHash<QString, QString> &names, int overruled)
{
    QString notice = QStringLiteral("The gate records file\r\n") + name
                     + QStringLiteral("\r\nwas changed by another program since this Tollward last read or wrote it. "
                                      "Nothing in it was overwritten: it was read again, and the gate records are now "
                                      "its %1 records and the %2 this Tollward recorded that it did not hold.")
                           .arg(fileRecords)
                           .arg(own);
    if (!renamed.isEmpty())
        notice += QStringLiteral("\r\n\r\nThe file already held their Gate IDs, so these sign-ins have new ones: ")
                  + quotedIds(renamed, names) + u'.';
    if (overruled > 0)
        notice += QStringLiteral("\r\n\r\n%1 of its records differed from this Tollward's copy; the file's version "
                                 "was kept. Check them in the gate records editor.")
                      .arg(overruled);
    return notice;
}

} // namespace

bool TdmGate::splitGateId(QStringView id, QStringView &prefix, int &number)
{
    qsizetype digits = id.size();
    while (digits > 0 && id[digits - 1].isDigit())
        --digits;
    const qsizetype count = id.size() - digits;
    if (digits == 0 || count == 0 || count > 9)
        return false;
    prefix = id.left(digits);
    number = id.mid(digits).toInt();
    return true;
}

void TdmGate::noteGivenGateId(QStringView id)
{
    QStringView prefix;
    int number = 0;
    if (!splitGateId(id, prefix, number))
        return;
    int &given = m_givenMarks[prefix.toString()];
    given = std::max(given, number);
}

QString TdmGate::GateIDMarkFileName(const QString &gateFile)
{
    return ChangeFileExt(gateFile, QStringLiteral(".ids"));
}

TdmGate::FileIdentity TdmGate::identityOf(const QString &fileName, const QByteArray &bytes)
{
    FileIdentity identity;
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return identity;
    identity.exists = true;
    identity.size = qint64(info.st_size);
    identity.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    identity.inode = quint64(info.st_ino);
    identity.hash = qHash(QByteArrayView(bytes), identitySeed);
    return identity;
}

bool TdmGate::fileIsAsLastSeen() const
{
    struct stat info {};
    const bool exists = ::stat(QFile::encodeName(m_gateFileName).constData(), &info) == 0;
    if (exists != m_fileIdentity.exists)
        return false;
    if (!exists)
        return true;
    if (qint64(info.st_size) != m_fileIdentity.size || quint64(info.st_ino) != m_fileIdentity.inode
        || qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec != m_fileIdentity.modifiedNs)
        return false;
    // A change of the same size within the clock's step, or a copy that kept the time.
    QFile file(m_gateFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return file.error() == QFileDevice::NoError && qHash(QByteArrayView(bytes), identitySeed) == m_fileIdentity.hash;
}

void TdmGate::rememberTableIds()
{
    m_fileIds.clear();
    if (!cdsGate.Active())
        return;
    const int index = cdsGate.FieldByName(QStringLiteral("Gate ID")).Index();
    for (int row = 0, count = cdsGate.RecordCount(); row < count; ++row) {
        const QString id = cdsGate.CellText(row, index, false);
        noteGivenGateId(id);
        m_fileIds.insert(id);
    }
}

void TdmGate::loadIdMarks()
{
    m_idMarks.clear();
    m_goLiveStamp.clear();
    const QString name = GateIDMarkFileName(m_gateFileName);
    if (m_gateFileName.isEmpty() || !QFileInfo(name).isFile())
        return;
    QStringList lines;
    try {
        lines = ReadTextFileLines(name);
    } catch (const TollwardError &) {
        return; // the records' own numbers still keep new Gate IDs above them
    }
    for (const QString &line : lines) {
        const qsizetype at = line.indexOf(u'=');
        if (at > 0 && line.left(at).trimmed() == QLatin1String(goLiveKey)) {
            m_goLiveStamp = line.mid(at + 1).trimmed();
            continue;
        }
        bool ok = false;
        const int number = at > 0 ? line.mid(at + 1).trimmed().toInt(&ok) : 0;
        if (ok && number > 0)
            m_idMarks[line.left(at).trimmed()] = std::max(m_idMarks.value(line.left(at).trimmed()), number);
    }
}

void TdmGate::raiseIdMarks()
{
    QHash<QString, int> marks = m_idMarks;
    for (auto given = m_givenMarks.cbegin(); given != m_givenMarks.cend(); ++given)
        if (given.value() > marks.value(given.key()))
            marks[given.key()] = given.value();
    if (marks == m_idMarks)
        return;
    QStringList prefixes = marks.keys();
    std::sort(prefixes.begin(), prefixes.end());
    QStringList lines;
    if (!m_goLiveStamp.isEmpty())
        lines << QLatin1String(goLiveKey) + u'=' + m_goLiveStamp;
    for (const QString &prefix : prefixes)
        lines << prefix + u'=' + QString::number(marks.value(prefix));
    // Before the records: a record on disk whose number the mark does not hold could be
    // deleted and its Gate ID given again.
    WriteTextFileLines(GateIDMarkFileName(m_gateFileName), lines);
    m_idMarks = std::move(marks);
}

QString TdmGate::FinishClearingGateRecords(TDateTime now)
{
    if (!m_fileIds.isEmpty())
        throw TollwardError(QStringLiteral("The gate records file was changed by another program while it was "
                                           "being cleared; it was read again and keeps its records, so no sign-in "
                                           "record was cleared."));
    m_idMarks.clear();
    m_givenMarks.clear();
    m_goLiveStamp = FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), now);
    QString note;
    // The numbers start again; only the stamp stays. A mark left behind would only keep
    // numbering higher than it need be, but a lost stamp would make the other gates take
    // this one for a rehearsal after a restart.
    try {
        WriteTextFileLines(GateIDMarkFileName(m_gateFileName), {QLatin1String(goLiveKey) + u'=' + m_goLiveStamp});
    } catch (const TollwardError &e) {
        note = QStringLiteral("the time of this Go Live could not be kept in ")
               + ExtractFileName(GateIDMarkFileName(m_gateFileName)) + QStringLiteral(" (") + e.message()
               + QStringLiteral(")");
    }
    // The other gates learn of the new run at once.
    if (!m_sharedGatesFolder.isEmpty())
        publishSharedGates(TableFileBytes(cdsGate), now);
    return note;
}

void TdmGate::appendValues(const QStringList &values)
{
    cdsGate.Append();
    auto cancelOnFailure = qScopeGuard([this] { cdsGate.Cancel(); });
    const int count = std::min(cdsGate.FieldCount(), int(values.size()));
    for (int k = 0; k < count; ++k) {
        TField &field = *cdsGate.Fields()[size_t(k)];
        const bool readOnly = std::exchange(field.ReadOnly, false);
        field.SetAsString(values[k]);
        field.ReadOnly = readOnly;
    }
    cdsGate.Post();
    cancelOnFailure.dismiss();
}

void TdmGate::takeFileChanges(QHash<QString, QString> &renamed)
{
    const QString name = m_gateFileName;
    if (!QFileInfo::exists(name)) {
        // Nothing there to overwrite: the records this module holds go back to disk.
        m_fileIdentity = FileIdentity();
        m_fileIds.clear();
        m_fileChangeNotice = QStringLiteral("The gate records file\r\n") + name
                             + QStringLiteral("\r\nwas removed by another program. The %1 gate records this Tollward "
                                              "holds were written to it again.")
                                   .arg(cdsGate.RecordCount());
        return;
    }
    QuietPrompter quiet;
    NoShell shell;
    TdmGate file(quiet, shell);
    readChangedFile(file);
    const QList<QStringList> fileRecords = tableValues(file.cdsGate);
    QHash<QString, QStringList> fileById;
    for (const QStringList &values : fileRecords)
        fileById.insert(values.front(), values);

    int overruled = 0;
    QList<QStringList> own = ownAppends(fileById, overruled);
    for (auto mark = file.m_idMarks.cbegin(); mark != file.m_idMarks.cend(); ++mark)
        m_idMarks[mark.key()] = std::max(m_idMarks.value(mark.key()), mark.value());
    // Another program's Go Live since: its stamp is the file's (the stamps sort as text).
    if (file.m_goLiveStamp > m_goLiveStamp)
        m_goLiveStamp = file.m_goLiveStamp;
    for (const QStringList &values : fileRecords)
        noteGivenGateId(values.front());
    // Worked out before the table changes, so a refusal leaves it as it was.
    const QHash<QString, QString> names = renumberClashingAppends(own, fileById, renamed);
    replaceRecords(fileRecords, own, renamed);
    m_fileIdentity = file.m_fileIdentity;
    m_fileIds = file.m_fileIds;
    m_readFileAgain = true;
    m_fileRecordsReadAgain = fileRecords;
    m_fileChangeNotice = fileChangeNotice(name, int(fileRecords.size()), int(own.size()), renamed, names, overruled);
}

void TdmGate::readChangedFile(TdmGate &file) const
{
    const QString &name = m_gateFileName;
    // The file's fault, not the record's: a write that did not happen, with its cause.
    const auto unreadable = [&name](const QString &reason) {
        return TollwardWriteError(QStringLiteral("The gate records file\r\n") + name
                                      + QStringLiteral("\r\nwas changed by another program and can no longer be "
                                                       "read, so nothing was written to it. Please exit Tollward, "
                                                       "rename that file (to keep it), restart, then continue per "
                                                       "usual."),
                                  reason);
    };
    try {
        file.LoadGateRecords(name);
    } catch (const TollwardError &error) {
        throw unreadable(error.message());
    }
    if (!file.GateRecordsUsable() || !file.cdsGate.Active())
        throw unreadable(QStringLiteral("the file was changed by another program and can no longer be read"));
}

QList<QStringList> TdmGate::tableValues(TClientDataSet &table)
{
    QList<QStringList> records;
    table.ForEachRecord([&] {
        QStringList values;
        for (const TField *field : table.Fields())
            values << field->AsString();
        records << std::move(values);
    });
    return records;
}

QList<QStringList> TdmGate::ownAppends(const QHash<QString, QStringList> &fileById, int &overruled)
{
    // This module's own appends are the records whose Gate IDs the file did not hold when
    // last read or written; every other record is the file's, as the file now has it.
    QList<QStringList> own;
    QSet<QString> seen;
    for (QStringList &values : tableValues(cdsGate)) {
        const QString id = values.front();
        if (!m_fileIds.contains(id)) {
            own << std::move(values);
            continue;
        }
        seen.insert(id);
        const auto at = fileById.constFind(id);
        if (at == fileById.cend() || *at != values)
            ++overruled;
    }
    for (const QString &id : std::as_const(m_fileIds))
        if (!seen.contains(id) && fileById.contains(id))
            ++overruled; // deleted here, kept in the file
    return own;
}

QHash<QString, QString> TdmGate::renumberClashingAppends(QList<QStringList> &own,
                                                         const QHash<QString, QStringList> &fileById,
                                                         QHash<QString, QString> &renamed)
{
    // New Gate IDs for own appends whose IDs the other program gave first.
    QHash<QString, QString> names;
    const QString prefix = UniquePrefix;
    const int nameIndex = cdsGate.FieldByName(QStringLiteral("Mundane Name")).Index();
    const int idWidth = cdsGate.FieldByName(QStringLiteral("Gate ID")).Size();
    for (QStringList &values : own) {
        if (!fileById.contains(values.front()))
            continue;
        QStringView ownPrefix;
        int number = 0;
        if (splitGateId(values.front(), ownPrefix, number))
            UniquePrefix = ownPrefix.toString();
        const QString id = NextGateID();
        UniquePrefix = prefix;
        if (id.size() > idWidth)
            throw TollwardError(GateMessages::noGateIdLeft(id));
        noteGivenGateId(id);
        renamed.insert(values.front(), id);
        names.insert(values.front(), values.value(nameIndex));
        values.front() = id;
    }
    return names;
}

void TdmGate::replaceRecords(const QList<QStringList> &fileRecords, const QList<QStringList> &own,
                             QHash<QString, QString> &renamed)
{
    ControlsDisabler still(cdsGate);
    const QList<QStringList> previous = tableValues(cdsGate);
    // The records as they were: nothing of this module's is lost in memory either.
    auto previousOnFailure = qScopeGuard([&] {
        renamed.clear();
        try {
            cdsGate.EmptyDataSet();
            for (const QStringList &values : previous)
                appendValues(values);
        } catch (...) {
            // The write's own failure is the one reported; a second one must not end the program.
        }
    });
    cdsGate.EmptyDataSet();
    for (const QStringList &values : fileRecords)
        appendValues(values);
    for (const QStringList &values : own)
        appendValues(values);
    previousOnFailure.dismiss();
}

void TdmGate::writeOwnGateFile(QHash<QString, QString> &renamed, IdsChange change, const QString &appended)
{
    // Never write over a file that could not be read: it is the steward's only copy.
    if (m_gateLoadFailed)
        requireUsableGateRecords();
    m_readFileAgain = false;
    m_fileRecordsReadAgain.clear();
    if (m_gateFileName.isEmpty()) {
        SaveTableFile(cdsGate, m_gateFileName); // tied to no file: the write's own error
        return;
    }
    m_fileChangeNotice.clear();
    for (int attempt = 0; !fileIsAsLastSeen(); ++attempt) {
        if (attempt == 3)
            throw TollwardWriteError(
                QStringLiteral("The gate records file\r\n") + m_gateFileName
                    + QStringLiteral("\r\nkeeps being changed by another program, so nothing was written to it. "
                                     "Close the other program that records sign-ins in it, then save again."),
                QStringLiteral("another program keeps changing the file"));
        takeFileChanges(renamed);
    }
    raiseIdMarks();
    const QByteArray bytes = TableFileBytes(cdsGate);
    WriteFileAtomically(m_gateFileName, bytes);
    m_fileIdentity = identityOf(m_gateFileName, bytes);
    ++m_generation;
    // The record is saved whatever becomes of its copy for the other gates.
    if (!m_sharedGatesFolder.isEmpty())
        publishSharedGates(bytes, DateTimeFromQDateTime(ProgramClock().now()));
    // Read again: the table is the file's. Otherwise only what this write changed.
    if (m_readFileAgain || change == IdsChange::Any)
        rememberTableIds();
    else if (change == IdsChange::Appended)
        m_fileIds.insert(renamed.value(appended, appended));
    if (!m_fileChangeNotice.isEmpty())
        m_prompter.warning(std::exchange(m_fileChangeNotice, QString()));
}

GateIdentity TdmGate::SharedGatesIdentity() const
{
    return {UniquePrefix, ThisComputerName(), m_goLiveStamp};
}

void TdmGate::publishSharedGates(const QByteArray &fileBytes, TDateTime now)
{
    try {
        PublishGateRecords(m_sharedGatesFolder, SharedGatesIdentity(), fileBytes, now);
        m_lastPublishError.clear();
    } catch (const TollwardError &e) {
        m_lastPublishError = e.message();
    }
}

bool TdmGate::PublishSharedGates(TDateTime now)
{
    if (m_sharedGatesFolder.isEmpty() || m_gateLoadFailed || m_gateFileName.isEmpty())
        return true;
    // The file is what matters, not the table, which may hold edits not yet saved.
    QByteArray bytes;
    if (QFileInfo::exists(m_gateFileName)) {
        QFile file(m_gateFileName);
        if (!file.open(QIODevice::ReadOnly) || (bytes = file.readAll(), file.error() != QFileDevice::NoError)) {
            m_lastPublishError = QStringLiteral("Cannot read file \"%1\". %2").arg(m_gateFileName, file.errorString());
            return false;
        }
    } else {
        // No record yet: an empty table is what the file will hold.
        QuietPrompter quiet;
        NoShell shell;
        TdmGate empty(quiet, shell);
        empty.LoadGateRecords(QString());
        bytes = TableFileBytes(empty.cdsGate);
    }
    publishSharedGates(bytes, now);
    return m_lastPublishError.isEmpty();
}

bool TdmGate::WriteSharedGatesHeartbeat(TDateTime now)
{
    if (m_sharedGatesFolder.isEmpty())
        return true;
    try {
        WriteHeartbeat(m_sharedGatesFolder, SharedGatesIdentity(), now);
        m_lastPublishError.clear();
    } catch (const TollwardError &e) {
        m_lastPublishError = e.message();
    }
    return m_lastPublishError.isEmpty();
}
