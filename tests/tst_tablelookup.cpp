// A table of thousands of records, large enough that Locate uses its lookups of exact values
// and that going back to an earlier index takes the order kept from it, filtered by a filter
// that works from record stamps: after every kind of change, Locate finds what a plain
// reading of the visible rows finds, and the rows are those a fresh sort and filter give.
#include "table/TClientDataSet.h"

#include <QHash>
#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

struct Person {
    int serial; // never changes: names the record
    int number; // shared by several records
    QString last;
    QString first;
};

// Lower-case letters only, so the table's text order is the plain order of the texts.
QString name(int n)
{
    static const char *const parts[] = {"an", "bel", "cor", "da", "el", "fin", "gar"};
    return QLatin1String(parts[n % 7]) + QLatin1String(parts[(n / 7) % 7]);
}

class Table {
public:
    TClientDataSet t;
    TField *serial, *number, *last, *first;
    int threshold = -1; // the filter hides numbers with this remainder of 5

    Table()
    {
        t.Name = QStringLiteral("cdsLarge");
        serial = &t.AddField(QStringLiteral("Serial"), TFieldType::ftInteger);
        number = &t.AddField(QStringLiteral("Number"), TFieldType::ftInteger);
        last = &t.AddField(QStringLiteral("Last Name"), TFieldType::ftString, 20);
        first = &t.AddField(QStringLiteral("First Name"), TFieldType::ftString, 20);
        for (const char *field : {"Number", "Last Name"}) {
            t.IndexDefs().Add(QStringLiteral("i") + QLatin1String(field), QLatin1String(field), false);
            t.IndexDefs().Add(QStringLiteral("i") + QLatin1String(field) + QStringLiteral("Descending"),
                              QLatin1String(field), true);
        }
        t.CreateDataSet();
        // A filter that works from stamps, as the registry's does: it keeps its answer for each
        // record stamp it has seen and reads a record only when its stamp is new.
        t.FilterReadsValues = false;
        t.OnFilterRecord = [this](TClientDataSet &, bool &accept) {
            accept = number->AsInteger() % 5 != threshold;
            answers.insert(t.RecordStamp(), accept);
        };
        t.OnFilterStamps = [this](const std::vector<quint64> &stamps, std::vector<quint8> &results) {
            for (size_t i = 0; i < stamps.size(); ++i) {
                const auto it = answers.constFind(stamps[i]);
                if (it != answers.constEnd())
                    results[i] = *it ? TClientDataSet::FilterShow : TClientDataSet::FilterHide;
            }
        };
    }
    QHash<quint64, bool> answers; // for the threshold in force
    void setThreshold(int value)
    {
        threshold = value;
        answers.clear();
    }

    Person current() const { return {serial->AsInteger(), number->AsInteger(), last->AsString(), first->AsString()}; }
};

// The visible rows as the index and the filter in force make them from the records in
// natural order: ties keep that order.
std::vector<Person> expectedRows(const std::vector<Person> &natural, const QString &index, int threshold, bool filtered)
{
    std::vector<Person> rows;
    for (const Person &p : natural)
        if (!filtered || p.number % 5 != threshold)
            rows.push_back(p);
    const bool desc = index.endsWith(QLatin1String("Descending"));
    const auto by = [&rows, desc](auto key) {
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const Person &a, const Person &b) { return desc ? key(b) < key(a) : key(a) < key(b); });
    };
    if (index.startsWith(QLatin1String("iNumber")))
        by([](const Person &p) { return p.number; });
    else if (index.startsWith(QLatin1String("iLast Name")))
        by([](const Person &p) { return p.last; });
    return rows;
}

} // namespace

class TstTableLookup : public QObject {
    Q_OBJECT

private slots:
    void locateAndOrdersFollowEveryChange_data();
    void locateAndOrdersFollowEveryChange();
    void integerFieldTakesOnlyWholeNumbers();
};

void TstTableLookup::locateAndOrdersFollowEveryChange_data()
{
    QTest::addColumn<int>("seed");
    for (int seed : {1, 2, 3})
        QTest::addRow("seed %d", seed) << seed;
}

