// TClientDataSet: the order of its records under an index, and where a posted or inserted
// record takes its place.
#include "TablePeople.h"

#include "platform/TollwardError.h"

#include <QCollator>
#include <QTest>
#include <algorithm>

using namespace peopletable;

namespace {

// The order of a text index worked out the slow way: the natural order sorted stably by
// comparing the texts with the grid's collation, empty texts first (last when descending).
QStringList collatedIds(const QList<QPair<int, QString>> &natural, bool descending)
{
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QStringLiteral("en_AU"));
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    collator.setNumericMode(false);
    QList<QPair<int, QString>> sorted = natural;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const auto &a, const auto &b) {
        if (a.second.isEmpty() || b.second.isEmpty())
            return descending ? b.second.isEmpty() && !a.second.isEmpty() : a.second.isEmpty() && !b.second.isEmpty();
        const int c = collator.compare(a.second, b.second);
        return descending ? c > 0 : c < 0;
    });
    QStringList ids;
    for (const auto &p : sorted)
        ids << QString::number(p.first);
    return ids;
}

} // namespace

class TstTableOrder : public QObject {
    Q_OBJECT

private slots:
    void init() { SetShortDateFormat(QStringLiteral("dd/mm/yyyy")); }

    void indexOrdersRecords_data();
    void indexOrdersRecords();
    void equalValuesKeepTheirNaturalOrder_data();
    void equalValuesKeepTheirNaturalOrder();
    void textIndexOrdersAsTheCollatorDoes_data();
    void textIndexOrdersAsTheCollatorDoes();
    void loadUnderADateIndexActsAsSortedAtOnce_data();
    void loadUnderADateIndexActsAsSortedAtOnce();
    void undefinedIndexNameIsRejected();
    void postedRecordTakesItsPlaceAndStaysCurrent();
    void insertPlacesBeforeCurrentInNaturalOrder();
};

void TstTableOrder::indexOrdersRecords_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("natural order") << "" << QStringList{"5", "3", "9", "1", "7"};
    QTest::newRow("text in dictionary order, case breaking ties")
        << "iLast Name" << QStringList{"7", "3", "5", "1", "9"};
    QTest::newRow("text descending") << "iLast NameDescending" << QStringList{"9", "1", "5", "3", "7"};
    QTest::newRow("integers numerically") << "iId" << QStringList{"1", "3", "5", "7", "9"};
}

void TstTableOrder::indexOrdersRecords()
{
    QFETCH(QString, index);
    QFETCH(QStringList, ids);
    TClientDataSet t;
    fillPeople(t);
    t.SetIndexName(index);
    QCOMPARE(t.IndexName(), index);
    QCOMPARE(column(t, QStringLiteral("Id")), ids);
}

void TstTableOrder::equalValuesKeepTheirNaturalOrder_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("ascending, empty values first") << "iLast Name" << QStringList{"3", "8", "9", "5", "1", "4"};
    QTest::newRow("descending, empty values last")
        << "iLast NameDescending" << QStringList{"5", "1", "4", "9", "3", "8"};
    QTest::newRow("dates, empty ones first") << "iJoined" << QStringList{"3", "8", "9", "5", "1", "4"};
}

void TstTableOrder::equalValuesKeepTheirNaturalOrder()
{
    QFETCH(QString, index);
    QFETCH(QStringList, ids);
    TClientDataSet t;
    declarePeople(t);
    t.CreateDataSet();
    addPerson(t, 5, QStringLiteral("Lee"), QString());
    addPerson(t, 3, QString(), QString());
    addPerson(t, 9, QStringLiteral("Adams"), QString());
    addPerson(t, 1, QStringLiteral("Lee"), QString());
    addPerson(t, 8, QString(), QString());
    addPerson(t, 4, QStringLiteral("Lee"), QString());
    // The dates follow the names: Adams joined first, the Lees on one day.
    for (t.First(); !t.Eof(); t.Next()) {
        const QString name = t.FieldByName(QStringLiteral("Last Name")).AsString();
        if (name.isEmpty())
            continue;
        t.Edit();
        t.FieldByName(QStringLiteral("Joined")).SetAsDateTime(name == QLatin1String("Adams") ? 45000 : 45100);
        t.Post();
    }
    t.SetIndexName(index);
    QCOMPARE(column(t, QStringLiteral("Id")), ids);
}

