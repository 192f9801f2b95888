// Text, CSV, comma-text, path and file helpers.
#include "FakeShell.h"
#include "TestFiles.h"
#include "platform/TollwardError.h"
#include "table/TClientDataSet.h"
#include "util/IniFile.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

class TestCsv : public QObject {
    Q_OBJECT

private slots:
    void findTextNoCase_data();
    void findTextNoCase();
    void compareNoCase_data();
    void compareNoCase();
    void splitThreeAndFour_data();
    void splitThreeAndFour();
    void replaceAndRemoveNoCase_data();
    void replaceAndRemoveNoCase();
    void textTransforms_data();
    void textTransforms();

    void readCsvField_data();
    void readCsvField();
    void normaliseCsvLines_data();
    void normaliseCsvLines();
    void readSimpleField_data();
    void readSimpleField();
    void splitCommaText_data();
    void splitCommaText();
    void joinCommaText_data();
    void joinCommaText();
    void recordAndLabelsToCsvLine();

    void splitLines_data();
    void splitLines();
    void decodeExternalText_data();
    void decodeExternalText();
    void textFileRoundTrip();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void writtenFilesAreTheOwnersAlone_data();
    void writtenFilesAreTheOwnersAlone();

    void paths_data();
    void paths();
    void fileNameParts_data();
    void fileNameParts();
    void hasCommandSwitch();
    void openWithShell_data();
    void openWithShell();
    void lastDayOfMonth_data();
    void lastDayOfMonth();
    void utf8ToAnsi_data();
    void utf8ToAnsi();
};

void TestCsv::findTextNoCase_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position"); // 0: not found

    QTest::newRow("a pattern in other case is found at its position from 1") << "ab"
                                                                             << "xAB" << 2;
    QTest::newRow("the first of several occurrences is found") << "na"
                                                               << "BaNaNa" << 3;
    QTest::newRow("a match at the very start is position 1") << "Sm"
                                                             << "smith" << 1;
    QTest::newRow("a match at the very end is found") << "TH"
                                                      << "smith" << 4;
    QTest::newRow("an empty pattern finds nothing") << ""
                                                    << "abc" << 0;
    QTest::newRow("an empty text finds nothing") << "a"
                                                 << "" << 0;
    QTest::newRow("a pattern longer than the text finds nothing") << "abcd"
                                                                  << "abc" << 0;
    QTest::newRow("letters beyond ASCII are not folded") << QStringLiteral("é") << QStringLiteral("É") << 0;
    QTest::newRow("letters beyond ASCII match themselves") << QStringLiteral("zé") << QStringLiteral("AZÉZé") << 4;
    QTest::newRow("punctuation is not folded with letters") << "["
                                                            << "{" << 0;
    QTest::newRow("a partial match before the real one is passed over") << "aab"
                                                                        << "aaab" << 2;
}

void TestCsv::findTextNoCase()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(int, position);
    const std::optional<int> found = FindTextNoCase(pattern, text);
    QCOMPARE(found.value_or(0), position);
    QCOMPARE(ContainsTextNoCase(pattern, text), position != 0);
}

void TestCsv::compareNoCase_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::addColumn<bool>("aStartsWithB");

    QTest::newRow("texts differing in ASCII case are the same") << "Smith"
                                                                << "sMITH" << true << true;
    QTest::newRow("a longer text starts with its prefix in other case") << "Smithers"
                                                                        << "SMITH" << false << true;
    QTest::newRow("a prefix longer than the text does not start it") << "Smi"
                                                                     << "smith" << false << false;
    QTest::newRow("accented letters in other case differ")
        << QStringLiteral("ÉA") << QStringLiteral("éa") << false << false;
    QTest::newRow("two empty texts are the same") << ""
                                                  << "" << true << true;
    QTest::newRow("@ and ` are not the letters around them") << "@"
                                                             << "`" << false << false;
}

void TestCsv::compareNoCase()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QFETCH(bool, aStartsWithB);
    QCOMPARE(SameTextNoCase(a, b), same);
    QCOMPARE(StartsWithNoCase(a, b), aStartsWithB);
}

