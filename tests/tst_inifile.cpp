// The settings file reader and writer: order, blanks, comments, line ends, encodings.
#include "FakePrompter.h"
#include "FakeShell.h"
#include "TestFiles.h"
#include "gate/dmTollward.h"
#include "platform/TollwardError.h"
#include "util/IniFile.h"
#include "util/MiscSettings.h"
#include "util/mrvnzUtils.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray utf16(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

QByteArray utf16LE(const QString &text)
{
    return utf16(text, QStringConverter::Utf16LE);
}

QByteArray utf16BE(const QString &text)
{
    return utf16(text, QStringConverter::Utf16BE);
}

bool writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void readsValues_data();
    void readsValues();
    void readsIntegers_data();
    void readsIntegers();
    void keepsUntouchedLinesExactly_data();
    void keepsUntouchedLinesExactly();
    void writesNewKeysAndSections_data();
    void writesNewKeysAndSections();
    void sectionLinesKeepFileOrder();
    void sectionLinesDropBlanksAroundKeyAndValue_data();
    void sectionLinesDropBlanksAroundKeyAndValue();
    void blanksInRuleSectionsDoNotChangeTheImport();
    void decodesFiles_data();
    void decodesFiles();
    void writesBackAsRead_data();
    void writesBackAsRead();
    void unreadableFilesAreNeverWritten_data();
    void unreadableFilesAreNeverWritten();
    void missingFileReadsEmptyAndBecomesUtf8WithCrLf();
    void miscSettingsDefaultsAndOverrides_data();
    void miscSettingsDefaultsAndOverrides();
    void registryLimits_data();
    void registryLimits();
};

void TestIniFile::readsValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString ini = QStringLiteral("[A]\r\nName=one\r\nMundane Name=First Name,Last Name\r\n"
                                       "  Padded Key  =  spaced  value \r\n;Hidden=comment\r\n"
                                       "Eq=a=b=c\r\n\tTabbed\t=\tTRUE\t\r\nedRawBookingsInfo = b.csv\r\nEmpty = \r\n"
                                       "[b]\r\nName=two\r\n");
    QTest::newRow("a plain key") << ini << "A"
                                 << "Name"
                                 << "one";
    QTest::newRow("a key with a space keeps the value verbatim") << ini << "A"
                                                                 << "Mundane Name"
                                                                 << "First Name,Last Name";
    QTest::newRow("spaces around key and value are dropped, spaces inside kept") << ini << "A"
                                                                                 << "Padded Key"
                                                                                 << "spaced  value";
    QTest::newRow("tabs around key and value are dropped") << ini << "A"
                                                           << "Tabbed"
                                                           << "TRUE";
    QTest::newRow("a file name written with blanks around the equals sign") << ini << "A"
                                                                            << "edRawBookingsInfo"
                                                                            << "b.csv";
    QTest::newRow("a value of blanks only is empty") << ini << "A"
                                                     << "Empty"
                                                     << "";
    QTest::newRow("the value is everything after the first equals sign") << ini << "A"
                                                                         << "Eq"
                                                                         << "a=b=c";
    QTest::newRow("section and key names ignore case") << ini << "B"
                                                       << "NAME"
                                                       << "two";
    QTest::newRow("a commented-out key is not read") << ini << "A"
                                                     << "Hidden"
                                                     << "<none>";
    QTest::newRow("a key of another section is not read") << ini << "B"
                                                          << "Eq"
                                                          << "<none>";
    QTest::newRow("LF line ends read like CR LF") << QStringLiteral("[A]\nName=lf\n") << "A"
                                                  << "Name"
                                                  << "lf";
    QTest::newRow("the first of two equal keys wins") << QStringLiteral("[A]\nK=1\nK=2\n") << "A"
                                                      << "K"
                                                      << "1";
}

void TestIniFile::readsValues()
{
    QFETCH(QString, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const IniFile ini = IniFile::fromText(text);
    QCOMPARE(ini.readString(section, key, QStringLiteral("<none>")), expected);
    QCOMPARE(ini.hasKey(section, key), expected != QLatin1String("<none>"));
}

void TestIniFile::readsIntegers_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("a decimal number") << "140" << 140;
    QTest::newRow("a negative number") << "-5" << -5;
    QTest::newRow("spaces around the number") << " 42 " << 42;
    QTest::newRow("text gives the default") << "tall" << 7;
    QTest::newRow("a number followed by text gives the default") << "12px" << 7;
    QTest::newRow("an empty value gives the default") << "" << 7;
}

