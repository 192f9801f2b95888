// The shared gates folder: publishing this gate's records copy and heartbeat, reading the
// other gates' copies, and the words the page shows of them.
#include "SharedGates.h"

#include "dmTollward.h"
#include "platform/TollwardError.h"
#include "table/TClientDataSet.h"
#include "util/FileWrites.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String recordsSuffix(".Tollward.dat");
const QLatin1String heartbeatSuffix(".Tollward.gate");
const QLatin1String conflictMark(".sync-conflict-");
const QString stampPattern = QStringLiteral("yyyy-mm-dd hh:nn:ss");

// The engine renames a new copy in by removing the old one first: a file listed a moment
// ago may be missing for a few milliseconds.
constexpr int missingRetries = 5;
constexpr unsigned long missingRetryMs = 10;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Letters, digits, '-' and '_' stay; everything else would be a path separator, a dot
// that splits the name, or a character another computer's filesystem refuses.
QString namePart(const QString &text)
{
    QString part = text;
    for (QChar &c : part) {
        const char16_t u = c.unicode();
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-'
                          || u == '_';
        if (!keep)
            c = u'_';
    }
    return part.isEmpty() ? QStringLiteral("_") : part;
}

QString stem(const GateIdentity &gate)
{
    return namePart(gate.Prefix) + u'.' + namePart(gate.Computer);
}

QString stampText(TDateTime when)
{
    return FormatDateTime(stampPattern, when);
}

std::optional<TDateTime> readStamp(const QString &text)
{
    const QDateTime when = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!when.isValid())
        return std::nullopt;
    return DateTimeFromQDateTime(when);
}

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QByteArray sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

void requireFolder(const QString &folder)
{
    if (folder.isEmpty())
        throw TollwardError(QStringLiteral("No shared gates folder is set."));
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        throw TollwardWriteError(
            QStringLiteral("The shared gates folder \"%1\" cannot be reached. %2").arg(folder, systemReason(errno)),
            systemReason(errno));
    if (!S_ISDIR(info.st_mode))
        throw TollwardWriteError(QStringLiteral("The shared gates folder \"%1\" is not a folder.").arg(folder),
                                 QStringLiteral("not a folder"));
}

// The sync engine reads ".stignore" in the folder: a folder without one gets one that keeps
// our temporary files from being sent while they are written. One that exists belongs to
// whoever set the engine up and is left as it is.
void ensureIgnoreFile(const QString &folder)
{
    const QByteArray name = QFile::encodeName(joinPath(folder, QStringLiteral(".stignore")));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return; // there already, or not ours to make: the dot-names still keep readers off
    const QByteArray text = QByteArray("// Tollward's temporary files while it writes its gate files\n")
                            + SharedGatesTempPrefix + "*\n";
    (void)WriteAllToDisk(fd, text);
    ::close(fd);
}

// Whole, or not at all: a dot-named temporary file beside it, on disk, then renamed in.
void writeWhole(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString target = joinPath(folder, name);
    const QString temporary = joinPath(folder, QLatin1String(SharedGatesTempPrefix) + name);
    const auto fail = [&](int error) {
        ::unlink(QFile::encodeName(temporary).constData());
        throw TollwardWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(target, systemReason(error)),
                                 systemReason(error));
    };
    const QByteArray temporaryName = QFile::encodeName(temporary);
    // The data files hold attendees' names and addresses: the owner's alone, as at home.
    const int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(errno);
    if (const int error = WriteAllToDisk(fd, bytes)) {
        ::close(fd);
        fail(error);
    }
    if (::close(fd) != 0)
        fail(errno);
    if (::rename(temporaryName.constData(), QFile::encodeName(target).constData()) != 0)
        fail(errno);
    FlushFolder(folder);
}

// A file's bytes, tried again while it is missing for a moment. Empty optional: gone.
std::optional<QByteArray> readFileRetrying(const QString &path, QString &error)
{
    for (int attempt = 0;; ++attempt) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray bytes = file.readAll();
            if (file.error() == QFileDevice::NoError)
                return bytes;
            error = file.errorString();
            return QByteArray();
        }
        if (QFileInfo::exists(path) || attempt == missingRetries) {
            if (QFileInfo::exists(path)) {
                error = file.errorString();
                return QByteArray();
            }
            return std::nullopt;
        }
        QThread::msleep(missingRetryMs);
    }
}