void TestCsv::splitThreeAndFour_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("three"); // first, second, rest, found ("1" or "0")
    QTest::addColumn<QStringList>("four");  // first, second, third, rest, found

    QTest::newRow("one separator gives first and second, not found")
        << "a,b"
        << "," << QStringList{"a", "b", "", "0"} << QStringList{"a", "b", "", "", "0"};
    QTest::newRow("no separator gives the whole text as first")
        << "a"
        << "," << QStringList{"a", "", "", "0"} << QStringList{"a", "", "", "", "0"};
    QTest::newRow("two separators are found by three, not by four")
        << "a,b,c"
        << "," << QStringList{"a", "b", "c", "1"} << QStringList{"a", "b", "c", "", "0"};
    QTest::newRow("three separators leave the rest with the remaining ones")
        << "a,b,c,d,e"
        << "," << QStringList{"a", "b", "c,d,e", "1"} << QStringList{"a", "b", "c", "d,e", "1"};
    QTest::newRow("a word separator matches in any ASCII case")
        << "1 AND 2 and 3"
        << " and " << QStringList{"1", "2", "3", "1"} << QStringList{"1", "2", "3", "", "0"};
    QTest::newRow("empty parts between adjacent separators stay empty")
        << ",,,"
        << "," << QStringList{"", "", ",", "1"} << QStringList{"", "", "", "", "1"};
}

void TestCsv::splitThreeAndFour()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, three);
    QFETCH(QStringList, four);

    QString first = "x", second = "x", third = "x", rest = "x";
    const bool found3 = SplitThree(text, separator, first, second, rest);
    QCOMPARE((QStringList{first, second, rest, found3 ? "1" : "0"}), three);

    first = second = third = rest = "x";
    const bool found4 = SplitFour(text, separator, first, second, third, rest);
    QCOMPARE((QStringList{first, second, third, rest, found4 ? "1" : "0"}), four);
}

void TestCsv::replaceAndRemoveNoCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("replaced");
    QTest::addColumn<QString>("firstRemoved");

    QTest::newRow("every occurrence in any case is replaced") << "Mr. mr MR"
                                                              << "mr"
                                                              << "Sir"
                                                              << "Sir. Sir Sir"
                                                              << ". mr MR";
    QTest::newRow("occurrences do not overlap, left to right") << "aaaa"
                                                               << "aa"
                                                               << "b"
                                                               << "bb"
                                                               << "aa";
    QTest::newRow("a replacement holding the pattern is not searched again") << "ab"
                                                                             << "a"
                                                                             << "aa"
                                                                             << "aab"
                                                                             << "b";
    QTest::newRow("an empty pattern leaves the text unchanged") << "abc"
                                                                << ""
                                                                << "x"
                                                                << "abc"
                                                                << "abc";
    QTest::newRow("an absent pattern leaves the text unchanged") << "abc"
                                                                 << "z"
                                                                 << "x"
                                                                 << "abc"
                                                                 << "abc";
}

void TestCsv::replaceAndRemoveNoCase()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QString, replacement);
    QFETCH(QString, replaced);
    QFETCH(QString, firstRemoved);
    QCOMPARE(ReplaceAllNoCase(text, pattern, replacement), replaced);
    QCOMPARE(RemoveFirstNoCase(text, pattern), firstRemoved);
}

