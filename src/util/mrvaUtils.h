#pragma once
// Text, CSV, comma text, path, shell, date and encoding helpers. Free functions
// without state; none shows a message.
#include "FileWrites.h"
#include "table/DateTime.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TClientDataSet;
class Shell;
enum class ShellResult;

// Search, split and replace. "NoCase" folds the ASCII letters only.
std::optional<int> FindTextNoCase(QStringView pattern, QStringView text); // position from 1
bool ContainsTextNoCase(QStringView pattern, QStringView text);           // FindTextNoCase found it
bool SameTextNoCase(QStringView a, QStringView b);
bool StartsWithNoCase(QStringView text, QStringView prefix);
bool SplitAtText(const QString &text, const QString &separator, QString &before, QString &after);
bool SplitThree(const QString &text, const QString &separator, QString &first, QString &second, QString &rest);
bool SplitFour(const QString &text, const QString &separator, QString &first, QString &second, QString &third,
               QString &rest);
QString ReplaceAllNoCase(const QString &text, const QString &pattern, const QString &replacement);
QString RemoveFirstNoCase(const QString &text, const QString &pattern);
QString TrimSpaces(const QString &text);
QString StripTrailingCommas(const QString &text);
QString TextBeforeComma(const QString &text);
QString QuotesToApostrophes(const QString &text);
QString StripQuotePairs(const QString &text);
QString StripOuterQuotes(const QString &text);
QString PadToFourDigits(const QString &text);
QString TidyColumnTitle(const QString &text);

// CSV and comma text.
QString ReadCsvField(QString &line, bool &quoteState);
// ReadCsvField of the text from position on, leaving the line in place: the field goes
// into field (its buffer reused; not the line itself) and position moves to where the
// rest begins.
void ReadCsvFieldAt(QStringView line, qsizetype &position, bool &quoteState, QString &field);
void NormaliseCsvLines(QStringList &lines);
enum class RegistryKind { Australia, NewZealand };
QString ReadSimpleField(QString &line, RegistryKind kind);
// ReadSimpleField over bytes without copying: the field that begins at pos, and pos moved
// to where ReadSimpleField would leave the line.
QByteArrayView ReadSimpleFieldAt(QByteArrayView line, qsizetype &pos, RegistryKind kind);
QStringList SplitCommaText(QStringView text);
QString JoinCommaText(const QStringList &items);
QString RecordToCsvLine(const TClientDataSet &table); // the current record
QString LabelsToCsvLine(const TClientDataSet &table);

// Lines: CR LF, lone CR and lone LF end a line; a final break makes no extra line.
QStringList SplitLines(QStringView text);
QString JoinLines(const QStringList &lines); // each line followed by CR LF

// Files read from outside: UTF-8 when valid (byte-order mark dropped), else Windows-1252.
QString DecodeExternalText(const QByteArray &bytes);
// Reads a text file's lines (DecodeExternalText); error when it cannot be read.
QStringList ReadTextFileLines(const QString &fileName);
// Text whose fields are decoded one by one (registry downloads), so one bad byte spoils
// only its own field: the lines keep their bytes (as SplitLines splits; a leading UTF-8
// byte-order mark dropped), and each field is decoded as UTF-8 when valid, else Windows-1252.
QByteArrayList SplitByteLines(QByteArrayView bytes);
// The same for a file, each line handed over as it is read, so the file is never held
// whole; error when it cannot be read.
void ReadByteFileLines(const QString &fileName, const std::function<void(const QByteArray &line)> &onLine);
QString DecodeExternalField(QByteArrayView bytes);
// The same into text, reusing its storage when it holds it alone.
void DecodeExternalField(QByteArrayView bytes, QString &text);
// Writes lines (CR LF after each) as UTF-8 through a temporary file moved over the old one.
void WriteTextFileLines(const QString &fileName, const QStringList &lines, FileAccess access = FileAccess::OwnerOnly);
// Paths, shell, command line.
bool IsRelativePath(const QString &name);
QString ResolvePath(const QString &folder, const QString &name);
QString ExtractFilePath(const QString &name); // folder part with its trailing separator
QString ExtractFileName(const QString &name);
QString ChangeFileExt(const QString &name, const QString &extension); // extension with its dot
void SetCommandLine(const QStringList &arguments);                    // arguments after the program name
const QStringList &CommandLineArguments();
bool HasCommandSwitch(const QString &upperCaseWord);
int OpenWithShell(Shell &shell, const QString &nameOrAddress); // 33 success, 0 failure
// The same request, answered with what became of it (opened, file missing, no application).
ShellResult ShellOpen(Shell &shell, const QString &nameOrAddress);
// The running program's folder for the files it writes (ProgramFolders.h), with trailing separator.
QString ProgramFolder();

// Dates and encodings.
TDateTime LastDayOfMonth(TDateTime date);
QString Utf8ToAnsi(const QByteArray &utf8);