struct FileStat {
    qint64 size = -1;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
};

std::optional<FileStat> statRetrying(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0;; ++attempt) {
        struct stat info {};
        if (::stat(name.constData(), &info) == 0)
            return FileStat{qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                            quint64(info.st_ino)};
        if (errno != ENOENT || attempt == missingRetries)
            return std::nullopt;
        QThread::msleep(missingRetryMs);
    }
}

// What a heartbeat says.
struct Heartbeat {
    QString Prefix, Computer, GoLive;
    TDateTime Heard = 0;
    TDateTime Changed = 0;
    int Records = -1;
    QByteArray Sha256;
};

QByteArray heartbeatText(const GateIdentity &gate, TDateTime heard, TDateTime changed, int records,
                         const QByteArray &sha256)
{
    QStringList lines;
    lines << QStringLiteral("Prefix=") + gate.Prefix << QStringLiteral("Computer=") + gate.Computer
          << QStringLiteral("GoLive=") + gate.GoLive << QStringLiteral("Heard=") + stampText(heard)
          << QStringLiteral("Changed=") + (changed > 0 ? stampText(changed) : QString())
          << QStringLiteral("Records=") + QString::number(records)
          << QStringLiteral("SHA-256=") + QString::fromLatin1(sha256);
    return JoinLines(lines).toUtf8();
}

// Empty optional: not a heartbeat (a half-written or foreign file).
std::optional<Heartbeat> parseHeartbeat(const QByteArray &bytes)
{
    Heartbeat beat;
    bool heard = false;
    for (const QString &line : SplitLines(QString::fromUtf8(bytes))) {
        const qsizetype at = line.indexOf(u'=');
        if (at <= 0)
            continue;
        const QString key = line.left(at).trimmed();
        const QString value = line.mid(at + 1).trimmed();
        if (key == u"Prefix") {
            beat.Prefix = value;
        } else if (key == u"Computer") {
            beat.Computer = value;
        } else if (key == u"GoLive") {
            beat.GoLive = value;
        } else if (key == u"Heard") {
            const auto when = readStamp(value);
            if (!when)
                return std::nullopt;
            beat.Heard = *when;
            heard = true;
        } else if (key == u"Changed") {
            beat.Changed = readStamp(value).value_or(0);
        } else if (key == u"Records") {
            bool ok = false;
            beat.Records = value.toInt(&ok);
            if (!ok || beat.Records < 0)
                return std::nullopt;
        } else if (key == u"SHA-256") {
            beat.Sha256 = value.toLatin1().toLower();
        }
    }
    if (!heard || beat.Records < 0 || beat.Prefix.isEmpty())
        return std::nullopt;
    return beat;
}

// The records of a gate records file's bytes, each in the gate record fields' order; a
// TollwardError saying why not.
std::vector<PeerRecord> readRecords(const QByteArray &bytes)
{
    TClientDataSet table;
    LoadTableFileBytesOrThrow(table, bytes);
    const QStringList wanted = TdmGate::GateFieldNames();
    std::vector<const TField *> columns;
    for (const QString &name : wanted) {
        const TField *field = table.FindField(name);
        if (!field && (name == u"Gate ID" || name == u"Booking ID" || name == u"Mundane Name"))
            throw TollwardError(QStringLiteral("it has no field \"%1\", so it is no gate records file").arg(name));
        columns.push_back(field);
    }
    std::vector<PeerRecord> records;
    const int count = table.RecordCount();
    records.reserve(size_t(count));
    QString scratch;
    for (int row = 0; row < count; ++row) {
        PeerRecord record;
        record.Values.reserve(qsizetype(columns.size()));
        table.WithRecordAt(row, [&] {
            for (const TField *field : columns)
                record.Values << (field ? field->TextView(scratch).toString() : QString());
        });
        records.push_back(std::move(record));
    }
    return records;
}