void TestCsv::textTransforms_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("TrimSpaces removes spaces at both ends") << "TrimSpaces"
                                                            << "  a b  "
                                                            << "a b";
    QTest::newRow("TrimSpaces keeps tabs and line breaks") << "TrimSpaces"
                                                           << "\t a \r\n"
                                                           << "\t a \r\n";
    QTest::newRow("StripTrailingCommas removes every final comma") << "StripTrailingCommas"
                                                                   << "a,b,,,"
                                                                   << "a,b";
    QTest::newRow("StripTrailingCommas keeps commas elsewhere") << "StripTrailingCommas"
                                                                << ",a, "
                                                                << ",a, ";
    QTest::newRow("TextBeforeComma stops at the first comma") << "TextBeforeComma"
                                                              << "Smith, J, x"
                                                              << "Smith";
    QTest::newRow("TextBeforeComma keeps a text without comma") << "TextBeforeComma"
                                                                << "Smith"
                                                                << "Smith";
    QTest::newRow("QuotesToApostrophes turns every quote") << "QuotesToApostrophes"
                                                           << "\"a\"b\""
                                                           << "'a'b'";
    QTest::newRow("StripQuotePairs strips an enclosing pair") << "StripQuotePairs"
                                                              << "\"abc\""
                                                              << "abc";
    QTest::newRow("StripQuotePairs keeps an unpaired opening quote") << "StripQuotePairs"
                                                                     << "\"ab"
                                                                     << "\"ab";
    QTest::newRow("StripQuotePairs strips nested pairs") << "StripQuotePairs"
                                                         << "\"\"x\"\""
                                                         << "x";
    QTest::newRow("StripQuotePairs keeps an inner quote once the end is no quote") << "StripQuotePairs"
                                                                                   << "\"a\"b\""
                                                                                   << "a\"b";
    QTest::newRow("StripQuotePairs drops a lone quote") << "StripQuotePairs"
                                                        << "\""
                                                        << "";
    QTest::newRow("StripQuotePairs drops a final quote that has no partner") << "StripQuotePairs"
                                                                             << "5'11\""
                                                                             << "5'11";
    QTest::newRow("StripOuterQuotes removes one quote at each end") << "StripOuterQuotes"
                                                                    << "\"\"a\"\""
                                                                    << "\"a\"";
    QTest::newRow("StripOuterQuotes removes an unpaired trailing quote") << "StripOuterQuotes"
                                                                         << "a\""
                                                                         << "a";
    QTest::newRow("PadToFourDigits pads short text with zeros") << "PadToFourDigits"
                                                                << "42"
                                                                << "0042";
    QTest::newRow("PadToFourDigits pads empty text") << "PadToFourDigits"
                                                     << ""
                                                     << "0000";
    QTest::newRow("PadToFourDigits keeps longer text") << "PadToFourDigits"
                                                       << "12345"
                                                       << "12345";
    QTest::newRow("TidyColumnTitle keeps the space before removed words") << "TidyColumnTitle"
                                                                          << "  Email (REQUIRED)"
                                                                          << "Email ";
    QTest::newRow("TidyColumnTitle removes the optional marks in any case")
        << "TidyColumnTitle"
        << "Bunk (optional only if booking a bunk ) (Optional)"
        << "Bunk  ";
    QTest::newRow("TidyColumnTitle cuts a title over 45 characters to 42 and dots")
        << "TidyColumnTitle" << QString(46, u'x') << QString(42, u'x') + "...";
    QTest::newRow("TidyColumnTitle keeps a title of exactly 45 characters")
        << "TidyColumnTitle" << QString(45, u'x') << QString(45, u'x');
}

void TestCsv::textTransforms()
{
    QFETCH(QString, operation);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QHash<QString, std::function<QString(const QString &)>> operations = {
        {"TrimSpaces", TrimSpaces},           {"StripTrailingCommas", StripTrailingCommas},
        {"TextBeforeComma", TextBeforeComma}, {"QuotesToApostrophes", QuotesToApostrophes},
        {"StripQuotePairs", StripQuotePairs}, {"StripOuterQuotes", StripOuterQuotes},
        {"PadToFourDigits", PadToFourDigits}, {"TidyColumnTitle", TidyColumnTitle},
    };
    QVERIFY(operations.contains(operation));
    QCOMPARE(operations[operation](text), expected);
}

void TestCsv::readCsvField_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("quotedOnEntry");
    QTest::addColumn<QStringList>("fields"); // read until the line is empty
    QTest::addColumn<bool>("quotedAtEnd");

    QTest::newRow("a quoted comma stays in its field") << "\"a,b\",c" << false << QStringList{"a,b", "c"} << false;
    QTest::newRow("a doubled quote inside quotes is one quote")
        << "\"a\"\"b\",c" << false << QStringList{"a\"b", "c"} << false;
    QTest::newRow("a final comma yields one more empty field") << "a," << false << QStringList{"a", ""} << false;
    QTest::newRow("spaces around an unquoted field are trimmed")
        << "  x  ,y" << false << QStringList{"x", "y"} << false;
    QTest::newRow("a leading comma is an empty first field") << ",a" << false << QStringList{"", "a"} << false;
    QTest::newRow("an unclosed quote leaves the quote state set")
        << "\"first part" << false << QStringList{"first part"} << true;
    QTest::newRow("a continued field ends at its closing quote")
        << "rest\",x" << true << QStringList{"rest", "x"} << false;
    QTest::newRow("a continuation starting with the closing quote ends at once")
        << "\",x" << true << QStringList{"", "x"} << false;
    QTest::newRow("a quote inside an unquoted field is kept")
        << "5\" tall,x" << false << QStringList{"5\" tall", "x"} << false;
    QTest::newRow("a quoted field closed at the line end") << "\"a\"" << false << QStringList{"a"} << false;
    QTest::newRow("a quoted empty field is empty") << "\"\",b" << false << QStringList{"", "b"} << false;
    QTest::newRow("a lone quote opens a field that runs on") << "\"" << false << QStringList{""} << true;
}

