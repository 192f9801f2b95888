// TClientDataSet streams: our binary form round trip, the XML data packet, bad input.
#include "TablePeople.h"

#include "platform/TollwardError.h"

#include <QStringDecoder>
#include <QTest>

using namespace peopletable;

class TstTableStream : public QObject {
    Q_OBJECT

private slots:
    void init() { SetShortDateFormat(QStringLiteral("dd/mm/yyyy")); }

    void binaryRoundTripKeepsEverything();
    void eachStoredTextIsDecodedOnItsOwn_data();
    void eachStoredTextIsDecodedOnItsOwn();
    void loadBindsDeclaredFieldsByName();
    void loadRejectsMissingOrMistypedDeclaredField();
    void xmlPacketIsRead();
    void xmlInTheWindowsCodePageIsRead();
    void badInputIsRejected_data();
    void badInputIsRejected();
    void loadedTextsAreCutToTheFieldWidth_data();
    void loadedTextsAreCutToTheFieldWidth();
    void tableDataIsRecognised_data();
    void tableDataIsRecognised();
};

void TstTableStream::binaryRoundTripKeepsEverything()
{
    TClientDataSet t;
    fillPeople(t);
    t.MergeChangeLog();
    t.First();
    t.Edit();
    t.FieldByName(QStringLiteral("Member")).SetAsBoolean(true);
    t.FieldByName(QStringLiteral("Joined")).SetAsDateTime(-1.0);
    t.Post();
    t.Next();
    t.Delete();
    addPerson(t, 30, QString::fromUtf8("Ñandú 😀"), QString());

    TClientDataSet copy;
    load(copy, saved(t));
    QCOMPARE(copy.FieldDefs().Count(), 5);
    QCOMPARE(copy.FieldDefs()[1].Name, QStringLiteral("Last Name"));
    QCOMPARE(copy.FieldDefs()[1].Size, 20);
    QCOMPARE(copy.FieldDefs()[4].DataType, TFieldType::ftDate);
    QCOMPARE(copy.ChangeCount(), 3);
    QCOMPARE(column(copy, QStringLiteral("Id")), (QStringList{"5", "9", "1", "7", "30"}));
    QCOMPARE(column(copy, QStringLiteral("Last Name")).last(), QString::fromUtf8("Ñandú 😀"));
    copy.First();
    QCOMPARE(copy.FieldByName(QStringLiteral("Member")).AsString(), QStringLiteral("True"));
    QCOMPARE(copy.FieldByName(QStringLiteral("Joined")).AsDateTime(), -1.0);
    QVERIFY(copy.FieldByName(QStringLiteral("First Name")).IsNull() == false);
    copy.CancelUpdates();
    QCOMPARE(column(copy, QStringLiteral("Id")), (QStringList{"5", "3", "9", "1", "7"}));
    copy.First();
    QVERIFY(copy.FieldByName(QStringLiteral("Member")).IsNull());
    QVERIFY(copy.FieldByName(QStringLiteral("Joined")).IsNull());
}

void TstTableStream::eachStoredTextIsDecodedOnItsOwn_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::newRow("a sequence cut at the end of one value does not run on into the next") << QByteArray("ab\xE2\x82")
                                                                                          << QByteArray("\xAC"
                                                                                                        "cd");
    QTest::newRow("a leading byte-order mark is part of the value")
        << QByteArray("\xEF\xBB\xBFx") << QByteArray("\xEF\xBB\xBFy");
    QTest::newRow("letters beyond one UTF-16 unit") << QByteArray("\xF0\x9F\x98\x80!") << QByteArray("\xC3\x91u");
}

void TstTableStream::eachStoredTextIsDecodedOnItsOwn()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    // Stored as placeholders of the same lengths, then the bytes put in their place.
    TClientDataSet t;
    t.FieldDefs().Add(QStringLiteral("A"), TFieldType::ftString, 20);
    t.FieldDefs().Add(QStringLiteral("N"), TFieldType::ftInteger);
    t.FieldDefs().Add(QStringLiteral("B"), TFieldType::ftMemo);
    t.CreateDataSet();
    t.Append();
    t.FieldByName(QStringLiteral("A")).SetAsString(QString(first.size(), u'#'));
    t.FieldByName(QStringLiteral("N")).SetAsInteger(7);
    t.FieldByName(QStringLiteral("B")).SetAsString(QString(second.size(), u'%'));
    t.Post();
    QByteArray bytes = saved(t);
    bytes.replace(QByteArray(first.size(), '#'), first).replace(QByteArray(second.size(), '%'), second);

    TClientDataSet copy;
    load(copy, bytes);
    auto decoded = [](const QByteArray &b) {
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return QString(utf8.decode(b));
    };
    copy.First();
    QCOMPARE(copy.FieldByName(QStringLiteral("A")).AsString(), decoded(first));
    QCOMPARE(copy.FieldByName(QStringLiteral("N")).AsInteger(), 7);
    QCOMPARE(copy.FieldByName(QStringLiteral("B")).AsString(), decoded(second));
}

