// The settings file reader and writer: order, verbatim keys, comments, line ends, encodings.
#include "util/IniFile.h"
#include "util/MiscSettings.h"
#include "util/mrvnzUtils.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
    void decodesFiles_data();
    void decodesFiles();
    void savesWithCrLfAndUtf8();
    void missingFileReadsEmpty();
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
                                       "  Padded Key  =  spaced value \r\n;Hidden=comment\r\n"
                                       "Eq=a=b=c\r\n[b]\r\nName=two\r\n");
    QTest::newRow("a plain key") << ini << "A" << "Name" << "one";
    QTest::newRow("a key with a space keeps the value verbatim") << ini << "A" << "Mundane Name"
                                                                 << "First Name,Last Name";
    QTest::newRow("spaces around a key are dropped, the value is kept as written")
        << ini << "A" << "Padded Key" << "  spaced value ";
    QTest::newRow("the value is everything after the first equals sign") << ini << "A" << "Eq" << "a=b=c";
    QTest::newRow("section and key names ignore case") << ini << "B" << "NAME" << "two";
    QTest::newRow("a commented-out key is not read") << ini << "A" << "Hidden" << "<none>";
    QTest::newRow("a key of another section is not read") << ini << "B" << "Eq" << "<none>";
    QTest::newRow("LF line ends read like CR LF") << QStringLiteral("[A]\nName=lf\n") << "A" << "Name" << "lf";
    QTest::newRow("the first of two equal keys wins") << QStringLiteral("[A]\nK=1\nK=2\n") << "A" << "K" << "1";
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
    QTest::newRow("LF input is written with CR LF")
        << QStringLiteral("[S]\nK=old\n[T]\nx=y\n") << QStringLiteral("[S]\r\nK=new\r\n[T]\r\nx=y\r\n");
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

    QTest::newRow("an empty file gets the section and key")
        << QString() << QStringLiteral("[S]\r\nK=v\r\n");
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
    const IniFile ini = IniFile::fromText(QStringLiteral(
        "[ActionFields]\r\nZeta=Col Z,*,%s\r\n; not a rule\r\n\r\nAlpha=Col A,=Yes,Paid\r\n"
        "Mundane Name=First Name\r\nAlpha=again\r\n[Other]\r\nx=1\r\n"));
    const QStringList expected = {QStringLiteral("Zeta=Col Z,*,%s"), QStringLiteral("Alpha=Col A,=Yes,Paid"),
                                  QStringLiteral("Mundane Name=First Name"), QStringLiteral("Alpha=again")};
    QCOMPARE(ini.sectionLines(QStringLiteral("actionfields")), expected);
    QVERIFY(ini.sectionLines(QStringLiteral("Missing")).isEmpty());
    QCOMPARE(ini.sectionNames(), (QStringList{QStringLiteral("ActionFields"), QStringLiteral("Other")}));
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

void TestIniFile::savesWithCrLfAndUtf8()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("t.ini"));
    IniFile ini = IniFile::fromText(QStringLiteral("[S]\nA=1\n"));
    ini.writeString(QStringLiteral("S"), QStringLiteral("Name"), QStringLiteral("Ren\u00e9"));
    ini.writeBool(QStringLiteral("S"), QStringLiteral("On"), true);
    ini.writeInteger(QStringLiteral("S"), QStringLiteral("N"), -3);
    ini.save(name);
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[S]\r\nA=1\r\nName=Ren\xc3\xa9\r\nOn=TRUE\r\nN=-3\r\n"));
}

void TestIniFile::missingFileReadsEmpty()
{
    QTemporaryDir dir;
    const IniFile ini = IniFile::load(dir.filePath(QStringLiteral("absent.ini")));
    QVERIFY(ini.sectionNames().isEmpty());
    QCOMPARE(ini.readInteger(QStringLiteral("MiscSettings"), QStringLiteral("TopPanelHeight"), 140), 140);
}

void TestIniFile::miscSettingsDefaultsAndOverrides_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("scrambleKey");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QString>("hostAU");
    QTest::addColumn<QString>("supportEmail");
    QTest::addColumn<QString>("fetchPwd");

    QTest::newRow("an empty file gives every default")
        << QString() << QByteArray::fromHex("5C0EA731") << "dd/mm/yyyy" << "registry.mrv.org.au"
        << "tollward-support@example.org" << "";
    QTest::newRow("set keys override the defaults and the password is unscrambled")
        << QStringLiteral("[MiscSettings]\r\nScrambleKey=0102a0ff\r\nShortDateFormat=yyyy-mm-dd\r\n"
                          "RegistryHostAU=127.0.0.1:8443\r\nSupportEmail=help@example.net\r\nFetchPwd=")
               + RotateChars(QStringLiteral("s3cret Pw"), PasswordRotationOffset)
        << QByteArray::fromHex("0102a0ff") << "yyyy-mm-dd" << "127.0.0.1:8443" << "help@example.net"
        << "s3cret Pw";
    QTest::newRow("a scramble key that is not eight hex digits keeps the default")
        << QStringLiteral("[MiscSettings]\r\nScrambleKey=5C0EA7\r\nRegistryHostAU=\r\n")
        << QByteArray::fromHex("5C0EA731") << "dd/mm/yyyy" << "registry.mrv.org.au"
        << "tollward-support@example.org" << "";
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
    QCOMPARE((QList<qint64>{l.totalSeconds, l.lowSpeedBytesPerSecond, l.lowSpeedSeconds, l.maxAnswerBytes}),
             limits);
    QCOMPARE(l.connectTimeoutSeconds, 30);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