void TestCsv::readCsvField()
{
    QFETCH(QString, line);
    QFETCH(bool, quotedOnEntry);
    QFETCH(QStringList, fields);
    QFETCH(bool, quotedAtEnd);

    bool quoteState = quotedOnEntry;
    QStringList read;
    for (int guard = 0; !line.isEmpty() && guard < 100; ++guard)
        read << ReadCsvField(line, quoteState);
    QCOMPARE(read, fields);
    QCOMPARE(quoteState, quotedAtEnd);

    QString empty;
    bool state = false;
    QCOMPARE(ReadCsvField(empty, state), QString());
    QVERIFY(!state);
}

void TestCsv::normaliseCsvLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("plain fields are quoted, each followed by a comma")
        << QStringList{"Name,Age"} << QStringList{"\"Name\",\"Age\","};
    QTest::newRow("a quote inside a field is doubled")
        << QStringList{"5\" tall,x"} << QStringList{"\"5\"\" tall\",\"x\","};
    QTest::newRow("a quoted field over a line break joins its lines with a space")
        << QStringList{"\"first part", "rest\",x", "a,b"} << QStringList{"\"first part rest\",\"x\",", "\"a\",\"b\","};
    QTest::newRow("a field over three lines becomes one field on its first line")
        << QStringList{"1,\"a", "b", "c\",2"} << QStringList{"\"1\",\"a b c\",\"2\","};
    QTest::newRow("a blank line stays blank") << QStringList{"a", "", "b"} << QStringList{"\"a\",", "", "\"b\","};
    QTest::newRow("a file ending inside a quoted field keeps all of it on the first line")
        << QStringList{"x,\"open", "more", "end"} << QStringList{"\"x\",\"open more end\","};
    QTest::newRow("a final comma gives a final empty field") << QStringList{"a,"} << QStringList{"\"a\",\"\","};
}

void TestCsv::normaliseCsvLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    NormaliseCsvLines(lines);
    QCOMPARE(lines, expected);
}

void TestCsv::readSimpleField_data()
{
    QTest::addColumn<bool>("australian");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("Australian: quoted fields end at the next quote")
        << true << "\"12\",\"Smith, J\",\"x\"" << QStringList{"12", "Smith, J", "x"};
    QTest::newRow("Australian: a leading comma is an empty field") << true << ",a" << QStringList{"", "a"};
    QTest::newRow("Australian: tabs and controls are trimmed too") << true << "\t a \r,b" << QStringList{"a", "b"};
    QTest::newRow("Australian: no doubled quotes, a quote ends the field")
        << true << "\"a\"\"b\"" << QStringList{"a", "b"};
    QTest::newRow("New Zealand: a leading comma is an empty field") << false << ",a" << QStringList{"", "a"};
    QTest::newRow("New Zealand: only spaces are trimmed") << false << "\t a ,b" << QStringList{"\t a", "b"};
    QTest::newRow("New Zealand: quoted and unquoted fields mix")
        << false << "\"Smith, J\",42,\"x\"" << QStringList{"Smith, J", "42", "x"};
    QTest::newRow("a final comma after a quoted field yields an empty field")
        << false << "\"a\"," << QStringList{"a", ""};
    QTest::newRow("an unclosed quote runs to the end of the line") << true << "\"abc" << QStringList{"abc"};
    QTest::newRow("New Zealand: an unquoted field ends at the first comma among the next eight characters")
        << false << "ab,cdefghij,k" << QStringList{"ab", "cdefghij", "k"};
    QTest::newRow("Australian: a long quoted field ends at its quote, not at its comma")
        << true << "\"Barony of Southmoor, north\",\"x\"" << QStringList{"Barony of Southmoor, north", "x"};
    QTest::newRow("New Zealand: a long field without a comma runs to the end of the line")
        << false << "abcdefghijklmnop " << QStringList{"abcdefghijklmnop"};
}