void TstTableOrder::textIndexOrdersAsTheCollatorDoes_data()
{
    QTest::addColumn<QStringList>("names"); // in the order the records are added
    QTest::addColumn<bool>("inserting");    // each record added before the first one, not after the last
    QTest::newRow("equal names keep their natural order")
        << QStringList{"Lee", "Adams", "Lee", "Lee", "Adams"} << false;
    QTest::newRow("empty names stay together in their natural order")
        << QStringList{"", "Lee", "", "Adams", ""} << false;
    QTest::newRow("case and accents order as the collation has them")
        << QStringList{"smith", "Smith", QStringLiteral("Ávila"), "avila",    "Avila",   QStringLiteral("Zoë"),
                       "Zoe",   "zoe",   QStringLiteral("ÁVILA"), "Smithers", "smithers"}
        << false;
    QTest::newRow("a composed and a decomposed accent are one name to the collation")
        << QStringList{QStringLiteral("\u00c1vila"), QStringLiteral("A\u0301vila"), "Avila",
                       QStringLiteral("\u00c1vila"), QStringLiteral("A\u0301vila")}
        << false;
    QTest::newRow("records inserted before others keep their natural place among equals")
        << QStringList{"Lee", "Lee", "", "Lee", "Adams", "", "Adams"} << true;
    // A few hundred records drawn from the names above, empty ones among them, half inserted.
    QStringList pool{"Lee",
                     "lee",
                     "Adams",
                     "",
                     QStringLiteral("Ávila"),
                     QStringLiteral("A\u0301vila"),
                     "avila",
                     QStringLiteral("Zoë"),
                     "Zoe",
                     "O'Brien",
                     "OBrien",
                     "van Dyke",
                     "Van Dyke",
                     "Smith-Jones",
                     "Smith"};
    QStringList many;
    quint32 state = 7;
    for (int i = 0; i < 400; ++i) {
        state = state * 1664525u + 1013904223u;
        many << pool[int((state >> 8) % quint32(pool.size()))];
    }
    QTest::newRow("hundreds of repeated names, some empty") << many << false;
    QTest::newRow("hundreds of repeated names, some empty, inserted") << many << true;
    // Enough distinct names for their keys to be built on several threads.
    QStringList distinct;
    for (int i = 0; i < 12000; ++i) {
        state = state * 1664525u + 1013904223u;
        const QString &name = pool[int((state >> 8) % quint32(pool.size()))];
        distinct << (name.isEmpty() ? name : name + QStringLiteral(" %1").arg((state >> 4) % 5000));
    }
    QTest::newRow("thousands of distinct names") << distinct << false;
}

void TstTableOrder::textIndexOrdersAsTheCollatorDoes()
{
    QFETCH(QStringList, names);
    QFETCH(bool, inserting);
    TClientDataSet t;
    declarePeople(t);
    t.CreateDataSet();
    for (int i = 0; i < names.size(); ++i) {
        t.First();
        inserting ? t.Insert() : t.Append();
        t.FieldByName(QStringLiteral("Id")).SetAsInteger(i + 1);
        t.FieldByName(QStringLiteral("Last Name")).SetAsString(names[i]);
        t.Post();
    }
    QList<QPair<int, QString>> natural;
    for (t.First(); !t.Eof(); t.Next())
        natural.append(
            {t.FieldByName(QStringLiteral("Id")).AsInteger(), t.FieldByName(QStringLiteral("Last Name")).AsString()});
    QCOMPARE(int(natural.size()), int(names.size()));
    for (const bool descending : {false, true}) {
        t.SetIndexName(descending ? QStringLiteral("iLast NameDescending") : QStringLiteral("iLast Name"));
        QCOMPARE(column(t, QStringLiteral("Id")), collatedIds(natural, descending));
        // Sorted afresh, not taken from the order kept from the last time.
        t.SetIndexName(QString());
        t.First();
        t.Edit();
        t.Post();
    }
}