std::shared_ptr<const GateSignInIndex> indexOf(const std::vector<PeerRecord> &records)
{
    std::vector<QStringList> values;
    values.reserve(records.size());
    for (const PeerRecord &record : records)
        values.push_back(record.Values);
    return std::make_shared<const GateSignInIndex>(std::move(values));
}

// The letters before a Gate ID's number: the gate that gave it.
QString gateOfId(const QString &gateId)
{
    qsizetype digits = 0;
    while (digits < gateId.size() && !gateId[digits].isDigit())
        ++digits;
    return gateId.left(digits);
}

bool isWalkUp(const QString &bookingId)
{
    return bookingId.isEmpty() || bookingId.startsWith(QLatin1String("Casual"));
}

QString timeOfDay(TDateTime when)
{
    return FormatDateTime(QStringLiteral("hh:nn"), when);
}

QString listed(const QStringList &parts)
{
    if (parts.size() <= 1)
        return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + parts.back();
}

// The previous reading's record of a heartbeat, or of the gate's file identity.
Heartbeat ownHeartbeat(const QString &folder, const GateIdentity &gate)
{
    QString error;
    const auto bytes = readFileRetrying(joinPath(folder, HeartbeatFileName(gate)), error);
    if (bytes && error.isEmpty())
        if (const auto beat = parseHeartbeat(*bytes))
            return *beat;
    return {};
}

} // namespace

QString ThisComputerName()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("computer") : name;
}

QString PublishedRecordsFileName(const GateIdentity &gate)
{
    return stem(gate) + recordsSuffix;
}

QString HeartbeatFileName(const GateIdentity &gate)
{
    return stem(gate) + heartbeatSuffix;
}

bool SameEvent(const QString &goLiveA, const QString &goLiveB)
{
    if (goLiveA.isEmpty() || goLiveB.isEmpty())
        return goLiveA.isEmpty() && goLiveB.isEmpty();
    const auto a = readStamp(goLiveA);
    const auto b = readStamp(goLiveB);
    if (!a || !b)
        return goLiveA == goLiveB;
    return std::fabs(*a - *b) <= SameEventDays;
}

void PublishGateRecords(const QString &folder, const GateIdentity &gate, const QByteArray &recordsFileBytes,
                        TDateTime now)
{
    requireFolder(folder);
    // Never a copy that no reader could take: it is this gate's own file's bytes, whole.
    int records = 0;
    try {
        records = int(readRecords(recordsFileBytes).size());
    } catch (const TollwardError &e) {
        throw TollwardWriteError(QStringLiteral("The gate records were not published to \"%1\": they do not read "
                                                "as gate records (%2).")
                                     .arg(folder, e.message()),
                                 e.message());
    }
    ensureIgnoreFile(folder);
    // The copy first: a heartbeat that names a copy not yet there would hold the old one back.
    writeWhole(folder, PublishedRecordsFileName(gate), recordsFileBytes);
    writeWhole(folder, HeartbeatFileName(gate), heartbeatText(gate, now, now, records, sha256Hex(recordsFileBytes)));
}

void WriteHeartbeat(const QString &folder, const GateIdentity &gate, TDateTime now)
{
    requireFolder(folder);
    Heartbeat beat = ownHeartbeat(folder, gate);
    if (beat.Records < 0) {
        // No heartbeat to keep: what the published copy says, if there is one.
        QString error;
        const auto bytes = readFileRetrying(joinPath(folder, PublishedRecordsFileName(gate)), error);
        beat.Records = 0;
        beat.Sha256.clear();
        if (bytes && error.isEmpty()) {
            try {
                beat.Records = int(readRecords(*bytes).size());
                beat.Sha256 = sha256Hex(*bytes);
            } catch (const TollwardError &) {
                // Not ours to mend here: the next publish writes it whole.
            }
        }
    }
    ensureIgnoreFile(folder);
    writeWhole(folder, HeartbeatFileName(gate), heartbeatText(gate, now, beat.Changed, beat.Records, beat.Sha256));
}

