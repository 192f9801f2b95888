// Scrambled table and line files, the legacy ".xml" fallback, RotateChars and the
// empty registry forms.
#include "FakePrompter.h"
#include "TestFiles.h"
#include "platform/TollwardError.h"
#include "table/TClientDataSet.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <thread>

namespace {

const QByteArray DefaultKey = QByteArray::fromHex("5C0EA731");

void writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray plainForm(const TClientDataSet &table)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    table.SaveToStream(buffer);
    return buffer.data();
}

// A small gate-records-like table with every field type; two records merged, then one
// added and one edited, so the change log holds pending changes.
void fillSample(TClientDataSet &table)
{
    TFieldDefs &defs = table.FieldDefs();
    defs.Add("Gate ID", TFieldType::ftInteger);
    defs.Add("Name", TFieldType::ftString, 30);
    defs.Add("Paid", TFieldType::ftBoolean);
    defs.Add("Born", TFieldType::ftDate);
    defs.Add("Signed In", TFieldType::ftDateTime);
    defs.Add("Amount", TFieldType::ftCurrency);
    defs.Add("Comment", TFieldType::ftMemo);
    table.CreateDataSet();

    const auto add = [&table](int id, const QString &name, bool paid, double amount, const QString &comment) {
        table.Append();
        table.FieldByName("Gate ID").SetAsInteger(id);
        table.FieldByName("Name").SetAsString(name);
        table.FieldByName("Paid").SetAsBoolean(paid);
        table.FieldByName("Born").SetAsDateTime(EncodeDate(1990 + id, id, 2 * id));
        table.FieldByName("Signed In").SetAsDateTime(EncodeDate(2024, 3, 9) + EncodeTime(8, id, 30, 0));
        table.FieldByName("Amount").SetAsFloat(amount);
        if (!comment.isNull())
            table.FieldByName("Comment").SetAsString(comment);
        table.Post();
    };
    add(3, "Zoë \"Z\" Smith", true, 25.5, "line one\r\nline two");
    add(1, "Ann, Lee", false, 0, QString()); // Comment left empty
    table.MergeChangeLog();
    add(2, "Bob", true, 12.25, "late");
    table.First();
    table.Edit();
    table.FieldByName("Name").SetAsString("Zoe Smith");
    table.Post();
}

QStringList records(TClientDataSet &table)
{
    QStringList rows;
    for (table.First(); !table.Eof(); table.Next()) {
        QString row = RecordToCsvLine(table);
        for (const TField *field : table.Fields())
            row += field->IsNull() ? u'0' : u'1'; // empty stays empty, not zero or ""
        rows << row;
    }
    return rows;
}

QStringList fieldDefs(const TClientDataSet &table)
{
    QStringList defs;
    for (int i = 0; i < table.FieldDefs().Count(); ++i) {
        const TFieldDef &def = table.FieldDefs()[i];
        defs << QStringLiteral("%1 %2 %3").arg(def.Name, FieldTypeName(def.DataType)).arg(def.Size);
    }
    return defs;
}

QString gateMessage(const QString &fileName)
{
    return "Unable to load the contents of: \r\n" + fileName
           + "\r\n\r\nThat means there is a fatal problem with Gate records in that file.\r\n\r\n"
             "Please exit this program, rename that file (to create a backup), restart,\r\n"
             "then continue per usual. Send the backup to the Tollward team: tollward-support@example.org";
}

QString registryMessage(const QString &fileName)
{
    return "Unable to load the contents of: \r\n" + fileName
           + "\r\n\r\nThat means there is a fatal problem with Registry data in that file.\r\n\r\n"
             "Please exit this program, rename that file (to create a backup), restart, then recover\r\n"
             "the data by doing a full Fetch from the Registry server. Then continue per usual.";
}

} // namespace

class TestTableFiles : public QObject {
    Q_OBJECT

private slots:
    void init() { SetScrambleKey(DefaultKey); }
    void cleanupTestCase() { SetScrambleKey(DefaultKey); }

