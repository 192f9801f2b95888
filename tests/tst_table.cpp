// TClientDataSet: conversions, navigation, editing, filter, calculated fields, change log.
#include "TablePeople.h"

#include "platform/TollwardError.h"

#include <QCollator>
#include <QTest>
#include <algorithm>
#include <set>

using namespace peopletable;

namespace {

// Mirrors the visible rows from the notifications alone, as a grid would.
class Mirror : public TDataSetObserver {
public:
    explicit Mirror(TClientDataSet &t) : m_t(t) { rebuild(); }
    QStringList rows;
    void rebuild()
    {
        rows.clear();
        for (int r = 0; r < m_t.RecordCount(); ++r)
            rows << m_t.CellText(r, 0);
    }
    void dataSetChanged(TClientDataSet &, TDataChange change, int row) override
    {
        switch (change) {
        case TDataChange::RecordAdded: rows.insert(row, m_t.CellText(row, 0)); break;
        case TDataChange::RecordRemoved: rows.removeAt(row); break;
        case TDataChange::RecordChanged: rows[row] = m_t.CellText(row, 0); break;
        case TDataChange::LayoutChanged: rebuild(); break;
        default: break;
        }
    }

private:
    TClientDataSet &m_t;
};

} // namespace

class TstTable : public QObject {
    Q_OBJECT

private slots:
    void init() { SetShortDateFormat(QStringLiteral("dd/mm/yyyy")); }

    void textConversion_data();
    void textConversion();
    void invalidTextIsRejected_data();
    void invalidTextIsRejected();
    void emptyFieldsReadAsZero();
    void negativeDateReadsBack();
    void fieldByNameIgnoresCase();
    void declaredFieldKeepsFewerCharactersThanStored();

    void locate_data();
    void locate();
    void locateSkipsFilteredRecords();
    void filterHidesRecordsAndSetsEof();
    void navigationEndsAtLastRecord();

    void requiredFieldBlocksPost();
    void beforePostCanFillRequiredField();
    void silentAbortInBeforePostKeepsEditing();
    void cancelDropsInsertedRecord();
    void aNewRecordStartsEmptyWhateverWasEditedBefore_data();
    void aNewRecordStartsEmptyWhateverWasEditedBefore();
    void deleteMovesToFollowingRecord();

    void deleteAllThenCancelUpdatesRestores();
    void cancelUpdatesRevertsEditsAndInserts();
    void mergeChangeLogAcceptsChanges();
    void logChangesOffRecordsNothing();

    void calculatedFieldsComputedForRecordInView();
    void failedCalculationIsRunAgainOnTheNextRead();
    void failedFilterLeavesTheTableUnfilteredOnItsRecord();
    void getTextGivesDisplayText();
    void lifecycle();
    void observersHearChangesAndStayQuietWhileDisabled();
    void randomOperationsKeepTheTableConsistent_data();
    void randomOperationsKeepTheTableConsistent();
    void editUnderFilterHidesRecord();
    void readOnlyFieldRefusesAssignment();
    void anUnorderedWalkSeesEveryRecordOnce();
};

void TstTable::textConversion_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");

    const int s = int(TFieldType::ftString), i = int(TFieldType::ftInteger), b = int(TFieldType::ftBoolean);
    const int d = int(TFieldType::ftDate), dt = int(TFieldType::ftDateTime), c = int(TFieldType::ftCurrency);
    const int m = int(TFieldType::ftMemo);
    QTest::newRow("a long text is cut to the width") << s << 7 << "12345678"
                                                     << "1234567";
    QTest::newRow("a surrogate pair is never split") << s << 3 << QString::fromUtf8("ab\xF0\x9F\x98\x80") << "ab";
    QTest::newRow("a memo keeps any length")
        << m << 0 << QString(300, QLatin1Char('x')) << QString(300, QLatin1Char('x'));
    QTest::newRow("a negative integer") << i << 0 << "-42"
                                        << "-42";
    QTest::newRow("an integer with spaces around") << i << 0 << " 17 "
                                                   << "17";
    QTest::newRow("t is true") << b << 0 << "t"
                               << "True";
    QTest::newRow("F is false") << b << 0 << "F"
                                << "False";
    QTest::newRow("TRUE is true") << b << 0 << "TRUE"
                                  << "True";
    QTest::newRow("fal is false") << b << 0 << "fal"
                                  << "False";
    QTest::newRow("empty text empties a boolean") << b << 0 << ""
                                                  << "";
    QTest::newRow("a day-first date") << d << 0 << "03/02/2024"
                                      << "03/02/2024";
    QTest::newRow("a date with one-digit parts") << d << 0 << "3/2/2024"
                                                 << "03/02/2024";
    QTest::newRow("a date keeps the day only") << d << 0 << "03/02/2024 10:30"
                                               << "03/02/2024";
    QTest::newRow("a date-time at midnight shows no time") << dt << 0 << "03/02/2024"
                                                           << "03/02/2024";
    QTest::newRow("a date-time with seconds") << dt << 0 << "03/02/2024 10:30:05"
                                              << "03/02/2024 10:30:05";
    QTest::newRow("a date-time without seconds") << dt << 0 << "3/2/2024 7:05"
                                                 << "03/02/2024 07:05:00";
    QTest::newRow("an amount in cents") << c << 0 << "12.5"
                                        << "12.5";
    QTest::newRow("an amount keeps 15 digits") << c << 0 << "0.1"
                                               << "0.1";
    QTest::newRow("a negative amount") << c << 0 << "-3"
                                       << "-3";
    QTest::newRow("a small amount has no exponent") << c << 0 << "0.00001"
                                                    << "0.00001";
    QTest::newRow("a large amount has no exponent") << c << 0 << "100000000000000000000"
                                                    << "100000000000000000000";
    QTest::newRow("an amount shows at most 15 digits") << c << 0 << "0.30000000000000004"
                                                       << "0.3";
    QTest::newRow("minus zero is zero") << c << 0 << "-0"
                                        << "0";
}