void TstTableStream::loadBindsDeclaredFieldsByName()
{
    TClientDataSet source;
    fillPeople(source);
    TClientDataSet t;
    TField &last = t.AddField(QStringLiteral("LAST NAME"), TFieldType::ftString, 5);
    t.AddField(QStringLiteral("Shout"), TFieldType::ftString, 30, TFieldKind::fkCalculated);
    t.OnCalcFields = [&last](TClientDataSet &ds) {
        ds.FieldByName(QStringLiteral("Shout")).SetAsString(last.AsString().toUpper());
    };
    load(t, saved(source));
    QCOMPARE(t.FieldCount(), 6);
    QCOMPARE(t.Fields()[1], &last);
    QCOMPARE(t.Fields()[5]->FieldName(), QStringLiteral("Shout"));
    t.First();
    QCOMPARE(t.FieldByName(QStringLiteral("shout")).AsString(), QStringLiteral("SMITH"));
    t.Edit();
    last.SetAsString(QStringLiteral("Abcdefgh"));
    t.Post();
    QCOMPARE(last.AsString(), QStringLiteral("Abcde"));
}

void TstTableStream::loadRejectsMissingOrMistypedDeclaredField()
{
    TClientDataSet source;
    fillPeople(source);
    const QByteArray bytes = saved(source);
    TClientDataSet missing;
    missing.AddField(QStringLiteral("Nickname"), TFieldType::ftString, 10);
    QVERIFY_THROWS_EXCEPTION(TollwardError, load(missing, bytes));
    QVERIFY(!missing.Active());
    TClientDataSet mistyped;
    mistyped.AddField(QStringLiteral("Id"), TFieldType::ftString, 10);
    QVERIFY_THROWS_EXCEPTION(TollwardError, load(mistyped, bytes));
    QVERIFY(!mistyped.Active());
}

void TstTableStream::xmlPacketIsRead()
{
    const QByteArray xml =
        "\xEF\xBB\xBF\r\n  <?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">"
        "<METADATA><FIELDS>"
        "<FIELD attrname=\"Member_Number\" fieldname=\"Member Number\" fieldtype=\"i4\"/>"
        "<FIELD fieldname=\"Last Name\" attrname=\"Last_Name\" fieldtype=\"string\" WIDTH=\"35\"/>"
        "<FIELD attrname=\"Fetched\" fieldtype=\"boolean\"/>"
        "<FIELD attrname=\"Expiry\" fieldtype=\"date\"/>"
        "<FIELD attrname=\"Stamp\" fieldtype=\"dateTime\"/>"
        "<FIELD fieldname=\"Amount Due\" attrname=\"Amount_Due\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"
        "<FIELD attrname=\"Comment\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"1\"/>"
        "</FIELDS><PARAMS LCID=\"1033\"/></METADATA><ROWDATA>"
        "<ROW RowState=\"4\" Member_Number=\"12\" Last_Name=\"O&apos;Brien\" Fetched=\"true\" "
        "Expiry=\"20240131\" Stamp=\"20240131T13:45:10.250\" Amount_Due=\"12.5\" "
        "Comment=\"two&#13;&#10;lines\"/>"
        "<ROW Member_Number=\"-3\" Fetched=\"FALSE\"/>"
        "</ROWDATA></DATAPACKET>";
    TClientDataSet t;
    load(t, xml);
    QCOMPARE(t.FieldDefs().Count(), 7);
    QCOMPARE(t.FieldDefs()[0].Name, QStringLiteral("Member Number"));
    QCOMPARE(t.FieldDefs()[1].Size, 35);
    QCOMPARE(t.FieldDefs()[5].DataType, TFieldType::ftCurrency);
    QCOMPARE(t.FieldDefs()[6].DataType, TFieldType::ftMemo);
    QCOMPARE(t.RecordCount(), 2);
    t.First();
    QCOMPARE(t.FieldByName(QStringLiteral("Member Number")).AsInteger(), 12);
    QCOMPARE(t.FieldByName(QStringLiteral("Last Name")).AsString(), QStringLiteral("O'Brien"));
    QCOMPARE(t.FieldByName(QStringLiteral("Fetched")).AsBoolean(), true);
    QCOMPARE(t.FieldByName(QStringLiteral("Expiry")).AsString(), QStringLiteral("31/01/2024"));
    QCOMPARE(t.FieldByName(QStringLiteral("Stamp")).AsDateTime(),
             EncodeDate(2024, 1, 31) + EncodeTime(13, 45, 10, 250));
    QCOMPARE(t.FieldByName(QStringLiteral("Amount Due")).AsFloat(), 12.5);
    QCOMPARE(t.FieldByName(QStringLiteral("Comment")).AsString(), QStringLiteral("two\r\nlines"));
    t.Next();
    QCOMPARE(t.FieldByName(QStringLiteral("Member Number")).AsInteger(), -3);
    QVERIFY(t.FieldByName(QStringLiteral("Last Name")).IsNull());
    QVERIFY(!t.FieldByName(QStringLiteral("Fetched")).IsNull());
    QCOMPARE(t.ChangeCount(), 0);
}