void TestIniFile::readsIntegers()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    const IniFile ini = IniFile::fromText(QStringLiteral("[S]\r\nK=") + value + QStringLiteral("\r\n"));
    QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 7), expected);
}

void TestIniFile::keepsUntouchedLinesExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // after writing S/K=new

    QTest::newRow("comments, blank lines and unknown keys survive a write")
        << QStringLiteral("; event settings\r\n\r\n[Transforms]\r\n; split the name\r\nName Split=Name, ,First,Last\r\n"
                          "\r\n[S]\r\nK=old\r\nUnknown Key = odd  \r\n")
        << QStringLiteral("; event settings\r\n\r\n[Transforms]\r\n; split the name\r\nName Split=Name, ,First,Last\r\n"
                          "\r\n[S]\r\nK=new\r\nUnknown Key = odd  \r\n");
    QTest::newRow("a changed key stays where it was")
        << QStringLiteral("[S]\r\nA=1\r\nK=old\r\nB=2\r\n") << QStringLiteral("[S]\r\nA=1\r\nK=new\r\nB=2\r\n");
    QTest::newRow("LF input keeps LF") << QStringLiteral("[S]\nK=old\n[T]\nx=y\n")
                                       << QStringLiteral("[S]\nK=new\n[T]\nx=y\n");
    QTest::newRow("a key read with blanks around the equals sign is rewritten as key=value")
        << QStringLiteral("[S]\r\n K \t=  old \r\nL = kept \r\n") << QStringLiteral("[S]\r\nK=new\r\nL = kept \r\n");
    QTest::newRow("a last line without a line end stays without")
        << QStringLiteral("[S]\r\nA=1\r\nK=old") << QStringLiteral("[S]\r\nA=1\r\nK=new");
    QTest::newRow("a header with spaces keeps its spelling")
        << QStringLiteral(" [ s ] \r\nk=old\r\n") << QStringLiteral(" [ s ] \r\nK=new\r\n");
}

void TestIniFile::keepsUntouchedLinesExactly()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    IniFile ini = IniFile::fromText(text);
    ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new"));
    QCOMPARE(ini.toText(), expected);
}

void TestIniFile::writesNewKeysAndSections_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // after writing S/K=v

    QTest::newRow("an empty file gets the section and key") << QString() << QStringLiteral("[S]\r\nK=v\r\n");
    QTest::newRow("a new section goes to the end after a blank line")
        << QStringLiteral("[A]\r\nx=1\r\n") << QStringLiteral("[A]\r\nx=1\r\n\r\n[S]\r\nK=v\r\n");
    QTest::newRow("a new key follows the section's last entry, before its closing comment")
        << QStringLiteral("[S]\r\nx=1\r\n; end of S\r\n\r\n[T]\r\ny=2\r\n")
        << QStringLiteral("[S]\r\nx=1\r\nK=v\r\n; end of S\r\n\r\n[T]\r\ny=2\r\n");
    QTest::newRow("a new key in an empty section follows its header")
        << QStringLiteral("[S]\r\n\r\n[T]\r\n") << QStringLiteral("[S]\r\nK=v\r\n\r\n[T]\r\n");
}

void TestIniFile::writesNewKeysAndSections()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    IniFile ini = IniFile::fromText(text);
    ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    QCOMPARE(ini.toText(), expected);
}

void TestIniFile::sectionLinesKeepFileOrder()
{
    const IniFile ini = IniFile::fromText(
        QStringLiteral("[ActionFields]\r\nZeta=Col Z,*,%s\r\n; not a rule\r\n\r\nAlpha=Col A,=Yes,Paid\r\n"
                       "Mundane Name=First Name\r\nAlpha=again\r\n[Other]\r\nx=1\r\n"));
    const QStringList expected = {QStringLiteral("Zeta=Col Z,*,%s"), QStringLiteral("Alpha=Col A,=Yes,Paid"),
                                  QStringLiteral("Mundane Name=First Name"), QStringLiteral("Alpha=again")};
    QCOMPARE(ini.sectionLines(QStringLiteral("actionfields")), expected);
    QVERIFY(ini.sectionLines(QStringLiteral("Missing")).isEmpty());
    QCOMPARE(ini.sectionNames(), (QStringList{QStringLiteral("ActionFields"), QStringLiteral("Other")}));
}