void TstTable::textConversion()
{
    QFETCH(int, type);
    QFETCH(int, width);
    QFETCH(QString, written);
    QFETCH(QString, read);
    TClientDataSet t;
    TField &f = t.AddField(QStringLiteral("F"), TFieldType(type), width);
    t.CreateDataSet();
    t.Append();
    f.SetAsString(written);
    t.Post();
    QCOMPARE(f.AsString(), read);
    QCOMPARE(f.IsNull(), read.isEmpty());
}

void TstTable::invalidTextIsRejected_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("good");
    QTest::newRow("yes is not a boolean") << int(TFieldType::ftBoolean) << "yes"
                                          << "t";
    QTest::newRow("true with more letters is not a boolean") << int(TFieldType::ftBoolean) << "truely"
                                                             << "t";
    QTest::newRow("letters are not an integer") << int(TFieldType::ftInteger) << "12a"
                                                << "1";
    QTest::newRow("a decimal is not an integer") << int(TFieldType::ftInteger) << "1.5"
                                                 << "1";
    QTest::newRow("beyond 32 bits is not an integer") << int(TFieldType::ftInteger) << "3000000000"
                                                      << "1";
    QTest::newRow("a year-first date in a day-first format") << int(TFieldType::ftDate) << "2024-13-01"
                                                             << "01/02/2024";
    QTest::newRow("the thirty-first of February") << int(TFieldType::ftDate) << "31/02/2024"
                                                  << "01/02/2024";
    QTest::newRow("a date-time with a bad hour") << int(TFieldType::ftDateTime) << "01/02/2024 25:00"
                                                 << "01/02/2024 10:00";
    QTest::newRow("a comma amount") << int(TFieldType::ftCurrency) << "12,50"
                                    << "1.25";
}

void TstTable::invalidTextIsRejected()
{
    QFETCH(int, type);
    QFETCH(QString, written);
    QFETCH(QString, good);
    TClientDataSet t;
    TField &f = t.AddField(QStringLiteral("F"), TFieldType(type), 10);
    t.CreateDataSet();
    t.Append();
    f.SetAsString(good);
    const QString before = f.AsString();
    QVERIFY_THROWS_EXCEPTION(TollwardError, f.SetAsString(written));
    QCOMPARE(f.AsString(), before);
}

void TstTable::emptyFieldsReadAsZero()
{
    TClientDataSet t;
    declarePeople(t);
    t.AddField(QStringLiteral("Paid"), TFieldType::ftCurrency);
    t.CreateDataSet();
    t.Append();
    t.Post();
    for (TField *f : t.Fields()) {
        QVERIFY2(f->IsNull(), qPrintable(f->FieldName()));
        QCOMPARE(f->AsString(), QString());
        QCOMPARE(f->AsFloat(), 0.0);
        QCOMPARE(f->AsBoolean(), false);
        QCOMPARE(f->Value(), QVariant());
    }
    QCOMPARE(t.FieldByName(QStringLiteral("Joined")).AsDateTime(), 0.0);
    QCOMPARE(t.FieldByName(QStringLiteral("Id")).AsInteger(), 0);
}