namespace {

using FolderNotes = std::vector<SharedFolderNote>;

// The folder's names in order; an error naming the folder when it cannot be listed.
QStringList listFolder(const QString &folder)
{
    const QByteArray folderName = QFile::encodeName(folder);
    DIR *dir = folder.isEmpty() ? nullptr : ::opendir(folderName.constData());
    if (!dir)
        throw TollwardError(
            QStringLiteral("The shared gates folder \"%1\" cannot be read. %2")
                .arg(folder, folder.isEmpty() ? QStringLiteral("No folder is set.") : systemReason(errno)));
    QStringList names;
    errno = 0;
    while (const dirent *entry = ::readdir(dir))
        names << QFile::decodeName(entry->d_name);
    const int listError = errno;
    ::closedir(dir);
    if (listError != 0)
        throw TollwardError(
            QStringLiteral("The shared gates folder \"%1\" cannot be read. %2").arg(folder, systemReason(listError)));
    std::sort(names.begin(), names.end());
    return names;
}

// A gate's files as named in the folder.
struct FoundGate {
    QString Prefix, Computer;
    bool Records = false, Beat = false;
};

// Per "<prefix>.<computer>", the files the folder has of it; conflict copies noted, every
// other name passed over.
QMap<QString, FoundGate> gatesInFolder(const QStringList &names, FolderNotes &notes)
{
    QMap<QString, FoundGate> found;
    for (const QString &name : names) {
        // The engine's temporary and marker files, our own temporary files, ".stignore".
        if (name.startsWith(u'.'))
            continue;
        const qsizetype conflict = name.indexOf(conflictMark);
        if (conflict > 0) {
            const QString base = name.left(conflict);
            if (!base.endsWith(QLatin1String(".Tollward")))
                continue;
            const QString extension = name.mid(name.lastIndexOf(u'.'));
            notes.push_back(
                {name,
                 QStringLiteral(
                     "%1 is a conflict copy the sync engine left: two computers wrote %2 (one prefix and one "
                     "computer name for both?). It is not read; give each gate its own prefix, then the "
                     "steward can delete the copy.")
                     .arg(name, base + extension),
                 SharedFolderNote::Kind::Conflict});
            continue;
        }
        const bool records = name.endsWith(recordsSuffix);
        const bool beat = name.endsWith(heartbeatSuffix);
        if (!records && !beat)
            continue;
        const QString gateStem = name.left(name.size() - (records ? recordsSuffix.size() : heartbeatSuffix.size()));
        const qsizetype dot = gateStem.indexOf(u'.');
        if (dot <= 0 || dot == gateStem.size() - 1)
            continue;
        FoundGate &gate = found[gateStem];
        gate.Prefix = gateStem.left(dot);
        gate.Computer = gateStem.mid(dot + 1);
        (records ? gate.Records : gate.Beat) = true;
    }
    return found;
}

// The gate's heartbeat; none, with a note when it is there but cannot be read.
std::optional<Heartbeat> readHeartbeat(const QString &folder, const QString &beatName, const QString &prefix,
                                       FolderNotes &notes)
{
    QString error;
    const auto bytes = readFileRetrying(joinPath(folder, beatName), error);
    std::optional<Heartbeat> beat;
    if (bytes && error.isEmpty())
        beat = parseHeartbeat(*bytes);
    if (bytes && !beat)
        notes.push_back({beatName,
                         QStringLiteral("%1 cannot be read as a gate's heartbeat%2; what was heard of "
                                        "gate %3 before is kept.")
                             .arg(beatName, error.isEmpty() ? QString() : QStringLiteral(" (") + error + u')', prefix),
                         SharedFolderNote::Kind::Damaged});
    return beat;
}

// The gate's records copy read into gate when it changed since the last reading (before) and
// is whole. A copy that is not the one its heartbeat names is taken only when no earlier copy
// is in use, or when it is still there at the next reading.
void readRecordsCopy(SharedGate &gate, const SharedGate *before, const std::optional<Heartbeat> &beat,
                     const QString &recordsName, FolderNotes &notes)
{
    const auto stat = statRetrying(gate.RecordsFile);
    const bool unchanged = stat && before && before->Index && stat->size == before->Read.Size
                           && stat->modifiedNs == before->Read.ModifiedNs && stat->inode == before->Read.Inode;
    // Gone between listing and reading, and not back: the previous copy stays this time.
    if (!stat || unchanged)
        return;
    QString error;
    const auto bytes = readFileRetrying(gate.RecordsFile, error);
    if (!bytes)
        return;
    const bool havePrevious = before && before->Index;
    const QString kept = havePrevious
                             ? QStringLiteral("the copy read before is still used")
                             : QStringLiteral("none of gate %1's records are shown yet").arg(gate.Identity.Prefix);
    if (!error.isEmpty()) {
        notes.push_back({recordsName, QStringLiteral("%1 cannot be read (%2); %3.").arg(recordsName, error, kept),
                         SharedFolderNote::Kind::Damaged});
        return;
    }
    std::vector<PeerRecord> records;
    try {
        records = readRecords(*bytes);
    } catch (const TollwardError &e) {
        notes.push_back(
            {recordsName,
             QStringLiteral("%1 is damaged or has not fully arrived (%2); %3.").arg(recordsName, e.message(), kept),
             SharedFolderNote::Kind::Damaged});
        return;
    }
    const QByteArray sha = sha256Hex(*bytes);
    const bool named = beat && beat->Sha256 == sha;
    const bool seenBefore = before && before->Read.PendingSha256 == sha;
    if (!named && havePrevious && !seenBefore) {
        // Read again at the next reading: the file identity stays the old copy's.
        gate.Read.PendingSha256 = sha;
        gate.Read.PendingReadings = 1;
        notes.push_back(
            {recordsName,
             QStringLiteral("%1 is not yet the copy its heartbeat names (still arriving?); %2.").arg(recordsName, kept),
             SharedFolderNote::Kind::NotArrived});
        return;
    }
    gate.Records = std::move(records);
    gate.Index = indexOf(gate.Records);
    gate.Read = {sha, stat->size, stat->modifiedNs, stat->inode, QByteArray(), 0};
    if (!named && (!beat || gate.LastChange <= 0))
        gate.LastChange = DateTimeFromQDateTime(QDateTime::fromMSecsSinceEpoch(stat->modifiedNs / 1000000));
}

// One gate of the folder: what the last reading knew of it (previous), updated by its files.
SharedGate readGate(const QString &folder, const QString &stem, const FoundGate &names, const GateIdentity &self,
                    const SharedGatesView *previous, FolderNotes &notes)
{
    const SharedGate *before = nullptr;
    if (previous)
        for (const SharedGate &gate : previous->Gates)
            if (gate.Identity.Prefix == names.Prefix && gate.Identity.Computer == names.Computer)
                before = &gate;
    // Until this reading says otherwise, what the last one knew.
    SharedGate gate = before ? *before : SharedGate();
    gate.Identity.Prefix = names.Prefix;
    gate.Identity.Computer = names.Computer;
    const QString recordsName = stem + recordsSuffix;
    gate.RecordsFile = joinPath(folder, recordsName);

    std::optional<Heartbeat> beat;
    if (names.Beat)
        beat = readHeartbeat(folder, stem + heartbeatSuffix, names.Prefix, notes);
    if (beat) {
        gate.Identity.GoLive = beat->GoLive;
        gate.LastHeard = beat->Heard;
        gate.LastChange = beat->Changed;
    }
    if (names.Records)
        readRecordsCopy(gate, before, beat, recordsName, notes);
    else if (!gate.Index)
        notes.push_back({recordsName,
                         QStringLiteral("Gate %1 on %2 is heard from, but its records copy %3 has not "
                                        "arrived yet.")
                             .arg(names.Prefix, names.Computer, recordsName),
                         SharedFolderNote::Kind::NotArrived});
    if (!gate.Index)
        gate.Index = std::make_shared<const GateSignInIndex>();
    gate.RecordCount = int(gate.Records.size());
    gate.IsThisGate = !self.Prefix.isEmpty() && names.Prefix == namePart(self.Prefix)
                      && names.Computer == namePart(self.Computer);
    gate.SameEvent = gate.IsThisGate || SameEvent(gate.Identity.GoLive, self.GoLive);
    return gate;
}

// One prefix, several computers: their Gate IDs are the same numbers for different people.
void notePrefixesInUseTwice(SharedGatesView &view, const GateIdentity &self)
{
    QMap<QString, QStringList> computers;
    for (const SharedGate &gate : view.Gates)
        computers[gate.Identity.Prefix] << gate.Identity.Computer;
    // This gate counts too, published yet or not.
    const QString selfPrefix = namePart(self.Prefix);
    const QString selfComputer = namePart(self.Computer);
    if (!self.Prefix.isEmpty() && !computers[selfPrefix].contains(selfComputer))
        computers[selfPrefix] << selfComputer;
    for (auto at = computers.cbegin(); at != computers.cend(); ++at) {
        if (at.value().size() < 2)
            continue;
        view.PrefixesInUseTwice << at.key();
        view.Notes.push_back({QString(),
                              QStringLiteral("Gate prefix %1 is used by %2 computers (%3): their Gate IDs clash. "
                                             "Give each gate computer its own \"Unique Sign-in ID prefix\" on the "
                                             "Setup page.")
                                  .arg(at.key())
                                  .arg(at.value().size())
                                  .arg(at.value().join(QStringLiteral(", "))),
                              SharedFolderNote::Kind::PrefixTwice});
    }
}

} // namespace

