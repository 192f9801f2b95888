#pragma once
// Files that never replace another: backups and exports are named by the second, and when
// that name is taken already the next free one of name-2, name-3, ... (the number before the
// extension) is used. The name is made to fit the file system (255 bytes) by cutting its
// middle part, never by dropping the file.
#include "table/DateTime.h"

#include <QByteArray>
#include <QString>

struct NewFileName {
    QString Lead;      // kept whole
    QString Middle;    // cut at a character when the name is too long (the event's name)
    QString Tail;      // kept whole
    QString Extension; // with its dot; the number goes before it

    // The name with its number: 1 has none, 2 gives "-2" and so on.
    QString WithNumber(int number) const;
};

// The longest name a folder entry may have, in bytes of its UTF-8 form.
constexpr int MaxFileNameBytes = 255;

// "yyyymmdd-hhnnss." + event + "." + the file's name, the number before its extension.
NewFileName BackupName(const QString &fileName, const QString &eventPart, TDateTime when);

// Writes bytes (owner only, flushed to disk) to the first free name in folder; returns the
// full name used. Errors with the system's reason; then nothing is left behind.
QString WriteNewFile(const QString &folder, const NewFileName &name, const QByteArray &bytes);

// Moves a file to the first free name in folder (same file system), never over another;
// returns the full name used. Errors with the system's reason; the file then stays.
QString MoveToNewFile(const QString &fileName, const QString &folder, const NewFileName &name);

// Creates an empty file under the first free name in folder, so that a writer that replaces
// its file whole can then fill it without replacing anyone else's; returns the full name.
QString ReserveNewFile(const QString &folder, const NewFileName &name);

// A backup of fileName in the Backups folder beside it.
struct BackupResult {
    enum class Outcome { Made, NoFile, Failed };
    Outcome outcome = Outcome::NoFile;
    QString FileName;          // the backup made, full name
    bool FolderFailed = false; // the Backups folder could not be made
    QString Folder;            // the folder of the file backed up
    QString Reason;            // the system's words when it failed

    bool Failed() const { return outcome == Outcome::Failed; }
};

QString BackupsFolder(const QString &fileName);
// Copies fileName into BackupsFolder(fileName), made when absent, under BackupName; no file
// to back up is no failure.
BackupResult MakeBackup(const QString &fileName, const QString &eventPart, TDateTime when);