void TstTable::negativeDateReadsBack()
{
    TClientDataSet t;
    TField &f = t.AddField(QStringLiteral("Indemnity Date"), TFieldType::ftDate);
    t.CreateDataSet();
    t.Append();
    f.SetAsDateTime(-1.0);
    t.Post();
    QCOMPARE(f.AsDateTime(), -1.0);
    QCOMPARE(f.AsString(), QStringLiteral("29/12/1899"));
}

void TstTable::fieldByNameIgnoresCase()
{
    TClientDataSet t;
    fillPeople(t);
    QCOMPARE(t.FieldByName(QStringLiteral("First name")).FieldName(), QStringLiteral("First Name"));
    QCOMPARE(t.FieldByName(QStringLiteral("LAST NAME")).Index(), 1);
    QVERIFY(!t.FindField(QStringLiteral("Nickname")));
    QVERIFY_THROWS_EXCEPTION(TollwardError, t.FieldByName(QStringLiteral("Nickname")));
}

void TstTable::declaredFieldKeepsFewerCharactersThanStored()
{
    TClientDataSet t;
    t.FieldDefs().Add(QStringLiteral("Gate ID"), TFieldType::ftString, 25);
    TField &f = t.AddField(QStringLiteral("Gate ID"), TFieldType::ftString, 20);
    t.CreateDataSet();
    t.Append();
    f.SetAsString(QString(30, QLatin1Char('g')));
    t.Post();
    QCOMPARE(f.AsString().size(), 20);
    QCOMPARE(t.FieldDefs()[0].Size, 25);
}

void TstTable::locate_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("foundId"); // 0 = not found

    const int ci = loCaseInsensitive, pk = loPartialKey;
    QTest::newRow("an integer key") << "Id" << QVariantList{7} << 0 << 7;
    QTest::newRow("an integer key given as text") << "Id" << QVariantList{QStringLiteral("3")} << 0 << 3;
    QTest::newRow("exact text needs the same case") << "Last Name" << QVariantList{QStringLiteral("Smith")} << 0 << 1;
    QTest::newRow("case-insensitive text finds the first")
        << "Last Name" << QVariantList{QStringLiteral("SMITH")} << ci << 5;
    QTest::newRow("a partial key alone keeps case") << "Last Name" << QVariantList{QStringLiteral("Sm")} << pk << 9;
    QTest::newRow("both options find a prefix in any case")
        << "Last Name" << QVariantList{QStringLiteral("sm")} << (ci | pk) << 5;
    QTest::newRow("a prefix without the partial option")
        << "Last Name" << QVariantList{QStringLiteral("Smi")} << ci << 0;
    QTest::newRow("two fields must both match")
        << "Last Name;First Name" << QVariantList{QStringLiteral("smith"), QStringLiteral("di")} << ci << 1;
    QTest::newRow("no record matches") << "Last Name" << QVariantList{QStringLiteral("Jones")} << (ci | pk) << 0;
    QTest::newRow("an empty field matches no value")
        << "Joined" << QVariantList{QStringLiteral("01/01/2000")} << 0 << 0;
}

void TstTable::locate()
{
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    QFETCH(int, options);
    QFETCH(int, foundId);
    TClientDataSet t;
    fillPeople(t);
    t.First();
    t.Next(); // Brown is current
    const bool found = t.Locate(fields, values, options);
    QCOMPARE(found, foundId != 0);
    QCOMPARE(t.FieldByName(QStringLiteral("Id")).AsInteger(), found ? foundId : 3);
}

void TstTable::locateSkipsFilteredRecords()
{
    TClientDataSet t;
    fillPeople(t);
    t.OnFilterRecord = [](TClientDataSet &ds, bool &accept) {
        accept = ds.FieldByName(QStringLiteral("Id")).AsInteger() != 5;
    };
    t.SetFiltered(true);
    QVERIFY(t.Locate(QStringLiteral("Last Name"), {QStringLiteral("sm")}, loCaseInsensitive | loPartialKey));
    QCOMPARE(t.FieldByName(QStringLiteral("Id")).AsInteger(), 9);
    QVERIFY(!t.Locate(QStringLiteral("Id"), {5}));
    QCOMPARE(t.FieldByName(QStringLiteral("Id")).AsInteger(), 9);
}

void TstTable::filterHidesRecordsAndSetsEof()
{
    TClientDataSet t;
    fillPeople(t);
    QString wanted = QStringLiteral("S");
    t.OnFilterRecord = [&wanted](TClientDataSet &ds, bool &accept) {
        QString scratch;
        accept = ds.FieldByName(QStringLiteral("Last Name")).TextView(scratch).startsWith(wanted);
    };
    t.SetFiltered(true);
    QCOMPARE(t.RecordCount(), 2);
    QCOMPARE(column(t, QStringLiteral("Id")), (QStringList{"9", "1"}));
    t.SetFiltered(false);
    wanted = QStringLiteral("Z");
    t.SetFiltered(true);
    t.First();
    QVERIFY(t.Eof());
    QCOMPARE(t.RecordCount(), 0);
    QCOMPARE(t.RecNo(), 0);
    t.SetFiltered(false);
    QCOMPARE(t.RecordCount(), 5);
}