SharedGatesView ReadSharedGates(const QString &folder, const GateIdentity &self, TDateTime now,
                                const SharedGatesView *previous)
{
    Q_UNUSED(now);
    const QStringList names = listFolder(folder);
    SharedGatesView view;
    view.Self = self;
    const QMap<QString, FoundGate> found = gatesInFolder(names, view.Notes);
    for (auto at = found.cbegin(); at != found.cend(); ++at)
        view.Gates.push_back(readGate(folder, at.key(), at.value(), self, previous, view.Notes));
    notePrefixesInUseTwice(view, self);
    return view;
}

const PeerRecord *SharedGatesView::FindPeerSignIn(const QString &name, const QString &bookingId) const
{
    for (const SharedGate &gate : Gates) {
        if (gate.IsThisGate || !gate.SameEvent || !gate.Index)
            continue;
        const int row = gate.Index->FindRow(name, bookingId);
        if (row >= 0 && size_t(row) < gate.Records.size())
            return &gate.Records[size_t(row)];
    }
    return nullptr;
}

const PeerRecord *SharedGatesView::FindPeerSignIn(TClientDataSet &bookings) const
{
    const int at = Claims ? Claims->PlaceOf(bookings.RecordStamp()) : -1;
    if (at < 0) {
        const TField *name = bookings.FindField(QStringLiteral("Mundane Name"));
        const TField *bookingId = bookings.FindField(QStringLiteral("Booking ID"));
        return FindPeerSignIn(name ? name->AsString() : QString(), bookingId ? bookingId->AsString() : QString());
    }
    const quint32 first = Claims->Begin[size_t(at)];
    if (first == Claims->Begin[size_t(at) + 1])
        return nullptr;
    const PeerClaims::Claim &claim = Claims->Claims[first];
    return &Gates[size_t(claim.Gate)].Records[size_t(claim.Row)];
}