void TestIniFile::sectionLinesDropBlanksAroundKeyAndValue_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("entry");
    QTest::newRow("blanks around the equals sign") << "Minor = Age,Child,Minor: %s"
                                                   << "Minor=Age,Child,Minor: %s";
    QTest::newRow("tabs and spaces at both ends") << " \tOwed\t= \tAmount Owed,!0\t "
                                                  << "Owed=Amount Owed,!0";
    QTest::newRow("blanks inside the key and the value are kept") << "Mundane Name = First Name[+]Last Name"
                                                                  << "Mundane Name=First Name[+]Last Name";
    QTest::newRow("a blank after a comma inside the value is kept") << "MatchReplace2 = $ (REQUIRED), ,Booking Type "
                                                                    << "MatchReplace2=$ (REQUIRED), ,Booking Type";
    QTest::newRow("a value holding equals signs keeps them") << "Eq = a = b"
                                                             << "Eq=a = b";
    QTest::newRow("an entry without an equals sign is its trimmed text") << "  Lonely Key  "
                                                                         << "Lonely Key";
    QTest::newRow("an entry already tight is unchanged") << "Keep=Status,$Paid"
                                                         << "Keep=Status,$Paid";
}

void TestIniFile::sectionLinesDropBlanksAroundKeyAndValue()
{
    QFETCH(QString, line);
    QFETCH(QString, entry);
    const IniFile ini = IniFile::fromText(QStringLiteral("[Rules]\r\n") + line + QStringLiteral("\r\n"));
    QCOMPARE(ini.sectionLines(QStringLiteral("Rules")), QStringList{entry});
}

void TestIniFile::blanksInRuleSectionsDoNotChangeTheImport()
{
    // The same rules twice: tight, and as a steward may type them.
    const QString tight = QStringLiteral(
        "[Transforms]\r\nMatchReplace1=$Osmium,Osmyum,Last Name\r\n"
        "[RowSelections]\r\nKeep=Status,$paid\r\n"
        "[BookingGridFields]\r\nMundane Name=First Name[+]Last Name\r\nMRV Name=Society Name\r\n"
        "Member Number=Member No\r\nBooking Type=Ticket\r\nAge Category=Age\r\nEmail=E-mail\r\n"
        "Booking ID=Booking ID\r\n");
    const QString loose = QStringLiteral(
        "[Transforms]\r\n MatchReplace1 = $Osmium,Osmyum,Last Name \r\n"
        "[RowSelections]\r\nKeep\t=\tStatus,$paid\t\r\n"
        "[BookingGridFields]\r\nMundane Name = First Name[+]Last Name \r\nMRV Name =Society Name\r\n"
        "Member Number= Member No\r\n Booking Type = Ticket\r\nAge Category = Age\r\nEmail = E-mail\r\n"
        "Booking ID = Booking ID \r\n");
    const QStringList csv = {QStringLiteral("Booking ID,First Name,Last Name,Society Name,Member No,Ticket,Age,"
                                            "E-mail,Status"),
                             QStringLiteral("B1,Ann,Smith,Lady Ann,4123,Adult,Adult,ann@example.org,Paid"),
                             QStringLiteral("B2,Bob,Osmium,,77,Day,Adult,bob@example.org,Paid in full"),
                             QStringLiteral("B3,Cy,Ng,,,Child,Child,cy@example.org,pending")};
    const auto importWith = [&csv](const QString &text) {
        const IniFile ini = IniFile::fromText(text);
        BookingRules rules;
        rules.Transforms = ini.sectionLines(QStringLiteral("Transforms"));
        rules.RowSelections = ini.sectionLines(QStringLiteral("RowSelections"));
        rules.BookingGridFields = ini.sectionLines(QStringLiteral("BookingGridFields"));
        FakePrompter prompter;
        FakeShell shell;
        TdmGate gate(prompter, shell);
        QStringList lines = csv;
        try {
            gate.ImportBookings(lines, rules, false, true);
        } catch (const TollwardError &e) {
            return QStringList{e.message()};
        }
        QStringList rows;
        for (gate.cdsBookings.First(); !gate.cdsBookings.Eof(); gate.cdsBookings.Next())
            rows << gate.cdsBookings.FieldByName(QStringLiteral("Mundane Name")).AsString() + u'|'
                        + gate.cdsBookings.FieldByName(QStringLiteral("Member Number")).AsString() + u'|'
                        + gate.cdsBookings.FieldByName(QStringLiteral("Booking ID")).AsString();
        return rows;
    };
    const QStringList expected = {QStringLiteral("Ann Smith|4123|B1"), QStringLiteral("Bob Osmyum|77|B2")};
    QCOMPARE(importWith(tight), expected);
    QCOMPARE(importWith(loose), expected);
}

