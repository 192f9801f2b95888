#pragma once
// Reading back the files a test wrote, or a fixture it reads.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The file's bytes; empty when it cannot be opened, as a missing file reads.
QByteArray ReadFileBytes(const QString &fileName);
// The same, but a file that cannot be read ends the test program: for the fixtures a test
// cannot do without, where two empty readings would pass for equal.
QByteArray ReadExistingFileBytes(const QString &fileName);
// The file decoded as UTF-8; empty when it cannot be opened.
QString ReadFileText(const QString &fileName);
// Its lines as SplitLines splits them (CR LF, CR or LF; no extra line after the last break).
QStringList ReadFileLines(const QString &fileName);