void TstTable::navigationEndsAtLastRecord()
{
    TClientDataSet t;
    fillPeople(t);
    t.First();
    QVERIFY(!t.Eof());
    for (int i = 0; i < 4; ++i)
        t.Next();
    QVERIFY(!t.Eof());
    QCOMPARE(t.RecNo(), 5);
    t.Next();
    QVERIFY(t.Eof());
    QCOMPARE(t.FieldByName(QStringLiteral("Id")).AsInteger(), 7);
    t.SetRecNo(2);
    QCOMPARE(t.FieldByName(QStringLiteral("Id")).AsInteger(), 3);
}

void TstTable::requiredFieldBlocksPost()
{
    TClientDataSet t;
    fillPeople(t);
    t.FieldByName(QStringLiteral("Id")).Required = true;
    t.Append();
    t.FieldByName(QStringLiteral("Last Name")).SetAsString(QStringLiteral("Nobody"));
    QVERIFY_THROWS_EXCEPTION(TollwardError, t.Post());
    QCOMPARE(t.State(), TDataSetState::dsInsert);
    QCOMPARE(t.RecordCount(), 5);
    t.FieldByName(QStringLiteral("Id")).SetAsInteger(11);
    t.Post();
    QCOMPARE(t.RecordCount(), 6);
}

void TstTable::beforePostCanFillRequiredField()
{
    TClientDataSet t;
    fillPeople(t);
    t.FieldByName(QStringLiteral("First Name")).Required = true;
    t.BeforePost = [](TClientDataSet &ds) {
        TField &f = ds.FieldByName(QStringLiteral("First Name"));
        if (f.IsNull())
            f.SetAsString(QStringLiteral("A001"));
    };
    t.Append();
    t.Post();
    QCOMPARE(t.State(), TDataSetState::dsBrowse);
    QCOMPARE(t.FieldByName(QStringLiteral("First Name")).AsString(), QStringLiteral("A001"));
}

void TstTable::silentAbortInBeforePostKeepsEditing()
{
    TClientDataSet t;
    fillPeople(t);
    t.BeforePost = [](TClientDataSet &) { throw SilentAbort(); };
    t.First();
    t.Edit();
    t.FieldByName(QStringLiteral("Last Name")).SetAsString(QStringLiteral("Changed"));
    QVERIFY_THROWS_EXCEPTION(SilentAbort, t.Post());
    QCOMPARE(t.State(), TDataSetState::dsEdit);
    t.Cancel();
    QCOMPARE(t.FieldByName(QStringLiteral("Last Name")).AsString(), QStringLiteral("smith"));
}

void TstTable::cancelDropsInsertedRecord()
{
    TClientDataSet t;
    fillPeople(t);
    int afterInsert = 0;
    t.AfterInsert = [&afterInsert](TClientDataSet &ds) {
        ++afterInsert;
        QCOMPARE(ds.State(), TDataSetState::dsInsert);
    };
    t.Append();
    t.FieldByName(QStringLiteral("Id")).SetAsInteger(99);
    t.Cancel();
    QCOMPARE(afterInsert, 1);
    QCOMPARE(t.RecordCount(), 5);
    QVERIFY(!t.Locate(QStringLiteral("Id"), {99}));
    QVERIFY_THROWS_EXCEPTION(TollwardError, t.FieldByName(QStringLiteral("Id")).SetAsInteger(1));
}

void TstTable::aNewRecordStartsEmptyWhateverWasEditedBefore_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("an append posted") << "append";
    QTest::newRow("an edit posted") << "edit";
    QTest::newRow("an insert posted") << "insert";
    QTest::newRow("an append cancelled") << "cancel";
}