void TestIniFile::decodesFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("UTF-8 is read as UTF-8") << QByteArray("[S]\r\nK=Ren\xc3\xa9\r\n") << QStringLiteral("Ren\u00e9");
    QTest::newRow("a byte-order mark is dropped before the first section")
        << QByteArray("\xef\xbb\xbf[S]\r\nK=x\r\n") << QStringLiteral("x");
    QTest::newRow("bytes that are not UTF-8 are read as Windows-1252")
        << QByteArray("[S]\r\nK=Ren\xe9 \x80\r\n") << QStringLiteral("Ren\u00e9 \u20ac");
    QTest::newRow("UTF-16 LE with its byte-order mark")
        << utf16LE(QStringLiteral("[S]\r\nK=\u014Ctaki \u20ac\r\n")) << QStringLiteral("\u014Ctaki \u20ac");
    QTest::newRow("UTF-16 BE with its byte-order mark")
        << utf16BE(QStringLiteral("[S]\r\nK=\u014Ctaki \U0001F600\r\n")) << QStringLiteral("\u014Ctaki \U0001F600");
}

void TestIniFile::decodesFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("t.ini"));
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QCOMPARE(IniFile::load(name).readString(QStringLiteral("S"), QStringLiteral("K")), expected);
}

void TestIniFile::writesBackAsRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("value"); // written to S/K
    QTest::addColumn<QByteArray>("expected");

    const QString text = QStringLiteral("; \u014Ctaki \u20ac\r\n[S]\r\nK=old\r\nName = Ren\u00e9 \r\n");
    const QString written = QStringLiteral("; \u014Ctaki \u20ac\r\n[S]\r\nK=new\r\nName = Ren\u00e9 \r\n");
    QTest::newRow("UTF-16 LE keeps its mark") << utf16LE(text) << "new" << utf16LE(written);
    QTest::newRow("UTF-16 BE keeps its mark") << utf16BE(text) << "new" << utf16BE(written);
    QTest::newRow("UTF-16 with LF line ends keeps them")
        << utf16LE(QStringLiteral("[S]\nK=old\n")) << "new" << utf16LE(QStringLiteral("[S]\nK=new\n"));
    QTest::newRow("UTF-8 with a mark keeps it")
        << QByteArray("\xef\xbb\xbf") + text.toUtf8() << "new" << QByteArray("\xef\xbb\xbf") + written.toUtf8();
    QTest::newRow("UTF-8 without a mark gets none") << text.toUtf8() << "new" << written.toUtf8();
    QTest::newRow("Windows-1252 stays Windows-1252, unassigned codes included")
        << QByteArray("[S]\r\nK=old\r\nName=Ren\xe9 \x80\x81\x9d\r\n") << "\u20ac5"
        << QByteArray("[S]\r\nK=\x80"
                      "5\r\nName=Ren\xe9 \x80\x81\x9d\r\n");
    QTest::newRow("Windows-1252 given a character it has no code for becomes UTF-8 with a mark")
        << QByteArray("[S]\r\nK=old\r\nName=Ren\xe9\r\n") << "\u014Ctaki"
        << QByteArray("\xef\xbb\xbf[S]\r\nK=\xc5\x8ctaki\r\nName=Ren\xc3\xa9\r\n");
    QTest::newRow("LF line ends stay LF, a new section too")
        << QByteArray("[T]\nx=1\n") << "new" << QByteArray("[T]\nx=1\n\n[S]\nK=new\n");
    QTest::newRow("CR LF line ends stay CR LF")
        << QByteArray("[S]\r\nK=old\r\n") << "new" << QByteArray("[S]\r\nK=new\r\n");
    QTest::newRow("a last line without a line end stays without")
        << utf16LE(QStringLiteral("[S]\r\nA=1\r\nK=old")) << "new" << utf16LE(QStringLiteral("[S]\r\nA=1\r\nK=new"));
    QTest::newRow("a lone surrogate in UTF-16 comes back as it was") << utf16LE(QStringLiteral("[S]\r\nK=old\r\nX="))
                                                                            + QByteArray("\x00\xd8"
                                                                                         "A\x00",
                                                                                         4)
                                                                     << "new"
                                                                     << utf16LE(QStringLiteral("[S]\r\nK=new\r\nX="))
                                                                            + QByteArray("\x00\xd8"
                                                                                         "A\x00",
                                                                                         4);
    QTest::newRow("an empty file becomes UTF-8 with CR LF") << QByteArray() << "new" << QByteArray("[S]\r\nK=new\r\n");
}

