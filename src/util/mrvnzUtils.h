#pragma once
// The program's scrambled files: tables in their binary form, line lists as text,
// every byte combined with the 4-byte scramble key; the legacy ".xml" fallback;
// the rotation of stored passwords; the empty registry forms.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>

class TClientDataSet;
class Prompter;

// The scramble key, from the setting ScrambleKey (hex, default "5C0EA731").
void SetScrambleKey(const QByteArray &key);
QByteArray ScrambleKey();
QByteArray ScrambleBytes(const QByteArray &bytes); // position counter from 0; its own inverse

// The support address that messages quote (setting SupportEmail).
void SetSupportEmail(const QString &address);
QString SupportEmail();

constexpr int LegacyRotationOffset = 23;   // rotated legacy ".xml" table files
constexpr int PasswordRotationOffset = 17; // passwords in the settings file

void SaveTableFile(const TClientDataSet &table, const QString &fileName);
// The bytes SaveTableFile writes, for a writer that keeps what it wrote (the gate records
// store remembers its file's identity).
QByteArray TableFileBytes(const TClientDataSet &table);
// LoadTableFile over bytes already read from fileName (scrambled as on disk), reporting as it does.
void LoadTableFileBytes(TClientDataSet &table, QByteArray fileBytes, const QString &fileName, Prompter &prompter);
// LoadTableFileBytes without a prompter, for a reader that says in its own words what it
// skipped (and may run off the window's thread on a table of its own): bytes that do not
// load are a TollwardError saying what is wrong, and the table is left closed.
void LoadTableFileBytesOrThrow(TClientDataSet &table, QByteArray fileBytes);
// Content that cannot be loaded: the message box, the table closed, normal return.
void LoadTableFile(TClientDataSet &table, const QString &fileName, Prompter &prompter);
// LoadTableFile in two steps, so that a large file is read on a worker while the window goes
// on: ReadTableFile reads the file (or its ".xml" fallback) and unscrambles it, touching no
// table and showing nothing, on any thread; LoadTableFileRead then loads the table from it,
// failing and reporting exactly as LoadTableFile would have.
struct TableFileRead {
    std::exception_ptr failure; // the file could not be read: LoadTableFile's error
    QByteArray content;
};
TableFileRead ReadTableFile(const QString &fileName);
void LoadTableFileRead(TClientDataSet &table, TableFileRead read, const QString &fileName, Prompter &prompter);
// Loads a legacy ".xml" file named directly (plain or rotated), reporting as LoadTableFile does.
void LoadLegacyTableFile(TClientDataSet &table, const QString &xmlFileName, Prompter &prompter);
// Whether what LoadTableFile (or LoadLegacyTableFile) would read is a table in a form it
// knows, damaged or not: tells a file that is no table file at all, or one scrambled with
// another key, from a damaged one. Errors as those two when neither file can be read.
bool IsTableFile(const QString &fileName);
bool IsLegacyTableFile(const QString &xmlFileName);
void SaveLinesFile(const QStringList &lines, const QString &fileName);
QStringList LoadLinesFile(const QString &fileName);
QString RotateChars(const QString &text, int offset);

// The empty registry tables as XML data packet lines (19 Australian, 14 New Zealand).
QStringList EmptyRegistryXmlLines(bool australian);
