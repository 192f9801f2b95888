// The registry filter against a plain reading of its rule, over generated members and
// filter texts: each word of the filter text, ignoring the case of ASCII letters, in one
// of the searched fields, the member number's digits or the expiry date as displayed. Filter
// texts follow each other as typed, and the members change between them.
#include "FakePrompter.h"
#include "FixedClock.h"
#include "platform/NullServices.h"
#include "registry/dmMRVAReg.h"
#include "table/DateTime.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

namespace {

const char *const kSearched[] = {"Last Name", "First Name", "MRV Name", "Email", "Telephone", "City", "Transaction #"};
const char *const kNotSearched[] = {"Mobile", "Group", "Suburb", "Postcode"};

QString asciiLower(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return result;
}

bool holds(const QString &text, const QString &pattern)
{
    return !text.isEmpty() && asciiLower(text).contains(asciiLower(pattern));
}

// Member numbers the filter shows, in no particular order.
QList<int> shown(TClientDataSet &t)
{
    QList<int> numbers;
    const TField &number = t.FieldByName(QStringLiteral("Member Number"));
    for (t.First(); !t.Eof(); t.Next())
        numbers << number.AsInteger();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The rule read plainly, over every member with the filter off: each word of the filter
// text (split at blanks) in one of the searched texts, not necessarily the same one.
QList<int> expected(TdmMRVA &registry, const QString &pattern)
{
    TClientDataSet &t = registry.cdsMembers;
    const QString kept = registry.RegistryFilter();
    registry.SetRegistryFilter(QString());
    QList<int> numbers;
    const TField &number = t.FieldByName(QStringLiteral("Member Number"));
    const TField &expiry = t.FieldByName(QStringLiteral("Expiry Month"));
    const QStringList words = pattern.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (t.First(); !t.Eof(); t.Next()) {
        bool accept = true;
        for (const QString &word : words) {
            bool found = false;
            for (const char *name : kSearched)
                found = found || holds(t.FieldByName(QString::fromLatin1(name)).AsString(), word);
            found = found || (!number.IsNull() && holds(QString::number(number.AsInteger()), word));
            found = found || (!expiry.IsNull() && holds(expiry.AsString(), word));
            accept = accept && found;
        }
        if (accept)
            numbers << number.AsInteger();
    }
    registry.SetRegistryFilter(kept);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

class Generator {
public:
    explicit Generator(quint32 seed) : m_random(seed) {}
    int below(int n) { return int(m_random.bounded(n)); }

    QString word()
    {
        static const char16_t *const parts[] = {u"an",     u"Bel", u"COR", u"da", u"é", u"Øl",  u"Łu",
                                                u"ne",     u"x-",  u"12",  u"/",  u" ", u"mac", u"son",
                                                u"\u0080", u"ß",   u"@",   u"is", u"_x"};
        QString s;
        for (int i = 0, n = below(4); i < n; ++i)
            s += QString::fromUtf16(parts[below(int(std::size(parts)))]);
        return s;
    }

    // A piece of a text the members hold, its letters' case changed here and there.
    QString patternFrom(const QString &text)
    {
        if (text.isEmpty())
            return word();
        const int from = below(int(text.size()));
        QString s = text.mid(from, 1 + below(4));
        for (QChar &c : s)
            if (below(2))
                c = c.isUpper() ? c.toLower() : c.toUpper();
        return s;
    }

    void fill(TClientDataSet &t, int number)
    {
        t.FieldByName(QStringLiteral("Member Number")).SetAsInteger(below(20) == 0 ? -number : number);
        for (const char *name : kSearched)
            t.FieldByName(QString::fromLatin1(name)).SetAsString(below(6) == 0 ? QString() : word());
        for (const char *name : kNotSearched)
            t.FieldByName(QString::fromLatin1(name)).SetAsString(word());
        TField &expiry = t.FieldByName(QStringLiteral("Expiry Month"));
        if (below(8) == 0)
            expiry.Clear();
        else
            expiry.SetAsDateTime(EncodeDate(2020 + below(12), 1 + below(12), 1 + below(28)));
    }

private:
    QRandomGenerator m_random;
};

} // namespace

class TestRegistryFilter : public QObject {
    Q_OBJECT

private slots:
    void agreesWithThePlainRule_data();
    void agreesWithThePlainRule();
    void everyWordNarrows_data();
    void everyWordNarrows();
};

namespace {

struct Member {
    int number;
    const char *last, *first, *mrvName, *email, *city, *mobile;
    int expiryYear; // 0: no expiry date
};

// Six members whose texts share words, so that words from different fields single one out.
const Member kMembers[] = {
    {303, "Quillfield", "Elin", "Elin of the Glen", "elin@riverton.example", "Riverton", "0499 111", 2026},
    {4123, "Quillfield", "Bran", "", "bran@example.org", "Glenrock", "", 2025},
    {77, "Marsh", "Elin", "Lady Quill", "", "Riverton", "", 0},
    {5, "Brown", "Cy", "", "cy@example.org", "Westmarch", "0499 222", 2026},
    {6, "Élise", "Ørn", "", "", "Glenrock", "", 2025},
    {1234, "Smith", "Ann", "Ann the Tall", "ann@riverton.example", "Hobart", "", 2024},
};

void appendMembers(TdmMRVA &registry)
{
    TClientDataSet &t = registry.cdsMembers;
    for (const Member &m : kMembers) {
        t.Append();
        t.FieldByName(QStringLiteral("Member Number")).SetAsInteger(m.number);
        t.FieldByName(QStringLiteral("Last Name")).SetAsString(QString::fromUtf8(m.last));
        t.FieldByName(QStringLiteral("First Name")).SetAsString(QString::fromUtf8(m.first));
        t.FieldByName(QStringLiteral("MRV Name")).SetAsString(QString::fromUtf8(m.mrvName));
        t.FieldByName(QStringLiteral("Email")).SetAsString(QString::fromUtf8(m.email));
        t.FieldByName(QStringLiteral("City")).SetAsString(QString::fromUtf8(m.city));
        t.FieldByName(QStringLiteral("Mobile")).SetAsString(QString::fromUtf8(m.mobile));
        if (m.expiryYear)
            t.FieldByName(QStringLiteral("Expiry Month")).SetAsDateTime(EncodeDate(m.expiryYear, 12, 31));
        t.Post();
    }
    t.MergeChangeLog();
}

} // namespace

void TestRegistryFilter::everyWordNarrows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("shown");

    QTest::newRow("a last and a first name in either order find one member") << "quillfield elin" << QList<int>{303};
    QTest::newRow("the first name first finds the same member") << "Elin Quillfield" << QList<int>{303};
    QTest::newRow("two words of one field") << "glen of" << QList<int>{303};
    QTest::newRow("a name and a town") << "elin riverton" << QList<int>{77, 303};
    QTest::newRow("a word that matches nothing hides everybody") << "elin zzz" << QList<int>{};
    QTest::newRow("repeated blanks between words count as one") << "quillfield    bran" << QList<int>{4123};
    QTest::newRow("leading and trailing blanks are dropped") << "  marsh  " << QList<int>{77};
    QTest::newRow("a tab is a blank too") << "quillfield\telin" << QList<int>{303};
    QTest::newRow("a text of blanks alone shows every member") << "   " << QList<int>{5, 6, 77, 303, 1234, 4123};
    QTest::newRow("a word of digits is looked for in the member number") << "quillfield 412" << QList<int>{4123};
    QTest::newRow("a word of digits also finds a name's member") << "303 elin" << QList<int>{303};
    QTest::newRow("a word is looked for in the expiry date") << "12/2026 elin" << QList<int>{303};
    QTest::newRow("an e-mail part and a name") << "@example.org quill" << QList<int>{4123};
    QTest::newRow("a word in a field that is not searched finds nothing") << "elin 0499" << QList<int>{};
    QTest::newRow("the same word twice narrows as once") << "ann ann" << QList<int>{1234};
    QTest::newRow("each word in some field, none holding both") << "quill glen" << QList<int>{303, 4123};
    QTest::newRow("a word beyond ASCII beside a plain one") << "Élise glen" << QList<int>{6};
    QTest::newRow("one word with a blank before it is that word") << " ann" << QList<int>{1234};
}

void TestRegistryFilter::everyWordNarrows()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, shown);
    FakePrompter prompter;
    FixedClock clock;
    NoHttp http;
    TdmMRVA registry(prompter, clock, http);
    registry.cdsMembers.CreateDataSet();
    appendMembers(registry);
    // The first text tests each member field by field; later ones answer from the searched
    // texts held since, after an unrelated text and after typing the text letter by letter.
    registry.SetRegistryFilter(text);
    QCOMPARE(::shown(registry.cdsMembers), shown);
    registry.SetRegistryFilter(QStringLiteral("zzz"));
    registry.SetRegistryFilter(text);
    QCOMPARE(::shown(registry.cdsMembers), shown);
    for (qsizetype n = 1; n <= text.size(); ++n)
        registry.SetRegistryFilter(text.left(n));
    QCOMPARE(::shown(registry.cdsMembers), shown);
    QCOMPARE(registry.cdsMembers.RecordCount(), int(shown.size()));
}