void TestIniFile::writesBackAsRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("t.ini"));
    QVERIFY(writeFile(name, bytes));
    IniFile ini = IniFile::load(name);
    QVERIFY(ini.isReadable());
    ini.writeString(QStringLiteral("S"), QStringLiteral("K"), value);
    ini.save(name);
    QCOMPARE(ReadFileBytes(name), expected);
    // Written back unchanged, a file keeps every byte.
    IniFile::load(name).save(name);
    QCOMPARE(ReadFileBytes(name), expected);
}

void TestIniFile::unreadableFilesAreNeverWritten_data()
{
    // "bytes": a file holding them; "folder": a folder of that name; "read error": a file that fails to read
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray odd = utf16LE(QStringLiteral("[TfmTollwardMain]\r\nedEventName=Midwinter\r\n")) + 'x';
    QTest::newRow("an odd byte count after a UTF-16 LE mark") << "bytes" << odd;
    QTest::newRow("an odd byte count after a UTF-16 BE mark")
        << "bytes" << utf16BE(QStringLiteral("[S]\r\nK=v\r\n")).chopped(1);
    QTest::newRow("UTF-16 that lost its byte-order mark")
        << "bytes" << utf16LE(QStringLiteral("[S]\r\nK=v\r\n")).sliced(2);
    QTest::newRow("a folder where the file should be") << "folder" << QByteArray();
    QTest::newRow("a file that opens but fails to read") << "read error" << QByteArray();
}

void TestIniFile::unreadableFilesAreNeverWritten()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString name = dir.filePath(QStringLiteral("t.ini"));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(name));
    else if (kind == QLatin1String("read error"))
        name = QStringLiteral("/proc/self/mem"); // its first page is never mapped: reading fails
    else
        QVERIFY(writeFile(name, bytes));

    IniFile ini = IniFile::load(name);
    QVERIFY(!ini.isReadable());
    QVERIFY(!ini.loadError().isEmpty());
    QVERIFY(ini.sectionNames().isEmpty());
    ini.writeString(QStringLiteral("TfmTollwardMain"), QStringLiteral("edEventName"), QStringLiteral("Default"));
    QVERIFY_THROWS_EXCEPTION(TollwardError, ini.save(name));
    if (kind == QLatin1String("folder"))
        QVERIFY(QFileInfo(name).isDir());
    else if (kind == QLatin1String("bytes"))
        QCOMPARE(ReadFileBytes(name), bytes);
}

void TestIniFile::missingFileReadsEmptyAndBecomesUtf8WithCrLf()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("absent.ini"));
    IniFile ini = IniFile::load(name);
    QVERIFY(ini.isReadable());
    QVERIFY(ini.sectionNames().isEmpty());
    QCOMPARE(ini.readInteger(QStringLiteral("MiscSettings"), QStringLiteral("TopPanelHeight"), 140), 140);
    ini.writeString(QStringLiteral("S"), QStringLiteral("Name"), QStringLiteral("Ren\u00e9"));
    ini.writeBool(QStringLiteral("S"), QStringLiteral("On"), true);
    ini.writeInteger(QStringLiteral("S"), QStringLiteral("N"), -3);
    ini.save(name);
    QCOMPARE(ReadFileBytes(name), QByteArray("[S]\r\nName=Ren\xc3\xa9\r\nOn=TRUE\r\nN=-3\r\n"));
}

