// The registry filter against a plain reading of its rule, over generated members and
// filter texts: the filter text, ignoring the case of ASCII letters, in one of the
// searched fields, the member number's digits or the expiry date as displayed. Filter
// texts follow each other as typed, and the members change between them.
#include "FakePrompter.h"
#include "FixedClock.h"
#include "platform/NullServices.h"
#include "registry/dmMRVAReg.h"
#include "table/DateTime.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

const char *const kSearched[]
    = { "Last Name", "First Name", "MRV Name", "Email", "Telephone", "City", "Transaction #" };
const char *const kNotSearched[] = { "Mobile", "Group", "Suburb", "Postcode" };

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

// The rule read plainly, over every member with the filter off.
QList<int> expected(TdmMRVA &registry, const QString &pattern)
{
    TClientDataSet &t = registry.cdsMembers;
    const QString kept = registry.RegistryFilter();
    registry.SetRegistryFilter(QString());
    QList<int> numbers;
    const TField &number = t.FieldByName(QStringLiteral("Member Number"));
    const TField &expiry = t.FieldByName(QStringLiteral("Expiry Month"));
    for (t.First(); !t.Eof(); t.Next()) {
        bool accept = pattern.isEmpty();
        for (const char *name : kSearched)
            accept = accept || holds(t.FieldByName(QString::fromLatin1(name)).AsString(), pattern);
        accept = accept || (!number.IsNull() && holds(QString::number(number.AsInteger()), pattern));
        accept = accept || (!expiry.IsNull() && holds(expiry.AsString(), pattern));
        if (accept)
            numbers << number.AsInteger();
    }
    registry.SetRegistryFilter(kept);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

class Generator
{
public:
    explicit Generator(quint32 seed)
        : m_random(seed)
    {
    }
    int below(int n) { return int(m_random.bounded(n)); }

    QString word()
    {
        static const char16_t *const parts[] = { u"an", u"Bel", u"COR", u"da", u"é", u"Øl", u"Łu", u"ne",
            u"x-", u"12", u"/", u" ", u"mac", u"son", u"\u0080", u"ß", u"@", u"is", u"_x" };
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

class TestRegistryFilter : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithThePlainRule();
};

void TestRegistryFilter::agreesWithThePlainRule()
{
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