void TestRegistryFilter::agreesWithThePlainRule_data()
{
    QTest::addColumn<bool>("countedAhead");
    QTest::newRow("members folded as the filter meets them") << false;
    // As after a load or a fetch: counting the members folds their texts before any keystroke.
    QTest::newRow("members folded when counted, before keystrokes and after changes") << true;
}

void TestRegistryFilter::agreesWithThePlainRule()
{
    QFETCH(bool, countedAhead);
    FakePrompter prompter;
    FixedClock clock;
    NoHttp http;
    TdmMRVA registry(prompter, clock, http);
    registry.cdsMembers.CreateDataSet();
    TClientDataSet &t = registry.cdsMembers;
    DefineRegistryIndexes(t, true);
    Generator g(20251224);
    int nextNumber = 1;
    const auto append = [&](int count) {
        for (int i = 0; i < count; ++i) {
            t.Append();
            g.fill(t, nextNumber++);
            t.Post();
        }
    };
    append(600);
    t.MergeChangeLog();
    t.SetIndexName(QStringLiteral("iLast NameDescending"));
    if (countedAhead)
        QCOMPARE(registry.CountMembers().australian, 600);

    const auto check = [&](const QString &pattern) {
        registry.SetRegistryFilter(pattern);
        const QList<int> seen = shown(t);
        const QList<int> want = expected(registry, pattern);
        if (seen != want)
            QFAIL(qPrintable(QStringLiteral("filter text \"%1\": %2 shown, %3 expected")
                                 .arg(pattern)
                                 .arg(seen.size())
                                 .arg(want.size())));
    };

    for (int round = 0; round < 40; ++round) {
        // A text typed letter by letter, with a slip taken back now and then.
        t.SetRecNo(1 + g.below(t.RecordCount()));
        const char *source = kSearched[g.below(int(std::size(kSearched)))];
        const QString text = g.patternFrom(t.FieldByName(QString::fromLatin1(source)).AsString()) + g.word();
        for (qsizetype n = 1; n <= text.size(); ++n) {
            check(text.left(n));
            if (QTest::currentTestFailed())
                return;
        }
        check(text.left(text.size() / 2));
        // Two pieces of one member's texts as two words, typed on after the first, with one
        // or more blanks between them and now and then before or after.
        registry.SetRegistryFilter(QString()); // any member, also one the last text hid
        t.SetRecNo(1 + g.below(t.RecordCount()));
        const char *other = kSearched[g.below(int(std::size(kSearched)))];
        const QString blanks = QString(1 + g.below(3), u' ');
        const QString words = (g.below(4) == 0 ? QStringLiteral(" ") : QString())
                              + g.patternFrom(t.FieldByName(QString::fromLatin1(source)).AsString()) + blanks
                              + g.patternFrom(t.FieldByName(QString::fromLatin1(other)).AsString())
                              + (g.below(4) == 0 ? QStringLiteral(" ") : QString());
        for (qsizetype n = 1; n <= words.size(); ++n) {
            check(words.left(n));
            if (QTest::currentTestFailed())
                return;
        }
        check(words.section(u' ', -1, -1, QString::SectionSkipEmpty) + blanks + words.trimmed());
        check(QString::number(g.below(nextNumber)));
        check(QStringLiteral("/20%1").arg(20 + g.below(12)));
        check(QStringLiteral("-"));
        check(QString());
        if (QTest::currentTestFailed())
            return;

        // Members change between keystrokes: edited, deleted, added; the date format too.
        registry.SetRegistryFilter(QString());
        for (int k = 0; k < 10; ++k) {
            t.SetRecNo(1 + g.below(t.RecordCount()));
            t.Edit();
            g.fill(t, t.FieldByName(QStringLiteral("Member Number")).AsInteger());
            t.FieldByName(QStringLiteral("Member Number")).SetAsInteger(nextNumber++);
            t.Post();
        }
        for (int k = 0; k < 5; ++k) {
            t.SetRecNo(1 + g.below(t.RecordCount()));
            t.Delete();
        }
        append(8);
        if (round % 10 == 9)
            t.CancelUpdates(); // the members as at the last merge come back
        if (countedAhead && round % 2 == 1)
            registry.CountMembers();
        if (countedAhead && round % 10 == 4) {
            // Every member replaced, as a fetch does: the texts held are all of records gone.
            const QList<int> numbers = shown(t);
            t.First();
            while (!t.Eof())
                t.Delete();
            append(int(numbers.size()));
            registry.CountMembers();
        }
        if (round % 4 == 3) {
            const ShortDateFormatScope format(QStringLiteral("yyyy-mm-dd"));
            check(QStringLiteral("-0"));
            check(QStringLiteral("-01-"));
        }
    }
    // A keystroke while a member's edit is posted under the filter.
    registry.SetRegistryFilter(QStringLiteral("an"));
    t.Append();
    g.fill(t, nextNumber++);
    t.FieldByName(QStringLiteral("Last Name")).SetAsString(QStringLiteral("DANA"));
    t.Post();
    QCOMPARE(shown(t), expected(registry, QStringLiteral("an")));
}

QTEST_GUILESS_MAIN(TestRegistryFilter)
#include "tst_registryfilter.moc"