void TestCsv::readSimpleField()
{
    QFETCH(bool, australian);
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    const RegistryKind kind = australian ? RegistryKind::Australia : RegistryKind::NewZealand;
    // The registry import reads the same fields from the record's bytes, by position.
    const QByteArray bytes = line.toUtf8();
    QStringList byPosition;
    for (qsizetype pos = 0, guard = 0; pos < bytes.size() && guard < 100; ++guard)
        byPosition << QString::fromUtf8(ReadSimpleFieldAt(bytes, pos, kind));
    QStringList read;
    for (int guard = 0; !line.isEmpty() && guard < 100; ++guard)
        read << ReadSimpleField(line, kind);
    QCOMPARE(read, fields);
    QCOMPARE(byPosition, fields);
}

void TestCsv::splitCommaText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("a quoted item keeps its comma, a final comma adds an empty item")
        << "\"Smith, J\",42," << QStringList{"Smith, J", "42", ""};
    QTest::newRow("an unquoted item ends at a space") << "a b" << QStringList{"a", "b"};
    QTest::newRow("two commas enclose an empty item") << "a,,b" << QStringList{"a", "", "b"};
    QTest::newRow("a final comma gives two items") << "a," << QStringList{"a", ""};
    QTest::newRow("an empty text gives no items") << "" << QStringList{};
    QTest::newRow("blanks only give no items") << " \t\x01 " << QStringList{};
    QTest::newRow("blanks around commas are skipped") << "  a ,\tb  " << QStringList{"a", "b"};
    QTest::newRow("a doubled quote inside quotes is one quote")
        << "\"say \"\"hi\"\"\",x" << QStringList{"say \"hi\"", "x"};
    QTest::newRow("text after a closing quote starts a new item") << "\"a\"b,c" << QStringList{"a", "b", "c"};
    QTest::newRow("an unclosed quote runs to the end less its last character") << "x,\"abc" << QStringList{"x", "ab"};
    QTest::newRow("a quoted empty item is one empty item") << "\"\"" << QStringList{""};
    QTest::newRow("a lone comma gives two empty items") << "," << QStringList{"", ""};
}

void TestCsv::splitCommaText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(SplitCommaText(text), items);
}

void TestCsv::joinCommaText_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");

    QTest::newRow("items with a comma are quoted, empty items stay empty")
        << QStringList{"Smith, J", "42", ""} << "\"Smith, J\",42,";
    QTest::newRow("items with a space or a control are quoted") << QStringList{"a b", "c\td"} << "\"a b\",\"c\td\"";
    QTest::newRow("quotes inside are doubled") << QStringList{"5\" tall"} << "\"5\"\" tall\"";
    QTest::newRow("a list of one empty item is a pair of quotes") << QStringList{""} << "\"\"";
    QTest::newRow("an empty list is the empty text") << QStringList{} << "";
    QTest::newRow("two empty items are one comma") << QStringList{"", ""} << ",";
    QTest::newRow("a leading empty item starts with a comma") << QStringList{"", "a"} << ",a";
}

void TestCsv::joinCommaText()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QCOMPARE(JoinCommaText(items), text);
    QCOMPARE(SplitCommaText(JoinCommaText(items)), items);
}

void TestCsv::recordAndLabelsToCsvLine()
{
    TClientDataSet table;
    table.FieldDefs().Add("Name", TFieldType::ftString, 20);
    table.FieldDefs().Add("Age", TFieldType::ftInteger);
    table.FieldDefs().Add("Note", TFieldType::ftString, 20);
    table.CreateDataSet();
    table.FieldByName("Name").SetDisplayLabel("Full name");
    table.Append();
    table.FieldByName("Name").SetAsString("Smith, J");
    table.FieldByName("Age").SetAsInteger(42);
    table.FieldByName("Note").SetAsString("5\" tall");
    table.Post();

    QCOMPARE(RecordToCsvLine(table), QStringLiteral("\"Smith, J\",\"42\",\"5\" tall\""));
    QCOMPARE(LabelsToCsvLine(table), QStringLiteral("\"Full name\",\"Age\",\"Note\""));
}