void TestIniFile::miscSettingsDefaultsAndOverrides_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("scrambleKey");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QString>("hostAU");
    QTest::addColumn<QString>("supportEmail");
    QTest::addColumn<QString>("fetchPwd");

    QTest::newRow("an empty file gives every default") << QString() << QByteArray::fromHex("5C0EA731") << "dd/mm/yyyy"
                                                       << "registry.mrv.org.au"
                                                       << "tollward-support@example.org"
                                                       << "";
    QTest::newRow("set keys override the defaults and the password is unscrambled")
        << QStringLiteral("[MiscSettings]\r\nScrambleKey=0102a0ff\r\nShortDateFormat=yyyy-mm-dd\r\n"
                          "RegistryHostAU=127.0.0.1:8443\r\nSupportEmail=help@example.net\r\nFetchPwd=")
               + RotateChars(QStringLiteral("s3cret Pw"), PasswordRotationOffset)
        << QByteArray::fromHex("0102a0ff") << "yyyy-mm-dd"
        << "127.0.0.1:8443"
        << "help@example.net"
        << "s3cret Pw";
    QTest::newRow("a scramble key that is not eight hex digits keeps the default")
        << QStringLiteral("[MiscSettings]\r\nScrambleKey=5C0EA7\r\nRegistryHostAU=\r\n")
        << QByteArray::fromHex("5C0EA731") << "dd/mm/yyyy"
        << "registry.mrv.org.au"
        << "tollward-support@example.org"
        << "";
}

void TestIniFile::miscSettingsDefaultsAndOverrides()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, scrambleKey);
    QFETCH(QString, dateFormat);
    QFETCH(QString, hostAU);
    QFETCH(QString, supportEmail);
    QFETCH(QString, fetchPwd);
    const MiscSettings s = ReadMiscSettings(IniFile::fromText(text));
    QCOMPARE(s.scrambleKey, scrambleKey);
    QCOMPARE(s.shortDateFormat, dateFormat);
    QCOMPARE(s.registryHostAU, hostAU);
    QCOMPARE(s.supportEmail, supportEmail);
    QCOMPARE(s.fetchPwd, fetchPwd);
    QCOMPARE(s.registryHostNZ, QStringLiteral("registry.mrv.org.nz"));
    QCOMPARE(s.registrySiteNZ, QStringLiteral("https://www.mrv.org.nz"));
}

void TestIniFile::registryLimits_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<qint64>>("limits"); // time, low speed, low-speed time, answer size

    QTest::newRow("none set: five minutes, 1 KB a second for a minute, 256 MB")
        << QString() << QList<qint64>{300, 1024, 60, 268435456};
    QTest::newRow("each key sets its limit")
        << "RegistryTimeLimit=2\r\nRegistryLowSpeedLimit=10\r\nRegistryLowSpeedTime=1\r\n"
           "RegistryMaxAnswerSize=65536\r\n"
        << QList<qint64>{2, 10, 1, 65536};
    QTest::newRow("zero, negative, text and too large keep the defaults")
        << "RegistryTimeLimit=0\r\nRegistryLowSpeedLimit=-5\r\nRegistryLowSpeedTime=soon\r\n"
           "RegistryMaxAnswerSize=99999999999999999999\r\n"
        << QList<qint64>{300, 1024, 60, 268435456};
}

void TestIniFile::registryLimits()
{
    QFETCH(QString, keys);
    QFETCH(QList<qint64>, limits);
    const DownloadLimits l =
        ReadMiscSettings(IniFile::fromText(QStringLiteral("[MiscSettings]\r\n") + keys)).registryLimits;
    QCOMPARE((QList<qint64>{l.totalSeconds, l.lowSpeedBytesPerSecond, l.lowSpeedSeconds, l.maxAnswerBytes}), limits);
    QCOMPARE(l.connectTimeoutSeconds, 30);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