void TstTable::aNewRecordStartsEmptyWhateverWasEditedBefore()
{
    QFETCH(QString, before);
    TClientDataSet t;
    fillPeople(t);
    TField &id = t.FieldByName(QStringLiteral("Id"));
    TField &last = t.FieldByName(QStringLiteral("Last Name"));
    TField &first = t.FieldByName(QStringLiteral("First Name"));
    TField &member = t.FieldByName(QStringLiteral("Member"));
    QString text = QStringLiteral("Quill");
    before == u"edit" ? t.Edit() : before == u"insert" ? t.Insert() : t.Append();
    id.SetAsInteger(42);
    last.SetAsString(text);
    first.SetAsString(QStringLiteral("Wren"));
    member.SetAsBoolean(true);
    text[0] = u'X'; // the caller's text is its own once given
    before == u"cancel" ? t.Cancel() : t.Post();

    t.Append();
    QVERIFY(id.IsNull() && last.IsNull() && first.IsNull() && member.IsNull());
    last.SetAsString(QStringLiteral("Lark"));
    t.Post();
    QVERIFY(first.IsNull() && id.IsNull());
    QCOMPARE(t.RecordCount(), before == u"append" || before == u"insert" ? 7 : 6);
    QCOMPARE(t.Locate(QStringLiteral("Id"), {42}), before != u"cancel");
    if (before != u"cancel")
        QCOMPARE(QStringList({last.AsString(), first.AsString()}), QStringList({"Quill", "Wren"}));
}

void TstTable::deleteMovesToFollowingRecord()
{
    TClientDataSet t;
    fillPeople(t);
    t.SetRecNo(2);
    t.Delete();
    QCOMPARE(t.FieldByName(QStringLiteral("Id")).AsInteger(), 9);
    t.SetRecNo(4);
    t.Delete(); // the last one: the preceding record becomes current
    QCOMPARE(t.FieldByName(QStringLiteral("Id")).AsInteger(), 1);
    QVERIFY(!t.Eof());
    QCOMPARE(column(t, QStringLiteral("Id")), (QStringList{"5", "9", "1"}));
}

void TstTable::deleteAllThenCancelUpdatesRestores()
{
    TClientDataSet t;
    fillPeople(t);
    t.MergeChangeLog();
    t.SetIndexName(QStringLiteral("iLast Name"));
    t.First();
    while (!t.Eof())
        t.Delete();
    QCOMPARE(t.RecordCount(), 0);
    QCOMPARE(t.ChangeCount(), 5);
    t.CancelUpdates();
    QCOMPARE(t.ChangeCount(), 0);
    QCOMPARE(column(t, QStringLiteral("Id")), (QStringList{"7", "3", "5", "1", "9"}));
    t.SetIndexName(QString());
    QCOMPARE(column(t, QStringLiteral("Id")), (QStringList{"5", "3", "9", "1", "7"}));
}

void TstTable::cancelUpdatesRevertsEditsAndInserts()
{
    TClientDataSet t;
    fillPeople(t);
    t.MergeChangeLog();
    t.First();
    t.Edit();
    t.FieldByName(QStringLiteral("Last Name")).SetAsString(QStringLiteral("Jones"));
    t.Post();
    t.Edit();
    t.FieldByName(QStringLiteral("Last Name")).SetAsString(QStringLiteral("Again"));
    t.Post();
    addPerson(t, 42, QStringLiteral("Temp"), QString());
    t.Delete();
    addPerson(t, 43, QStringLiteral("Temp"), QString());
    QCOMPARE(t.ChangeCount(), 5); // two changes, two inserts, one delete
    t.CancelUpdates();
    QCOMPARE(column(t, QStringLiteral("Last Name")),
             (QStringList{"smith", "Brown", "Smithers", "Smith", QString::fromUtf8("Ávila")}));
}

void TstTable::mergeChangeLogAcceptsChanges()
{
    TClientDataSet t;
    fillPeople(t);
    QCOMPARE(t.ChangeCount(), 5);
    t.MergeChangeLog();
    t.First();
    t.Delete();
    t.MergeChangeLog();
    QCOMPARE(t.ChangeCount(), 0);
    t.CancelUpdates();
    QCOMPARE(t.RecordCount(), 4);
}

void TstTable::logChangesOffRecordsNothing()
{
    TClientDataSet t;
    declarePeople(t);
    t.CreateDataSet();
    t.SetLogChanges(false);
    addPerson(t, 1, QStringLiteral("A"), QStringLiteral("B"));
    addPerson(t, 2, QStringLiteral("C"), QStringLiteral("D"));
    t.First();
    t.Delete();
    QCOMPARE(t.ChangeCount(), 0);
    t.CancelUpdates();
    QCOMPARE(column(t, QStringLiteral("Id")), QStringList{"2"});
}