void TestCsv::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("CR LF, lone CR and lone LF each end a line") << "a\r\nb\rc\nd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("a final break makes no extra line") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("empty lines between breaks are kept") << "\r\n\r\nx" << QStringList{"", "", "x"};
    QTest::newRow("an empty text has no lines") << "" << QStringList{};
    QTest::newRow("a lone break is one empty line") << "\n" << QStringList{""};
    QTest::newRow("lone CRs and LFs among CR LF breaks each end a line")
        << "a\rb\rc\nd\r\ne\n\nf\r" << QStringList{"a", "b", "c", "d", "e", "", "f"};
    // A file is read in blocks of 64 KiB.
    QTest::newRow("a line longer than a file's read block is one line")
        << QString(70000, u'x') + "\r\ny" << QStringList{QString(70000, u'x'), "y"};
    QTest::newRow("a CR LF split between two read blocks is one break") << QString(65535, u'a') + "\r\nb\r\n"
                                                                        << QStringList{QString(65535, u'a'), "b"};
    QTest::newRow("a lone CR at the end of a read block is one break")
        << QString(65535, u'a') + "\rb" << QStringList{QString(65535, u'a'), "b"};
}

void TestCsv::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(SplitLines(text), lines);
    QCOMPARE(SplitLines(JoinLines(lines)), lines);
    QByteArrayList byteLines;
    for (const QString &line : lines)
        byteLines << line.toUtf8();
    QCOMPARE(SplitByteLines(text.toUtf8()), byteLines);
    QCOMPARE(SplitByteLines("\xef\xbb\xbf" + text.toUtf8()), byteLines); // a byte-order mark is no text
    // A file's lines, as they are handed over one by one.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("lines.csv"));
    for (const QByteArray &start : {QByteArray(), QByteArray("\xef\xbb\xbf")}) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(start + text.toUtf8());
        file.close();
        QByteArrayList read;
        ReadByteFileLines(name, [&read](const QByteArray &line) { read << line; });
        QCOMPARE(read, byteLines);
    }
}

void TestCsv::decodeExternalText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field"); // DecodeExternalField, the same rule for one field

    QTest::newRow("valid UTF-8 is read as UTF-8")
        << QByteArray("Ren\xc3\xa9\xe2\x82\xac") << QStringLiteral("René€") << QStringLiteral("René€");
    QTest::newRow("a byte-order mark is dropped, but not from a field")
        << QByteArray("\xef\xbb\xbfName") << QStringLiteral("Name") << QChar(0xFEFF) + QStringLiteral("Name");
    QTest::newRow("invalid UTF-8 is read as Windows-1252")
        << QByteArray("Ren\xe9 \x80 \x93q\x94") << QStringLiteral("René € “q”") << QStringLiteral("René € “q”");
    QTest::newRow("unassigned Windows-1252 codes keep their control meaning")
        << QByteArray("\x81\x8d\x8f\x90\x9d") << QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D")
        << QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D");
    QTest::newRow("a UTF-8 sequence cut at the end falls back to Windows-1252")
        << QByteArray("ab\xc3") << QStringLiteral("abÃ") << QStringLiteral("abÃ");
    QTest::newRow("plain ASCII") << QByteArray("Smith, J.") << QStringLiteral("Smith, J.")
                                 << QStringLiteral("Smith, J.");
}

void TestCsv::decodeExternalText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(DecodeExternalText(bytes), text);
    QCOMPARE(DecodeExternalField(bytes), field);
}

void TestCsv::textFileRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("lines.txt");
    const QStringList lines{"René", "", "a,b"};
    WriteTextFileLines(name, lines);

    QCOMPARE(ReadFileBytes(name), QByteArray("Ren\xc3\xa9\r\n\r\na,b\r\n"));
    QCOMPARE(ReadTextFileLines(name), lines);

    QVERIFY_THROWS_EXCEPTION(TollwardError, ReadTextFileLines(dir.filePath("missing.txt")));
}

void TestCsv::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("a write that runs out of room keeps the old file") << "full";
    QTest::newRow("a folder that cannot be written keeps the old file") << "read-only";
    QTest::newRow("a target that is a folder stays a folder") << "folder";
}

void TestCsv::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, failure);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("data.txt");
    const bool keepsOldFile = failure != "folder";
    if (keepsOldFile)
        WriteFileAtomically(name, "old");
    if (failure == "folder")
        QVERIFY(QDir(dir.path()).mkdir("data.txt"));
    if (failure == "read-only") {
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0500) == 0);
    }

    // A file size limit stands in for a full disk: the write fails part way.
    rlimit oldLimit{};
    ::getrlimit(RLIMIT_FSIZE, &oldLimit);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    if (failure == "full") {
        rlimit small = oldLimit;
        small.rlim_cur = 16;
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    }
    const QByteArray content(64 * 1024, 'n');
    bool threw = false;
    try {
        WriteFileAtomically(name, content);
    } catch (const TollwardError &) {
        threw = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    ::signal(SIGXFSZ, oldHandler);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    QVERIFY(threw);

    if (keepsOldFile) {
        QCOMPARE(ReadFileBytes(name), QByteArray("old"));
    } else {
        QVERIFY(QFileInfo(name).isDir());
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{"data.txt"}); // no temporary file left behind
}