    void savedTableLoadsBackWhole();
    void tableFileIsTheScrambledPlainForm_data();
    void tableFileIsTheScrambledPlainForm();
    void linesFileRoundTrip_data();
    void linesFileRoundTrip();
    void rotateChars_data();
    void rotateChars();
    void rotateCharsUndoesItself();
    void emptyRegistryLines_data();
    void emptyRegistryLines();
    void legacyXmlFallback_data();
    void legacyXmlFallback();
    void missingFileAndXmlIsAnError();
    void unloadableContentIsReported_data();
    void unloadableContentIsReported();
    void readOnAWorkerLoadsAsLoadTableFileDoes_data();
    void readOnAWorkerLoadsAsLoadTableFileDoes();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
};

void TestTableFiles::savedTableLoadsBackWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("Tollward.dat");
    TClientDataSet saved;
    fillSample(saved);
    QVERIFY(saved.ChangeCount() > 0);
    SaveTableFile(saved, name);

    FakePrompter prompter;
    TClientDataSet loaded;
    LoadTableFile(loaded, name, prompter);
    QCOMPARE(prompter.count(), 0);
    QVERIFY(loaded.Active());
    QCOMPARE(fieldDefs(loaded), fieldDefs(saved));
    QCOMPARE(records(loaded), records(saved));
    QCOMPARE(loaded.ChangeCount(), saved.ChangeCount());

    // The log itself came back, not just its size: undoing it gives the merged state.
    saved.CancelUpdates();
    loaded.CancelUpdates();
    QCOMPARE(loaded.RecordCount(), 2);
    QCOMPARE(records(loaded), records(saved));
}

void TestTableFiles::tableFileIsTheScrambledPlainForm_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("the default key") << DefaultKey;
    QTest::newRow("a key from the settings") << QByteArray::fromHex("01FF8040");
    QTest::newRow("a key of another length") << QByteArray::fromHex("A1B2C3");
}

void TestTableFiles::tableFileIsTheScrambledPlainForm()
{
    QFETCH(QByteArray, key);
    SetScrambleKey(key);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TClientDataSet table;
    fillSample(table);
    const QByteArray plain = plainForm(table);
    QVERIFY(plain.size() > 8);

    // Twice into the same folder: the position counter starts again for each file.
    for (const QString &name : {dir.filePath("a.dat"), dir.filePath("b.dat")}) {
        SaveTableFile(table, name);
        const QByteArray stored = ReadFileBytes(name);
        QCOMPARE(stored.size(), plain.size());
        QCOMPARE(char(stored[0] ^ key[0]), plain[0]);
        for (int p = 0; p < 8; ++p)
            QCOMPARE(char(stored[p] ^ key[p % key.size()]), plain[p]);
        QCOMPARE(ScrambleBytes(stored), plain);
    }
}

void TestTableFiles::linesFileRoundTrip_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("plain");

    QTest::newRow("two one-letter lines are six bytes") << QStringList{"a", "b"} << QByteArray("a\r\nb\r\n");
    QTest::newRow("an empty list is an empty file") << QStringList{} << QByteArray();
    QTest::newRow("blank lines and other letters are kept")
        << QStringList{"\"Name\",\"Māori\",", ""} << QByteArray("\"Name\",\"M\xc4\x81ori\",\r\n\r\n");
}

void TestTableFiles::linesFileRoundTrip()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, plain);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("bookings.DAT");
    SaveLinesFile(lines, name);

    const QByteArray stored = ReadFileBytes(name);
    QCOMPARE(stored.size(), plain.size());
    for (int p = 0; p < plain.size(); ++p)
        QCOMPARE(stored[p], char(plain[p] ^ DefaultKey[p % 4]));
    QCOMPARE(LoadLinesFile(name), lines);
}

void TestTableFiles::rotateChars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("rotated");

    QTest::newRow("offset 1 turns code 47 into 48") << "/" << 1 << "0";
    QTest::newRow("offset 1 turns code 122 into 47") << "z" << 1 << "/";
    QTest::newRow("offset -1 turns code 48 into 47") << "0" << -1 << "/";
    QTest::newRow("offset -1 turns code 47 into 122") << "/" << -1 << "z";
    QTest::newRow("space, full stop and tilde never change") << " .~" << 75 << " .~";
    QTest::newRow("letters beyond ASCII never change") << QStringLiteral("é€") << 17 << QStringLiteral("é€");
    QTest::newRow("the largest offset moves one short of the whole ring") << "/az" << 75 << "z`y";
    QTest::newRow("a mixed text keeps its length") << "Pw 9!" << 23 << "gB P!";
}