void TstTableStream::xmlInTheWindowsCodePageIsRead()
{
    // "Zoë – café" in Windows-1252: not valid UTF-8.
    const QByteArray xml = "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                           "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS></METADATA>"
                           "<ROWDATA><ROW Name=\"Zo\xEB \x96 caf\xE9\"/></ROWDATA></DATAPACKET>";
    TClientDataSet t;
    load(t, xml);
    t.First();
    QCOMPARE(t.FieldByName(QStringLiteral("Name")).AsString(), QString::fromUtf8("Zoë – café"));
}

void TstTableStream::badInputIsRejected_data()
{
    QTest::addColumn<QByteArray>("bytes");
    TClientDataSet source;
    fillPeople(source);
    source.First();
    source.Delete();
    const QByteArray good = saved(source);

    QByteArray hugeRecords = good;
    // The record count follows the field definitions; find it by saving an empty copy.
    TClientDataSet empty;
    declarePeople(empty);
    empty.CreateDataSet();
    const QByteArray emptyBytes = saved(empty);
    const qsizetype countAt = emptyBytes.size() - 8;
    hugeRecords[countAt] = char(0xFF);
    hugeRecords[countAt + 1] = char(0xFF);
    hugeRecords[countAt + 2] = char(0xFF);
    hugeRecords[countAt + 3] = char(0x7F);
    QByteArray hugeFields = good;
    hugeFields[8] = char(0xFF);
    hugeFields[9] = char(0xFF);
    hugeFields[10] = char(0xFF);
    QByteArray hugeText = good;
    hugeText[12] = char(0xF0); // length of the first field name
    QByteArray badLog = good;
    badLog[badLog.size() - 4] = char(0x40); // the index of the last change

    QByteArray farDate;
    {
        TClientDataSet dated;
        TField &day = dated.AddField(QStringLiteral("Day"), TFieldType::ftDate);
        dated.CreateDataSet();
        dated.Append();
        day.SetAsDateTime(1.0);
        dated.Post();
        farDate = saved(dated);
        const double one = 1.0, far = -6.5e52;
        const qsizetype at = farDate.indexOf(QByteArray(reinterpret_cast<const char *>(&one), 8));
        QVERIFY(at > 0);
        farDate.replace(at, 8, QByteArray(reinterpret_cast<const char *>(&far), 8));
    }

    QTest::newRow("an empty input") << QByteArray();
    QTest::newRow("a date beyond the year 9999") << farDate;
    QTest::newRow("foreign bytes") << QByteArray("PK\x03\x04 not a table");
    QTest::newRow("the magic tag alone") << good.left(4);
    QTest::newRow("a newer version") << QByteArray(good).replace(4, 1, "\x09");
    QTest::newRow("a table cut short by one byte") << good.left(good.size() - 1);
    QTest::newRow("a table cut in the middle") << good.left(good.size() / 2);
    QTest::newRow("bytes after the end") << good + "x";
    QTest::newRow("a huge record count") << hugeRecords;
    QTest::newRow("a huge field count") << hugeFields;
    QTest::newRow("a huge text length") << hugeText;
    QTest::newRow("a change naming no record") << badLog;
    QTest::newRow("xml that is not a data packet") << QByteArray("<html><body/></html>");
    QTest::newRow("xml cut short") << QByteArray(
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>");
    QTest::newRow("xml with an unknown field type") << QByteArray(
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"blob\"/></FIELDS></METADATA></DATAPACKET>");
    QTest::newRow("xml with a bad integer")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA>"
                      "<ROWDATA><ROW A=\"x1\"/></ROWDATA></DATAPACKET>");
    QTest::newRow("xml without fields") << QByteArray("<DATAPACKET><METADATA/></DATAPACKET>");
}