void TstTableLookup::locateAndOrdersFollowEveryChange()
{
    QFETCH(int, seed);
    Table table;
    TClientDataSet &t = table.t;
    uint32_t state = uint32_t(seed) * 2654435761u;
    auto random = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % uint32_t(n));
    };
    // What the table holds, in natural order, kept beside it; and as it was at the last merge.
    std::vector<Person> people, atMerge;
    const auto inModel = [&people](int serial) {
        return std::find_if(people.begin(), people.end(), [serial](const Person &p) { return p.serial == serial; });
    };
    int nextSerial = 1;
    const auto append = [&] {
        const Person p{nextSerial++, random(1500), name(random(49)), name(random(49))};
        t.Append();
        table.serial->SetAsInteger(p.serial);
        table.number->SetAsInteger(p.number);
        table.last->SetAsString(p.last);
        table.first->SetAsString(p.first);
        t.Post();
        people.push_back(p);
    };
    for (int i = 0; i < 4000; ++i)
        append();
    t.MergeChangeLog();
    atMerge = people;
    const QStringList indexes{QString(), QStringLiteral("iNumber"), QStringLiteral("iNumberDescending"),
                              QStringLiteral("iLast Name"), QStringLiteral("iLast NameDescending")};

    for (int step = 0; step < 300; ++step) {
        const int op = random(10);
        if (op == 0) {
            append();
        } else if (op == 1 && t.RecordCount() > 0) {
            t.SetRecNo(1 + random(t.RecordCount()));
            Person &p = *inModel(table.serial->AsInteger());
            t.Edit();
            if (random(2)) {
                p.number = random(1500);
                table.number->SetAsInteger(p.number);
            } else {
                p.last = name(random(49));
                table.last->SetAsString(p.last);
            }
            t.Post();
        } else if (op == 2 && t.RecordCount() > 0) {
            t.SetRecNo(1 + random(t.RecordCount()));
            people.erase(inModel(table.serial->AsInteger()));
            t.Delete();
        } else if (op == 3) {
            table.setThreshold(random(5));
            t.SetFiltered(!t.Filtered());
        } else if (op == 4 && t.Filtered()) {
            t.SetFiltered(false); // filtered again from the stamps the records have now
            t.SetFiltered(true);
        } else if (op <= 6) {
            t.SetIndexName(indexes[random(int(indexes.size()))]);
        } else if (op == 7) {
            if (random(2)) {
                t.MergeChangeLog();
                atMerge = people;
            } else {
                t.CancelUpdates();
                people = atMerge;
            }
        } // else: only look things up

        const std::vector<Person> rows = expectedRows(people, t.IndexName(), table.threshold, t.Filtered());
        // The order: each row's serial in turn.
        QList<int> seen, expected;
        for (t.First(); !t.Eof(); t.Next())
            seen << table.serial->AsInteger();
        for (const Person &p : rows)
            expected << p.serial;
        QCOMPARE(seen, expected);
        QCOMPARE(t.RecordCount(), int(rows.size()));

        // Each kind of key a few times in a row, so the lookups are built and used.
        for (int k = 0; k < 6; ++k) {
            // A value some visible record has, or one no record has.
            const Person probe = rows.empty() || random(4) == 0 ? Person{0, 1500 + random(10), name(60), name(61)}
                                                                : rows[size_t(random(int(rows.size())))];
            const int kind = k % 3;
            const auto wanted = [&](const Person &p) {
                if (kind == 0)
                    return p.number == probe.number;
                if (kind == 1)
                    return p.last == probe.last;
                return p.first == probe.first && p.last == probe.last;
            };
            auto it = std::find_if(rows.begin(), rows.end(), wanted);
            bool found = false;
            if (kind == 0)
                found = t.Locate(QStringLiteral("Number"), {probe.number});
            else if (kind == 1)
                found = t.Locate(QStringLiteral("Last Name"), {probe.last.toUpper()}, loCaseInsensitive);
            else
                found = t.Locate(QStringLiteral("First Name;Last Name"), {probe.first, probe.last});
            QCOMPARE(found, it != rows.end());
            if (found)
                QCOMPARE(table.serial->AsInteger(), it->serial);
        }
    }
}

void TstTableLookup::integerFieldTakesOnlyWholeNumbers()
{
    Table table;
    for (int i = 0; i < 3000; ++i) {
        table.t.Append();
        table.serial->SetAsInteger(i);
        table.number->SetAsInteger(i % 7);
        table.t.Post();
    }
    for (int repeat = 0; repeat < 3; ++repeat) { // the scan, then the lookup, then the lookup again
        QVERIFY(!table.t.Locate(QStringLiteral("Number"), {2.5}));
        QVERIFY(table.t.Locate(QStringLiteral("Number"), {3.0}));
        QCOMPARE(table.serial->AsInteger(), 3);
        QVERIFY(table.t.Locate(QStringLiteral("Number"), {QStringLiteral(" 4 ")}));
        QCOMPARE(table.serial->AsInteger(), 4);
        QVERIFY(!table.t.Locate(QStringLiteral("Number"), {7}));
    }
}

QTEST_GUILESS_MAIN(TstTableLookup)
#include "tst_tablelookup.moc"