void TstTableOrder::loadUnderADateIndexActsAsSortedAtOnce_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<int>("first"); // the record current after the load
    QTest::addColumn<QString>("step");
    const QStringList steps{"nothing",
                            "the first record",
                            "a walk from the first record",
                            "the last record",
                            "the next record",
                            "a record number",
                            "a located record",
                            "an edit of the current record",
                            "an appended record",
                            "a record inserted before the current one",
                            "the current record deleted",
                            "a filter",
                            "the filter switched off while off",
                            "another index",
                            "another index and this one again",
                            "this index again",
                            "a visit of every record in order",
                            "a cell read by row",
                            "the changes taken back"};
    for (const QString &step : steps) {
        // 3, 5 and 8 share the latest date, 2 and 7 have none.
        QTest::addRow("newest first, then %s", qPrintable(step)) << "iJoinedDescending" << 3 << step;
        QTest::addRow("oldest first, then %s", qPrintable(step)) << "iJoined" << 2 << step;
    }
}

// Records a date index orders, saved, are loaded under it and under no index then sorted;
// whatever is done next, the two tables agree.
void TstTableOrder::loadUnderADateIndexActsAsSortedAtOnce()
{
    QFETCH(QString, index);
    QFETCH(int, first);
    QFETCH(QString, step);
    QByteArray bytes;
    {
        TClientDataSet t;
        declarePeople(t);
        t.CreateDataSet();
        const QList<QPair<QString, double>> people{{"Lee", 45000}, {"Adams", 0},  {"Lee", 45200}, {"Brown", 45100},
                                                   {"Lee", 45200}, {"Adams", -1}, {"", 0},        {"Brown", 45200}};
        for (int i = 0; i < people.size(); ++i) {
            t.Append();
            t.FieldByName(QStringLiteral("Id")).SetAsInteger(i + 1);
            t.FieldByName(QStringLiteral("Last Name")).SetAsString(people[i].first);
            if (people[i].second != 0)
                t.FieldByName(QStringLiteral("Joined")).SetAsDateTime(people[i].second);
            t.Post();
        }
        t.MergeChangeLog();
        bytes = saved(t);
    }
    TClientDataSet waiting, sorted;
    Recorder heardWaiting, heardSorted;
    for (TClientDataSet *t : {&waiting, &sorted}) {
        declarePeople(*t);
        t->IndexDefs().Add(QStringLiteral("iJoinedDescending"), QStringLiteral("Joined"), true);
        t->OnFilterRecord = [](TClientDataSet &ds, bool &accept) {
            accept = ds.FieldByName(QStringLiteral("Id")).AsInteger() != 3;
        };
    }
    waiting.SetIndexName(index);
    load(waiting, bytes);
    load(sorted, bytes);
    sorted.SetIndexName(index);
    sorted.First();
    waiting.AddObserver(&heardWaiting);
    sorted.AddObserver(&heardSorted);
    QCOMPARE(waiting.FieldByName(QStringLiteral("Id")).AsInteger(), first);

    const auto run = [&step, &index](TClientDataSet &t) {
        TField &id = t.FieldByName(QStringLiteral("Id"));
        QStringList out;
        if (step == u"a walk from the first record") {
            out = column(t, QStringLiteral("Id"));
        } else if (step == u"the last record") {
            t.Last();
        } else if (step == u"the next record") {
            t.Next();
        } else if (step == u"a record number") {
            t.SetRecNo(3);
        } else if (step == u"a located record") {
            out << QString::number(t.Locate(QStringLiteral("Id"), {4}));
        } else if (step == u"an edit of the current record") {
            t.Edit();
            t.FieldByName(QStringLiteral("Joined")).SetAsDateTime(45150);
            t.Post();
        } else if (step == u"an appended record") {
            t.Append();
            id.SetAsInteger(9);
            t.FieldByName(QStringLiteral("Joined")).SetAsDateTime(45200);
            t.Post();
        } else if (step == u"a record inserted before the current one") {
            t.Insert();
            id.SetAsInteger(9);
            t.Post();
        } else if (step == u"the current record deleted") {
            t.Delete();
        } else if (step == u"the first record") {
            t.First();
        } else if (step == u"a filter") {
            t.SetFiltered(true);
        } else if (step == u"the filter switched off while off") {
            t.SetFiltered(false);
        } else if (step == u"another index") {
            t.SetIndexName(QStringLiteral("iLast Name"));
        } else if (step == u"another index and this one again") {
            t.SetIndexName(QStringLiteral("iLast Name"));
            t.SetIndexName(index);
        } else if (step == u"this index again") {
            t.SetIndexName(index);
        } else if (step == u"a visit of every record in order") {
            t.ForEachRecord([&] { out << id.AsString(); });
        } else if (step == u"a cell read by row") {
            out << t.CellText(2, 0) << t.CellText(0, 0);
        } else if (step == u"the changes taken back") {
            t.Edit();
            t.FieldByName(QStringLiteral("Joined")).SetAsDateTime(45300);
            t.Post();
            t.CancelUpdates();
        }
        // Where the step left the table, then its rows.
        out << QStringLiteral("current %1, row %2 of %3, %4")
                   .arg(id.AsString())
                   .arg(t.RecNo())
                   .arg(t.RecordCount())
                   .arg(t.IndexName());
        out << column(t, QStringLiteral("Id"));
        return out;
    };
    QCOMPARE(run(waiting), run(sorted));
    QCOMPARE(heardWaiting.seen, heardSorted.seen);
    waiting.RemoveObserver(&heardWaiting);
    sorted.RemoveObserver(&heardSorted);
}