std::vector<DoubleSignIn> SharedGatesView::DoubleSignIns(const std::vector<QStringList> &ownRecords) const
{
    // Each source: this gate's own records, then every other gate of the same event.
    struct Source {
        const std::vector<QStringList> *own = nullptr;
        const SharedGate *gate = nullptr;
        QSet<QString> bookings; // their Booking IDs, walk-ups left out
    };
    std::vector<Source> sources;
    Source own;
    own.own = &ownRecords;
    for (const QStringList &values : ownRecords)
        if (!isWalkUp(values.value(2)))
            own.bookings.insert(values.value(2));
    sources.push_back(std::move(own));
    for (const SharedGate &gate : Gates) {
        if (gate.IsThisGate || !gate.SameEvent)
            continue;
        Source source;
        source.gate = &gate;
        for (const PeerRecord &record : gate.Records)
            if (!isWalkUp(record.BookingId()))
                source.bookings.insert(record.BookingId());
        sources.push_back(std::move(source));
    }
    // Only a Booking ID that two sources hold can be a double sign-in.
    QHash<QString, int> holders;
    for (const Source &source : sources)
        for (const QString &booking : source.bookings)
            ++holders[booking];

    std::vector<DoubleSignIn> doubles;
    QSet<QString> seen; // Booking ID + name
    const auto consider = [&](const QString &bookingId, const QString &name) {
        if (holders.value(bookingId) < 2)
            return;
        const QString key = bookingId + QChar(0) + name;
        if (seen.contains(key))
            return;
        seen.insert(key);
        DoubleSignIn twice{bookingId, name, {}};
        for (const Source &source : sources) {
            if (!source.bookings.contains(bookingId))
                continue;
            QString gateId;
            bool found = false;
            if (source.own) {
                const BookingPatterns patterns(name, bookingId);
                for (const QStringList &values : *source.own) {
                    if (values.value(2) == bookingId && patterns.Matches(GateRecordRendering(values))) {
                        gateId = values.value(0);
                        found = true;
                        break;
                    }
                }
            } else {
                const int row = source.gate->Index ? source.gate->Index->FindRow(name, bookingId) : -1;
                if (row >= 0) {
                    gateId = source.gate->Records[size_t(row)].GateId();
                    found = true;
                }
            }
            if (found)
                twice.GateAndId.emplace_back(source.gate ? source.gate->Identity.Prefix : gateOfId(gateId), gateId);
        }
        if (twice.GateAndId.size() >= 2)
            doubles.push_back(std::move(twice));
    };
    for (const QStringList &values : ownRecords)
        consider(values.value(2), values.value(3));
    for (const Source &source : sources)
        if (source.gate)
            for (const PeerRecord &record : source.gate->Records)
                consider(record.BookingId(), record.Name());
    std::sort(doubles.begin(), doubles.end(), [](const DoubleSignIn &a, const DoubleSignIn &b) {
        return a.BookingId != b.BookingId ? a.BookingId < b.BookingId : a.Name < b.Name;
    });
    return doubles;
}