void TestTableFiles::rotateChars()
{
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(QString, rotated);
    QCOMPARE(RotateChars(text, offset), rotated);
}

void TestTableFiles::rotateCharsUndoesItself()
{
    QString all;
    for (char16_t c = 1; c < 300; ++c)
        all += QChar(c);
    for (int k = -75; k <= 75; ++k)
        QCOMPARE(RotateChars(RotateChars(all, k), -k), all);
}

void TestTableFiles::emptyRegistryLines_data()
{
    QTest::addColumn<bool>("australian");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<int>("exampleLine"); // from 1
    QTest::addColumn<QString>("example");

    QTest::newRow("the Australian form has 19 lines, line 10 as written")
        << true << 19 << 35 << 10
        << "<FIELD fieldname=\"Transaction #\" attrname=\"Transaction__\" fieldtype=\"string\" WIDTH=\"15\"/>"
           "<FIELD fieldname=\"Amount Due\" attrname=\"Amount_Due\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>";
    QTest::newRow("the Australian form closes the fields on a line of their own")
        << true << 19 << 35 << 18 << "</FIELDS>";
    QTest::newRow("the Australian form starts with the declaration and the first field")
        << true << 19 << 35 << 1
        << "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
           "<FIELD fieldname=\"Member Number\" attrname=\"Member_Number\" fieldtype=\"i4\"/>";
    QTest::newRow("the Australian line 17 ends with the memo field")
        << true << 19 << 35 << 17
        << "<FIELD fieldname=\"Minor Parent Name\" attrname=\"Minor_Parent_Name\" fieldtype=\"string\" WIDTH=\"30\"/>"
           "<FIELD attrname=\"Comment\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"1\"/>";
    QTest::newRow("the New Zealand form has 14 lines, line 13 as written")
        << false << 14 << 28 << 13
        << "<FIELD attrname=\"Seneschal\" fieldtype=\"boolean\"/>"
           "<FIELD attrname=\"Comment\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"1\"/></FIELDS>";
    QTest::newRow("the New Zealand form ends with the closing line")
        << false << 14 << 28 << 14 << "<PARAMS LCID=\"1033\"/></METADATA><ROWDATA></ROWDATA></DATAPACKET>";
    QTest::newRow("names without a space are written only as attrname")
        << false << 14 << 28 << 7
        << "<FIELD attrname=\"Group\" fieldtype=\"string\" WIDTH=\"35\"/>"
           "<FIELD fieldname=\"Print Vellarn\" attrname=\"Print_Vellarn\" fieldtype=\"boolean\"/>";
    QTest::newRow("dates and date-times have their own types")
        << true << 19 << 35 << 9
        << "<FIELD fieldname=\"Under 18\" attrname=\"Under_18\" fieldtype=\"boolean\"/>"
           "<FIELD fieldname=\"Pay Via\" attrname=\"Pay_Via\" fieldtype=\"string\" WIDTH=\"15\"/>"
           "<FIELD fieldname=\"Transaction Date\" attrname=\"Transaction_Date\" fieldtype=\"dateTime\"/>";
}

void TestTableFiles::emptyRegistryLines()
{
    QFETCH(bool, australian);
    QFETCH(int, lineCount);
    QFETCH(int, fieldCount);
    QFETCH(int, exampleLine);
    QFETCH(QString, example);

    const QStringList lines = EmptyRegistryXmlLines(australian);
    QCOMPARE(lines.size(), lineCount);
    QCOMPARE(lines[exampleLine - 1], example);
    QCOMPARE(int(lines.join(QString()).count("<FIELD ")), fieldCount);
}

void TestTableFiles::legacyXmlFallback_data()
{
    QTest::addColumn<bool>("australian");
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<int>("fieldCount");

    QTest::newRow("a plain Australian form loads with 35 fields") << true << false << 35;
    QTest::newRow("a rotated Australian form loads with 35 fields") << true << true << 35;
    QTest::newRow("a plain New Zealand form loads with 28 fields") << false << false << 28;
    QTest::newRow("a rotated New Zealand form loads with 28 fields") << false << true << 28;
}