void TstTableOrder::undefinedIndexNameIsRejected()
{
    TClientDataSet t;
    fillPeople(t);
    t.SetIndexName(QStringLiteral("iId"));
    QVERIFY_THROWS_EXCEPTION(TollwardError, t.SetIndexName(QStringLiteral("iNowhere")));
    QCOMPARE(t.IndexName(), QStringLiteral("iId"));
    QCOMPARE(column(t, QStringLiteral("Id")), (QStringList{"1", "3", "5", "7", "9"}));
}

void TstTableOrder::postedRecordTakesItsPlaceAndStaysCurrent()
{
    TClientDataSet t;
    fillPeople(t);
    t.SetIndexName(QStringLiteral("iId"));
    addPerson(t, 4, QStringLiteral("New"), QStringLiteral("Kid"));
    QCOMPARE(t.RecNo(), 3);
    t.Next();
    QCOMPARE(t.FieldByName(QStringLiteral("Id")).AsInteger(), 5);
    // An edit that moves the key moves the record, which stays current.
    t.Locate(QStringLiteral("Id"), {1});
    t.Edit();
    t.FieldByName(QStringLiteral("Id")).SetAsInteger(8);
    t.Post();
    QCOMPARE(t.FieldByName(QStringLiteral("Last Name")).AsString(), QStringLiteral("Smith"));
    QCOMPARE(t.RecNo(), 5);
    t.Next();
    QCOMPARE(t.FieldByName(QStringLiteral("Id")).AsInteger(), 9);
    QCOMPARE(column(t, QStringLiteral("Id")), (QStringList{"3", "4", "5", "7", "8", "9"}));
}

void TstTableOrder::insertPlacesBeforeCurrentInNaturalOrder()
{
    TClientDataSet t;
    fillPeople(t);
    t.First();
    t.Next();
    t.Next(); // id 9
    for (int id : {20, 21, 22}) {
        t.Insert();
        t.FieldByName(QStringLiteral("Id")).SetAsInteger(id);
        t.Post();
    }
    QCOMPARE(column(t, QStringLiteral("Id")), (QStringList{"5", "3", "22", "21", "20", "9", "1", "7"}));
}

QTEST_GUILESS_MAIN(TstTableOrder)
#include "tst_tableorder.moc"