BookingsForClaims TakeBookingsForClaims(TClientDataSet &bookings)
{
    BookingsForClaims taken;
    const TField *name = bookings.Active() ? bookings.FindField(QStringLiteral("Mundane Name")) : nullptr;
    const TField *bookingId = bookings.Active() ? bookings.FindField(QStringLiteral("Booking ID")) : nullptr;
    if (!name || !bookingId)
        return taken;
    bookings.ForEachRecordUnordered([&] {
        taken.Stamps.push_back(bookings.RecordStamp());
        taken.Names << name->AsString();
        taken.BookingIds << bookingId->AsString();
    });
    return taken;
}

bool SameBookings(TClientDataSet &bookings, const BookingsForClaims &taken)
{
    bool same = true;
    size_t at = 0;
    bookings.ForEachRecordUnordered([&] {
        same = same && at < taken.Stamps.size() && taken.Stamps[at] == bookings.RecordStamp();
        ++at;
    });
    return same && at == taken.Stamps.size();
}

PeerClaims ClaimPeerRecords(const SharedGatesView &view, const BookingsForClaims &bookings)
{
    PeerClaims claims;
    claims.ClaimedBy.resize(view.Gates.size());
    std::vector<int> counted;
    for (size_t g = 0; g < view.Gates.size(); ++g)
        if (SharedGatesView::Counts(view.Gates[g])) {
            counted.push_back(int(g));
            claims.ClaimedBy[g].assign(view.Gates[g].Records.size(), 0);
        }
    const size_t n = std::min(
        {bookings.Stamps.size(), size_t(bookings.Names.size()), size_t(bookings.BookingIds.size())});
    claims.PositionOf.reserve(qsizetype(n));
    claims.Begin.reserve(n + 1);
    for (size_t at = 0; at < n; ++at) {
        claims.Begin.push_back(quint32(claims.Claims.size()));
        // A record being edited has no stamp yet: it is matched when it is counted.
        if (bookings.Stamps[at] == 0)
            continue;
        claims.PositionOf.insert(bookings.Stamps[at], int(at));
        for (const int g : counted) {
            const SharedGate &gate = view.Gates[size_t(g)];
            const int row = gate.Index->FindRow(bookings.Names[qsizetype(at)], bookings.BookingIds[qsizetype(at)]);
            if (row < 0 || size_t(row) >= gate.Records.size())
                continue;
            claims.Claims.push_back({g, row});
            ++claims.ClaimedBy[size_t(g)][size_t(row)];
        }
    }
    claims.Begin.push_back(quint32(claims.Claims.size()));
    return claims;
}