void TstTableStream::badInputIsRejected()
{
    QFETCH(QByteArray, bytes);
    TClientDataSet t;
    fillPeople(t);
    QVERIFY_THROWS_EXCEPTION(TollwardError, load(t, bytes));
    QVERIFY(!t.Active());
    // Only closed: the structure is the one before.
    QCOMPARE(t.FieldDefs().Count(), 5);
    QCOMPARE(t.FieldDefs()[1].Name, QStringLiteral("Last Name"));
    t.CreateDataSet();
    addPerson(t, 1, QStringLiteral("A"), QStringLiteral("B"));
    QCOMPARE(t.RecordCount(), 1);
}

namespace {

QByteArray xmlWithName(const QByteArray &width, const QByteArray &name)
{
    return "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
           "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\""
           + width
           + "\"/></FIELDS></METADATA>"
             "<ROWDATA><ROW Name=\""
           + name + "\"/></ROWDATA></DATAPACKET>";
}

// A binary table whose stored width 3 is narrower than the texts in it, with one change
// in its log: "abcdefgh" became "zyxwvuts".
QByteArray binaryWithLongTexts()
{
    TClientDataSet t;
    t.FieldDefs().Add(QStringLiteral("Name"), TFieldType::ftString, 3);
    TField &name = t.AddField(QStringLiteral("Name"), TFieldType::ftString, 10);
    t.CreateDataSet();
    t.Append();
    name.SetAsString(QStringLiteral("abcdefgh"));
    t.Post();
    t.MergeChangeLog();
    t.Edit();
    name.SetAsString(QStringLiteral("zyxwvuts"));
    t.Post();
    return saved(t);
}

} // namespace

void TstTableStream::loadedTextsAreCutToTheFieldWidth_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("declaredWidth"); // 0: no declared field, the file's width counts
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("beforeChange"); // after CancelUpdates; empty when the log is empty
    QTest::newRow("an XML text longer than its width") << xmlWithName("3", "abcdef") << 0 << "abc"
                                                       << "";
    QTest::newRow("an XML text within its width") << xmlWithName("6", "abcdef") << 0 << "abcdef"
                                                  << "";
    QTest::newRow("an XML text is never cut inside a surrogate pair")
        << xmlWithName("3", "ab\xF0\x9F\x98\x80") << 0 << "ab"
        << "";
    QTest::newRow("an XML text is cut to a declared field's width") << xmlWithName("35", "abcdef") << 4 << "abcd"
                                                                    << "";
    QTest::newRow("a binary text and its logged value, at the stored width") << binaryWithLongTexts() << 0 << "zyx"
                                                                             << "abc";
    QTest::newRow("a binary text and its logged value, at a declared field's width")
        << binaryWithLongTexts() << 5 << "zyxwv"
        << "abcde";
}

void TstTableStream::loadedTextsAreCutToTheFieldWidth()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, declaredWidth);
    QFETCH(QString, expected);
    QFETCH(QString, beforeChange);
    TClientDataSet t;
    if (declaredWidth > 0)
        t.AddField(QStringLiteral("Name"), TFieldType::ftString, declaredWidth);
    load(t, bytes);
    t.First();
    QCOMPARE(t.FieldByName(QStringLiteral("Name")).AsString(), expected);
    if (!beforeChange.isEmpty()) {
        t.CancelUpdates();
        t.First();
        QCOMPARE(t.FieldByName(QStringLiteral("Name")).AsString(), beforeChange);
    }
}

void TstTableStream::tableDataIsRecognised_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isTable");
    TClientDataSet people;
    fillPeople(people);
    const QByteArray binary = saved(people);
    QTest::newRow("our binary form") << binary << true;
    QTest::newRow("our binary form, damaged") << binary.left(binary.size() / 2) << true;
    QTest::newRow("a data packet after a byte-order mark and spaces")
        << QByteArray("\xEF\xBB\xBF \r\n") + xmlWithName("3", "a") << true;
    QTest::newRow("a data packet cut short") << xmlWithName("3", "a").left(80) << true;
    QTest::newRow("a CSV file") << QByteArray("\"Booking ID\",\"First Name\"\r\nB1,Ann\r\n") << false;
    QTest::newRow("xml that is not a data packet") << QByteArray("<?xml version=\"1.0\"?><html/>") << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void TstTableStream::tableDataIsRecognised()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isTable);
    QCOMPARE(TClientDataSet::IsTableData(bytes), isTable);
}

QTEST_GUILESS_MAIN(TstTableStream)
#include "tst_tablestream.moc"