void TestCsv::writtenFilesAreTheOwnersAlone_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("before"); // permissions of the file replaced; -1: no file yet
    QTest::addColumn<int>("after");
    QTest::newRow("a new table file") << "table" << -1 << 0600;
    QTest::newRow("a table file replacing a readable one") << "table" << 0644 << 0600;
    QTest::newRow("a new scrambled line file") << "lines" << -1 << 0600;
    QTest::newRow("a text file replacing one anybody could write") << "text" << 0666 << 0600;
    QTest::newRow("a data file replacing an owner-only one") << "bytes" << 0600 << 0600;
    QTest::newRow("a new settings file follows the umask") << "settings" << -1 << 0644;
    QTest::newRow("a settings file keeps the permissions it had") << "settings" << 0640 << 0640;
}

void TestCsv::writtenFilesAreTheOwnersAlone()
{
    QFETCH(QString, writer);
    QFETCH(int, before);
    QFETCH(int, after);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("data");
    const QByteArray path = QFile::encodeName(name);
    const mode_t oldMask = ::umask(022);
    if (before >= 0) {
        WriteFileAtomically(name, "old", FileAccess::Shared);
        QVERIFY(::chmod(path.constData(), mode_t(before)) == 0);
    }
    if (writer == "table") {
        TClientDataSet table;
        table.AddField(QStringLiteral("Name"), TFieldType::ftString, 10);
        table.CreateDataSet();
        SaveTableFile(table, name);
    } else if (writer == "lines") {
        SaveLinesFile({"1 Main St"}, name);
    } else if (writer == "text") {
        WriteTextFileLines(name, {"1 Main St"});
    } else if (writer == "bytes") {
        WriteFileAtomically(name, "1 Main St");
    } else {
        IniFile ini;
        ini.writeString("MiscSettings", "SupportEmail", "help@example.org");
        ini.save(name);
    }
    ::umask(oldMask);
    struct stat status {};
    QVERIFY(::stat(path.constData(), &status) == 0);
    QCOMPARE(int(status.st_mode & 07777), after);
}

void TestCsv::paths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("relative");

    QTest::newRow("a bare file name is relative") << "x.csv" << true;
    QTest::newRow("a name in a subfolder is relative") << "sub\\x.csv" << true;
    QTest::newRow("a name in a subfolder with slashes is relative") << "sub/x.csv" << true;
    QTest::newRow("a drive path is absolute") << "C:\\data\\x.csv" << false;
    QTest::newRow("a network path is absolute") << "\\\\server\\x.csv" << false;
    QTest::newRow("a path from the root is absolute") << "/home/gate/x.csv" << false;
}

void TestCsv::paths()
{
    QFETCH(QString, name);
    QFETCH(bool, relative);
    QCOMPARE(IsRelativePath(name), relative);
    // A relative name's backslashes become this system's separator.
    QCOMPARE(ResolvePath("/data/", name), relative ? "/data/" + QString(name).replace(u'\\', u'/') : name);
}

void TestCsv::fileNameParts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("withDat");

    QTest::newRow("a slash path splits at the last slash") << "/data/ev.1/book.csv"
                                                           << "/data/ev.1/"
                                                           << "book.csv"
                                                           << "/data/ev.1/book.DAT";
    QTest::newRow("a backslash path splits at the last backslash") << "C:\\data\\book.csv"
                                                                   << "C:\\data\\"
                                                                   << "book.csv"
                                                                   << "C:\\data\\book.DAT";
    QTest::newRow("mixed separators split at the last of either") << "a\\b/c\\d.x"
                                                                  << "a\\b/c\\"
                                                                  << "d.x"
                                                                  << "a\\b/c\\d.DAT";
    QTest::newRow("a bare name has no folder part") << "book.csv"
                                                    << ""
                                                    << "book.csv"
                                                    << "book.DAT";
    QTest::newRow("a dot in a folder name is not an extension") << "/data/ev.1/book"
                                                                << "/data/ev.1/"
                                                                << "book"
                                                                << "/data/ev.1/book.DAT";
}