void TstTable::calculatedFieldsComputedForRecordInView()
{
    TClientDataSet t;
    declarePeople(t);
    TField &full = t.AddField(QStringLiteral("Full Name"), TFieldType::ftString, 50, TFieldKind::fkCalculated);
    int calls = 0;
    t.OnCalcFields = [&calls](TClientDataSet &ds) {
        ++calls;
        ds.FieldByName(QStringLiteral("Full Name"))
            .SetAsString(ds.FieldByName(QStringLiteral("First Name")).AsString() + QLatin1Char(' ')
                         + ds.FieldByName(QStringLiteral("Last Name")).AsString());
    };
    t.CreateDataSet();
    addPerson(t, 1, QStringLiteral("Smith"), QStringLiteral("Ann"));
    addPerson(t, 2, QStringLiteral("Brown"), QStringLiteral("Bob"));
    QCOMPARE(full.Index(), 5); // after the stored fields
    QCOMPARE(t.FieldCount(), 6);
    t.First();
    QCOMPARE(full.AsString(), QStringLiteral("Ann Smith"));
    QCOMPARE(t.CellText(1, full.Index()), QStringLiteral("Bob Brown"));
    QCOMPARE(full.AsString(), QStringLiteral("Ann Smith"));
    t.OnFilterRecord = [](TClientDataSet &ds, bool &accept) {
        accept = ds.FieldByName(QStringLiteral("Full Name")).AsString().startsWith(QLatin1Char('B'));
    };
    t.SetFiltered(true);
    QCOMPARE(t.RecordCount(), 1);
    QCOMPARE(full.AsString(), QStringLiteral("Bob Brown"));
    // Reading only stored fields never runs the handler.
    t.SetFiltered(false);
    calls = 0;
    for (t.First(); !t.Eof(); t.Next())
        t.FieldByName(QStringLiteral("Id")).AsInteger();
    QCOMPARE(calls, 0);
}

void TstTable::failedCalculationIsRunAgainOnTheNextRead()
{
    TClientDataSet t;
    declarePeople(t);
    TField &full = t.AddField(QStringLiteral("Full Name"), TFieldType::ftString, 50, TFieldKind::fkCalculated);
    bool fail = true;
    t.OnCalcFields = [&fail](TClientDataSet &ds) {
        if (fail)
            throw TollwardError(QStringLiteral("no name today"));
        ds.FieldByName(QStringLiteral("Full Name"))
            .SetAsString(ds.FieldByName(QStringLiteral("First Name")).AsString() + QLatin1Char(' ')
                         + ds.FieldByName(QStringLiteral("Last Name")).AsString());
    };
    t.CreateDataSet();
    addPerson(t, 1, QStringLiteral("Smith"), QStringLiteral("Ann"));
    t.First();
    QVERIFY_THROWS_EXCEPTION(TollwardError, full.AsString());
    // Neither a half-made value nor a calculation still marked as running may stay behind.
    fail = false;
    QCOMPARE(full.AsString(), QStringLiteral("Ann Smith"));
}

void TstTable::failedFilterLeavesTheTableUnfilteredOnItsRecord()
{
    TClientDataSet t;
    fillPeople(t);
    Mirror mirror(t);
    t.AddObserver(&mirror);
    QVERIFY(t.Locate(QStringLiteral("Id"), {9}));
    int seen = 0;
    t.OnFilterRecord = [&seen](TClientDataSet &ds, bool &accept) {
        if (++seen == 3)
            throw TollwardError(QStringLiteral("bad filter"));
        accept = ds.FieldByName(QStringLiteral("Id")).AsInteger() > 4;
    };
    QVERIFY_THROWS_EXCEPTION(TollwardError, t.SetFiltered(true));
    QVERIFY(!t.Filtered());
    QCOMPARE(t.RecordCount(), 5);
    QCOMPARE(t.FieldByName(QStringLiteral("Id")).AsInteger(), 9);
    QCOMPARE(mirror.rows, QStringList({"5", "3", "9", "1", "7"}));
    // The same filter, once it works, stays on.
    seen = 100;
    t.SetFiltered(true);
    QVERIFY(t.Filtered());
    QCOMPARE(column(t, QStringLiteral("Id")), QStringList({"5", "9", "7"}));
    QCOMPARE(mirror.rows, QStringList({"5", "9", "7"}));
    t.RemoveObserver(&mirror);
}

void TstTable::getTextGivesDisplayText()
{
    TClientDataSet t;
    fillPeople(t);
    TField &member = t.FieldByName(QStringLiteral("Member"));
    member.OnGetText = [](TField &f, QString &text, bool display) {
        text = display ? (f.AsBoolean() ? QStringLiteral("Yes") : QStringLiteral("No")) : f.AsString();
    };
    t.First();
    t.Edit();
    member.SetAsBoolean(true);
    t.Post();
    QCOMPARE(member.DisplayText(), QStringLiteral("Yes"));
    QCOMPARE(member.AsString(), QStringLiteral("True"));
    QCOMPARE(t.CellText(1, member.Index()), QStringLiteral("No"));
    QCOMPARE(t.CellText(0, member.Index(), false), QStringLiteral("True"));
}