void TestTableFiles::legacyXmlFallback()
{
    QFETCH(bool, australian);
    QFETCH(bool, rotated);
    QFETCH(int, fieldCount);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    QStringList lines = EmptyRegistryXmlLines(australian);
    if (rotated) {
        for (QString &line : lines)
            line = RotateChars(line, LegacyRotationOffset);
        lines.front().prepend(QChar(26));
    }
    WriteTextFileLines(dir.filePath("MembersTollward.xml"), lines);

    FakePrompter prompter;
    TClientDataSet table;
    LoadTableFile(table, dir.filePath("MembersTollward.dat"), prompter);
    QCOMPARE(prompter.count(), 0);
    QVERIFY(table.Active());
    QCOMPARE(table.FieldDefs().Count(), fieldCount);
    QVERIFY(table.IsEmpty());
    QCOMPARE(table.FieldByName("Transaction #").DataType(), TFieldType::ftString);
    QCOMPARE(table.FieldByName("Transaction #").Size(), 15);
    QCOMPARE(table.FieldByName("Amount Due").DataType(), TFieldType::ftCurrency);
    QCOMPARE(table.FieldByName("Comment").DataType(), TFieldType::ftMemo);
    QCOMPARE(table.FieldByName("Transaction Date").DataType(), TFieldType::ftDateTime);
    QCOMPARE(table.FieldByName("Member Number").DataType(), TFieldType::ftInteger);

    // The same file read directly by name gives the same table.
    TClientDataSet direct;
    LoadLegacyTableFile(direct, dir.filePath("MembersTollward.xml"), prompter);
    QCOMPARE(prompter.count(), 0);
    QCOMPARE(fieldDefs(direct), fieldDefs(table));
}

void TestTableFiles::missingFileAndXmlIsAnError()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakePrompter prompter;
    TClientDataSet table;
    QVERIFY_THROWS_EXCEPTION(TollwardError, LoadTableFile(table, dir.filePath("Tollward.dat"), prompter));
    QCOMPARE(prompter.count(), 0);
}

void TestTableFiles::unloadableContentIsReported_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("registry");

    QTest::newRow("a file written with another key shows the gate message") << "other key"
                                                                            << "gate" << false;
    QTest::newRow("a shortened file shows the gate message") << "shortened"
                                                             << "gate" << false;
    QTest::newRow("a foreign file shows the gate message") << "foreign"
                                                           << "gate" << false;
    QTest::newRow("an empty file shows the gate message") << "empty"
                                                          << "gate" << false;
    QTest::newRow("a legacy file that is not a table shows the gate message") << "bad xml"
                                                                              << "gate" << false;
    QTest::newRow("Members in the folder name in any case picks the registry message") << "shortened"
                                                                                       << "old mEMBERS" << true;
}

void TestTableFiles::unloadableContentIsReported()
{
    QFETCH(QString, damage);
    QFETCH(QString, folder);
    QFETCH(bool, registry);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(folder));
    const QString name = dir.filePath(folder + "/Tollward.dat");

    TClientDataSet source;
    fillSample(source);
    const QByteArray plain = plainForm(source);
    if (damage == "other key") {
        SetScrambleKey(QByteArray::fromHex("11223344"));
        SaveTableFile(source, name);
        SetScrambleKey(DefaultKey);
    } else if (damage == "shortened") {
        writeBytes(name, ScrambleBytes(plain.left(plain.size() * 2 / 3)));
    } else if (damage == "foreign") {
        QByteArray noise;
        for (int i = 0; i < 4096; ++i)
            noise += char((i * 7919 + 13) % 251);
        writeBytes(name, noise);
    } else if (damage == "empty") {
        writeBytes(name, QByteArray());
    } else if (damage == "bad xml") {
        WriteTextFileLines(ChangeFileExt(name, ".xml"), {"<?xml version=\"1.0\"?>", "<DATAPACKET><METADATA>"});
    }

    FakePrompter prompter;
    TClientDataSet table;
    LoadTableFile(table, name, prompter);
    QCOMPARE(prompter.texts(FakePrompter::Error), QStringList{registry ? registryMessage(name) : gateMessage(name)});
    QCOMPARE(prompter.count(), 1);
    QVERIFY(!table.Active());
}