void TestCsv::fileNameParts()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, fileName);
    QFETCH(QString, withDat);
    QCOMPARE(ExtractFilePath(name), path);
    QCOMPARE(ExtractFileName(name), fileName);
    QCOMPARE(ChangeFileExt(name, ".DAT"), withDat);
}

void TestCsv::hasCommandSwitch()
{
    SetCommandLine({"/debug", "event.ini"});
    QVERIFY(HasCommandSwitch("DEBUG"));
    QVERIFY(HasCommandSwitch("EVENT"));
    QVERIFY(!HasCommandSwitch("TRACE"));
    QCOMPARE(CommandLineArguments(), (QStringList{"/debug", "event.ini"}));
    SetCommandLine({});
    QVERIFY(!HasCommandSwitch("DEBUG"));
}

void TestCsv::openWithShell_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ShellResult>("answer");
    QTest::addColumn<QString>("openedFile");
    QTest::addColumn<QString>("workingFolder"); // "<program>": ProgramFolder()
    QTest::addColumn<int>("result");

    const ShellResult opened = ShellResult::Opened;
    QTest::newRow("a web address is handed over whole without a folder")
        << "https://www.example.org/privacy?a=1" << opened << "https://www.example.org/privacy?a=1"
        << "" << 33;
    QTest::newRow("a name with a folder opens in that folder") << "/data/reports/day.csv" << opened << "day.csv"
                                                               << "/data/reports/" << 33;
    QTest::newRow("a bare name opens in the program folder") << "help.pdf" << opened << "help.pdf"
                                                             << "<program>" << 33;
    QTest::newRow("no application gives 0") << "/data/x.csv" << ShellResult::NoApplication << "x.csv"
                                            << "/data/" << 0;
    QTest::newRow("a missing file gives 0") << "/data/x.csv" << ShellResult::FileMissing << "x.csv"
                                            << "/data/" << 0;
}

void TestCsv::openWithShell()
{
    QFETCH(QString, name);
    QFETCH(ShellResult, answer);
    QFETCH(QString, openedFile);
    QFETCH(QString, workingFolder);
    QFETCH(int, result);
    if (workingFolder == "<program>")
        workingFolder = ProgramFolder();

    FakeShell shell;
    shell.result = answer;
    QCOMPARE(OpenWithShell(shell, name), result);
    // The answer itself reaches callers that tell a missing file from a missing application.
    QCOMPARE(ShellOpen(shell, name), answer);
    QCOMPARE(shell.opened.size(), 2);
    QCOMPARE(shell.opened[0].first, openedFile);
    QCOMPARE(shell.opened[0].second, workingFolder);
    QCOMPARE(shell.opened[1], shell.opened[0]);
    QVERIFY(ProgramFolder().endsWith('/'));
}

void TestCsv::lastDayOfMonth_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("lastDay");

    QTest::newRow("February of a leap year ends on the 29th") << QDate(2024, 2, 15) << QDate(2024, 2, 29);
    QTest::newRow("February of a common year ends on the 28th") << QDate(2023, 2, 1) << QDate(2023, 2, 28);
    QTest::newRow("December ends on the 31st") << QDate(2023, 12, 3) << QDate(2023, 12, 31);
    QTest::newRow("the last day stays itself") << QDate(2024, 4, 30) << QDate(2024, 4, 30);
}

void TestCsv::lastDayOfMonth()
{
    QFETCH(QDate, date);
    QFETCH(QDate, lastDay);
    const TDateTime afternoon = DateTimeFromQDate(date) + 0.75;
    QCOMPARE(LastDayOfMonth(afternoon), DateTimeFromQDate(lastDay)); // time of day dropped
}

void TestCsv::utf8ToAnsi_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("text");

    QTest::newRow("UTF-8 is decoded") << QByteArray("M\xc4\x81ori") << QStringLiteral("Māori");
    QTest::newRow("an invalid sequence becomes the replacement character") << QByteArray("a\xff"
                                                                                         "b")
                                                                           << QStringLiteral("a\uFFFDb");
    QTest::newRow("an empty text stays empty") << QByteArray() << QString();
}

void TestCsv::utf8ToAnsi()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QString, text);
    QCOMPARE(Utf8ToAnsi(utf8), text);
}

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
