#pragma once
// Writing files so that a failed or interrupted write never costs what was there: whole,
// through a temporary file, on disk before the rename, the folder flushed after it.
#include <QByteArray>
#include <QString>

// Who may read a file the program writes. The data files hold members' and attendees'
// addresses and telephone numbers, so they are the owner's alone (0600, also when they
// replace a file that others could read); the settings file is Shared (the umask decides).
enum class FileAccess { OwnerOnly, Shared };

// Writes bytes whole through a temporary file moved over the old one; flushes the file and
// then its folder to disk. A failure is a TollwardWriteError with the system's reason.
void WriteFileAtomically(const QString &fileName, const QByteArray &bytes, FileAccess access = FileAccess::OwnerOnly);

// Writes bytes to an open file descriptor and flushes them to disk; 0, or the errno of the
// step that failed, so the caller can give the system's reason.
int WriteAllToDisk(int fd, const QByteArray &bytes);

// Flushes a folder to disk, so a rename into it survives a power cut. Best effort: the file is
// already in place, and a caller told "not written" would drop what the file now holds.
void FlushFolder(const QString &folder);
// The same for the folder that holds fileName.
void FlushFolderOf(const QString &fileName);