void TstTable::lifecycle()
{
    TClientDataSet t;
    declarePeople(t);
    QVERIFY(!t.Active());
    QVERIFY_THROWS_EXCEPTION(TollwardError, t.SetActive(true));
    t.SetIndexName(QStringLiteral("iId"));
    t.CreateDataSet();
    QVERIFY(t.Active());
    QCOMPARE(t.State(), TDataSetState::dsBrowse);
    QCOMPARE(t.FieldDefs().Count(), 5);
    addPerson(t, 2, QStringLiteral("B"), QString());
    addPerson(t, 1, QStringLiteral("A"), QString());
    QCOMPARE(column(t, QStringLiteral("Id")), (QStringList{"1", "2"}));
    t.EmptyDataSet();
    QVERIFY(t.Active());
    QCOMPARE(t.RecordCount(), 0);
    QCOMPARE(t.ChangeCount(), 0);
    addPerson(t, 3, QStringLiteral("C"), QString());
    t.Close();
    QVERIFY(!t.Active());
    QCOMPARE(t.RecordCount(), 0);
    QVERIFY_THROWS_EXCEPTION(TollwardError, t.SetActive(true));
}

void TstTable::observersHearChangesAndStayQuietWhileDisabled()
{
    TClientDataSet t;
    fillPeople(t);
    Recorder rec;
    t.AddObserver(&rec);
    t.SetRecNo(3);
    t.Delete();
    addPerson(t, 12, QStringLiteral("Z"), QString());
    using Seen = QList<QPair<TDataChange, int>>;
    // A row is announced before it goes or comes, and confirmed after.
    QCOMPARE(rec.seen.mid(0, 4), (Seen{{TDataChange::CurrentMoved, 2},
                                       {TDataChange::RecordAboutToBeRemoved, 2},
                                       {TDataChange::RecordRemoved, 2},
                                       {TDataChange::CurrentMoved, 2}}));
    QCOMPARE(
        rec.seen.mid(rec.seen.size() - 3),
        (Seen{{TDataChange::RecordAboutToBeAdded, 4}, {TDataChange::RecordAdded, 4}, {TDataChange::CurrentMoved, 4}}));
    rec.seen.clear();
    {
        ControlsDisabler quiet(t);
        t.First();
        t.Delete();
        addPerson(t, 13, QStringLiteral("Y"), QString());
        QVERIFY(rec.seen.isEmpty());
    }
    QCOMPARE(rec.seen, (QList<QPair<TDataChange, int>>{{TDataChange::LayoutChanged, -1}}));
    t.RemoveObserver(&rec);
}

void TstTable::randomOperationsKeepTheTableConsistent_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<QString>("listening"); // "none", "grid", "grid with controls disabled"
    for (int seed : {1, 2, 3}) {
        for (const char *mode : {"none", "grid", "grid with controls disabled"})
            QTest::addRow("seed %d with %s listening", seed, mode) << seed << QString::fromLatin1(mode);
    }
}

// Appends, inserts, edits, deletes, filter and order changes, merges and reverts in a
// random mix; after each step the rows, counts, order, filter and notifications agree.
void TstTable::randomOperationsKeepTheTableConsistent()
{
    QFETCH(int, seed);
    QFETCH(QString, listening);
    TClientDataSet t;
    declarePeople(t);
    t.CreateDataSet();
    TField &id = t.FieldByName(QStringLiteral("Id"));
    int threshold = 0;
    t.OnFilterRecord = [&](TClientDataSet &, bool &accept) { accept = id.AsInteger() % 3 != threshold; };
    Mirror mirror(t);
    if (listening != u"none")
        t.AddObserver(&mirror);
    std::multiset<int> all, atMerge;
    uint32_t state = uint32_t(seed) * 2654435761u;
    auto random = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % uint32_t(n));
    };
    int nextId = 1;
    for (int step = 0; step < 600; ++step) {
        const bool quiet = listening == u"grid with controls disabled" && random(2);
        if (quiet)
            t.DisableControls();
        const int op = random(12);
        if (op <= 2 || t.IsEmpty()) {
            const int value = nextId++ * 7 % 101;
            op == 1 && !t.IsEmpty() ? t.Insert() : t.Append();
            id.SetAsInteger(value);
            t.Post();
            all.insert(value);
        } else if (op <= 4) {
            t.SetRecNo(1 + random(t.RecordCount()));
            const int before = id.AsInteger();
            const int after = random(101);
            t.Edit();
            id.SetAsInteger(after);
            t.Post();
            all.erase(all.find(before));
            all.insert(after);
        } else if (op <= 7) {
            t.SetRecNo(1 + random(t.RecordCount()));
            all.erase(all.find(id.AsInteger()));
            t.Delete();
        } else if (op == 8) {
            const bool on = !t.Filtered();
            if (on)
                threshold = random(3);
            t.SetFiltered(on);
        } else if (op == 9) {
            t.SetIndexName(random(2) ? QStringLiteral("iId") : QString());
        } else if (op == 10) {
            t.MergeChangeLog();
            atMerge = all;
        } else if (random(4) == 0) {
            t.CancelUpdates();
            all = atMerge;
        }
        if (quiet)
            t.EnableControls();

        // The visible rows, in order, through navigation.
        QList<int> seen;
        for (t.First(); !t.Eof(); t.Next()) {
            QCOMPARE(t.RecNo(), int(seen.size()) + 1);
            seen << id.AsInteger();
        }
        QCOMPARE(int(seen.size()), t.RecordCount());
        int hidden = 0;
        for (int v : all)
            hidden += t.Filtered() && v % 3 == threshold;
        QCOMPARE(int(seen.size()), int(all.size()) - hidden);
        for (int v : seen)
            QVERIFY(!t.Filtered() || v % 3 != threshold);
        if (t.IndexName() == u"iId")
            QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        if (listening != u"none") {
            QStringList expected;
            for (int v : seen)
                expected << QString::number(v);
            QCOMPARE(mirror.rows, expected);
        }
    }
    t.RemoveObserver(&mirror);
}