QString SharedGatesCountText(const SharedGatesView &view, TDateTime now)
{
    QStringList counted;
    if (!view.Self.Prefix.isEmpty())
        counted << view.Self.Prefix;
    QStringList heard;
    bool others = false;
    for (const SharedGate &gate : view.Gates) {
        const QString &prefix = gate.Identity.Prefix;
        const QString label = view.PrefixesInUseTwice.contains(prefix)
                                  ? prefix + QStringLiteral(" on ") + gate.Identity.Computer
                                  : prefix;
        if (gate.SameEvent && !counted.contains(prefix))
            counted << prefix;
        if (gate.IsThisGate)
            continue;
        others = true;
        if (!gate.SameEvent) {
            heard << label + QStringLiteral(" not counted: another run of the event");
            continue;
        }
        if (gate.LastHeard <= 0) {
            heard << label + QStringLiteral(" not heard from");
            continue;
        }
        const double minutes = (now - gate.LastHeard) * 24 * 60;
        if (minutes > QuietGateMinutes) {
            QString since = timeOfDay(gate.LastHeard);
            if (DateOf(gate.LastHeard) != DateOf(now))
                since = FormatDateTime(QStringLiteral("dd/mm/yyyy "), gate.LastHeard) + since;
            heard << label + QStringLiteral(" not heard from since ") + since;
        } else if (minutes < 1) {
            heard << label + QStringLiteral(" just now"); // a clock a little ahead counts as now
        } else {
            heard << label + QStringLiteral(" %1 min ago").arg(int(std::floor(minutes)));
        }
    }
    if (!others)
        return QString();
    std::sort(counted.begin(), counted.end());
    QString text = (counted.size() == 1 ? QStringLiteral("gate ") : QStringLiteral("gates "))
                   + counted.join(QStringLiteral(", "));
    if (!heard.isEmpty())
        text += QStringLiteral(" (") + heard.join(QStringLiteral(", ")) + u')';
    return text;
}

QString DoubleSignInKey(const DoubleSignIn &twice)
{
    QStringList ids;
    for (const auto &[gate, id] : twice.GateAndId)
        ids << id;
    ids.sort();
    return twice.BookingId + u'|' + twice.Name + u'|' + ids.join(u',');
}

QString DoubleSignInText(const DoubleSignIn &twice)
{
    QStringList places;
    for (const auto &[gate, id] : twice.GateAndId)
        places << QStringLiteral("at %1 (%2)").arg(gate, id);
    return QStringLiteral("Booking %1 signed in %2 — ask the steward").arg(twice.BookingId, listed(places));
}

QString PeerSignedInText(const PeerRecord &record, TDateTime now)
{
    QString text = QStringLiteral("Signed in at gate %1 as %2").arg(gateOfId(record.GateId()), record.GateId());
    TDateTime when = 0;
    if (TryStrToDateTime(record.Date(), when, QStringLiteral("dd/mm/yyyy"))) {
        text += QStringLiteral(" at ") + timeOfDay(when);
        if (DateOf(when) != DateOf(now))
            text += QStringLiteral(" on ") + FormatDateTime(QStringLiteral("dd/mm/yyyy"), when);
    } else if (!record.Date().isEmpty()) {
        text += QStringLiteral(" at ") + record.Date();
    }
    if (!TrimSpaces(record.GatePerson()).isEmpty())
        text += QStringLiteral(" by ") + record.GatePerson();
    return text;
}