void TestTableFiles::readOnAWorkerLoadsAsLoadTableFileDoes_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("a whole file gives the saved records") << "whole";
    QTest::newRow("a legacy file that is not a table gives the message box and a closed table") << "bad xml";
    QTest::newRow("a shortened file gives the message box and a closed table") << "shortened";
    QTest::newRow("no file and no legacy file is the same error") << "none";
}

void TestTableFiles::readOnAWorkerLoadsAsLoadTableFileDoes()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("Tollward.dat");
    TClientDataSet source;
    fillSample(source);
    if (file == "whole") {
        SaveTableFile(source, name);
    } else if (file == "bad xml") {
        WriteTextFileLines(ChangeFileExt(name, ".xml"), {"<?xml version=\"1.0\"?>", "<DATAPACKET><METADATA>"});
    } else if (file == "shortened") {
        const QByteArray plain = plainForm(source);
        writeBytes(name, ScrambleBytes(plain.left(plain.size() / 2)));
    }

    // As the window does at start-up: read on another thread, loaded on this one.
    TableFileRead read;
    std::thread worker([&read, name] { read = ReadTableFile(name); });
    worker.join();
    FakePrompter prompter;
    TClientDataSet table;
    QString error;
    try {
        LoadTableFileRead(table, std::move(read), name, prompter);
    } catch (const TollwardError &e) {
        error = e.message();
    }

    FakePrompter directPrompter;
    TClientDataSet direct;
    QString directError;
    try {
        LoadTableFile(direct, name, directPrompter);
    } catch (const TollwardError &e) {
        directError = e.message();
    }
    QCOMPARE(error, directError);
    QCOMPARE(error.isEmpty(), file != "none");
    QCOMPARE(prompter.texts(FakePrompter::Error), directPrompter.texts(FakePrompter::Error));
    QCOMPARE(prompter.texts(FakePrompter::Error).size(), file == "shortened" || file == "bad xml" ? 1 : 0);
    QCOMPARE(table.Active(), direct.Active());
    if (file == "whole") {
        QVERIFY(table.Active());
        QCOMPARE(records(table), records(source));
    }
}

void TestTableFiles::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("lines");
    QTest::newRow("a table save that runs out of room keeps the old table file") << false;
    QTest::newRow("a lines save that runs out of room keeps the old lines file") << true;
}

void TestTableFiles::failedSaveKeepsTheOldFile()
{
    QFETCH(bool, lines);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("Tollward.dat");

    TClientDataSet small;
    small.FieldDefs().Add("Name", TFieldType::ftString, 10);
    small.CreateDataSet();
    TClientDataSet large;
    large.FieldDefs().Add("Name", TFieldType::ftString, 200);
    large.CreateDataSet();
    for (int i = 0; i < 500; ++i) {
        large.Append();
        large.FieldByName("Name").SetAsString(QString(200, QChar(u'a' + i % 26)));
        large.Post();
    }
    const QStringList longLines(500, QString(200, u'x'));
    if (lines)
        SaveLinesFile({"old"}, name);
    else
        SaveTableFile(small, name);
    const QByteArray before = ReadFileBytes(name);
    QVERIFY(!before.isEmpty());

    // A file size limit stands in for a full disk: the write fails part way.
    rlimit oldLimit{};
    ::getrlimit(RLIMIT_FSIZE, &oldLimit);
    rlimit limit = oldLimit;
    limit.rlim_cur = rlim_t(before.size()) + 64;
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
    bool threw = false;
    try {
        if (lines)
            SaveLinesFile(longLines, name);
        else
            SaveTableFile(large, name);
    } catch (const TollwardError &) {
        threw = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    ::signal(SIGXFSZ, oldHandler);

    QVERIFY(threw);
    QCOMPARE(ReadFileBytes(name), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Tollward.dat"});
}

QTEST_GUILESS_MAIN(TestTableFiles)
#include "tst_tablefiles.moc"