void TstTable::editUnderFilterHidesRecord()
{
    TClientDataSet t;
    fillPeople(t);
    t.OnFilterRecord = [](TClientDataSet &ds, bool &accept) {
        accept = !ds.FieldByName(QStringLiteral("Last Name")).AsString().startsWith(QLatin1Char('X'));
    };
    t.SetFiltered(true);
    t.SetRecNo(2); // Brown
    t.Edit();
    t.FieldByName(QStringLiteral("Last Name")).SetAsString(QStringLiteral("Xavier"));
    t.Post();
    QCOMPARE(t.RecordCount(), 4);
    QCOMPARE(t.FieldByName(QStringLiteral("Id")).AsInteger(), 9); // the record at its place
    QVERIFY(!t.Locate(QStringLiteral("Id"), {3}));
    t.SetFiltered(false);
    QVERIFY(t.Locate(QStringLiteral("Id"), {3}));
    QCOMPARE(t.FieldByName(QStringLiteral("Last Name")).AsString(), QStringLiteral("Xavier"));
}

void TstTable::readOnlyFieldRefusesAssignment()
{
    TClientDataSet t;
    fillPeople(t);
    TField &f = t.FieldByName(QStringLiteral("Last Name"));
    f.ReadOnly = true;
    t.First();
    t.Edit();
    QVERIFY_THROWS_EXCEPTION(TollwardError, f.SetAsString(QStringLiteral("Other")));
    t.Cancel();
    QCOMPARE(f.AsString(), QStringLiteral("smith"));
}

void TstTable::anUnorderedWalkSeesEveryRecordOnce()
{
    // After records were inserted before others, edited, deleted and brought back, under an
    // index and a filter: the walk that takes records as they lie sees what the ordered one sees.
    TClientDataSet t;
    fillPeople(t);
    t.MergeChangeLog();
    t.SetIndexName(QStringLiteral("iLast NameDescending"));
    t.First();
    t.Insert();
    t.FieldByName(QStringLiteral("Id")).SetAsInteger(40);
    t.FieldByName(QStringLiteral("Last Name")).SetAsString(QStringLiteral("Inserted"));
    t.Post();
    t.Last();
    t.Delete();
    t.First();
    t.Edit();
    t.FieldByName(QStringLiteral("Id")).SetAsInteger(41);
    t.Post();
    addPerson(t, 42, QStringLiteral("Added"), QStringLiteral("Al"));
    t.OnFilterRecord = [](TClientDataSet &ds, bool &accept) {
        accept = ds.FieldByName(QStringLiteral("Id")).AsInteger() > 4;
    };
    t.SetFiltered(true);
    const auto walked = [&t](bool ordered) {
        QList<int> ids;
        const auto take = [&] { ids << t.FieldByName(QStringLiteral("Id")).AsInteger(); };
        if (ordered)
            t.ForEachRecord(take);
        else
            t.ForEachRecordUnordered(take);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const QList<int> all = walked(true);
    QCOMPARE(all.size(), 6); // five, one inserted, one deleted, one added, the filter ignored
    QCOMPARE(walked(false), all);
    t.CancelUpdates();
    QCOMPARE(walked(false), walked(true));
    QCOMPARE(walked(false).size(), 5);
}

QTEST_GUILESS_MAIN(TstTable)
#include "tst_table.moc"
