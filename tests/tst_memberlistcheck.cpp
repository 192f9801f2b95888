// Whether a download looks like a member list: its lines counted as the import groups them
// into records, and the verdict against the members the registry holds.
#include "RegistryLines.h"
#include "registry/RegistryListCheck.h"
#include "util/mrvaUtils.h"

#include <QRandomGenerator>
#include <QTest>

using registrylines::auMember;

Q_DECLARE_METATYPE(MemberListVerdict)

namespace {

QByteArrayList members(int count, int first = 1000)
{
    QByteArrayList lines;
    for (int i = 0; i < count; ++i)
        lines << auMember(first + i, QStringLiteral("Last%1").arg(i), QStringLiteral("First")).toUtf8();
    return lines;
}

QByteArrayList junkLines(int count)
{
    QByteArrayList lines;
    for (int i = 0; i < count; ++i)
        lines << QByteArray("not a record, line ") + QByteArray::number(i);
    return lines;
}

// Bytes from a fixed seed, so the case is the same on every run.
QByteArrayList randomBytes(qsizetype size)
{
    QRandomGenerator random(20250614);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return SplitByteLines(bytes);
}

const QByteArrayList kHtmlPage{"<!DOCTYPE html>",
                               "<html><head><title>Service Unavailable</title></head>",
                               "<body>",
                               "<h1>503 Service Unavailable</h1>",
                               "<p>The export is down for maintenance.</p>",
                               "</body></html>"};

} // namespace

class TestMemberListCheck : public QObject {
    Q_OBJECT

private slots:
    void counts_data();
    void counts();
    void verdict_data();
    void verdict();
    void refusalSaysWhyWithBothCounts_data();
    void refusalSaysWhyWithBothCounts();
};

void TestMemberListCheck::counts_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<int>("allLines");
    QTest::addColumn<int>("recordLines");
    QTest::addColumn<int>("records");

    QTest::newRow("a header and two records")
        << (QByteArrayList{"\"Member Number\",\"Last Name\""} + members(2)) << 3 << 2 << 2;
    QTest::newRow("blank lines between records are not lines")
        << QByteArrayList{members(1)[0], "", members(1, 2000)[0], ""} << 2 << 2 << 2;
    // The first part ends in a comma and a quote: its comment runs on into the next line.
    QTest::newRow("a record over two lines counts both as record lines")
        << QByteArrayList{"\"1001\",\"Smith\",\"", "line two\""} << 2 << 2 << 1;
    QTest::newRow("a record without a member number is not readable")
        << QByteArrayList{",\"1\",\"Smith\""} << 1 << 0 << 0;
    QTest::newRow("a member number that is no number is not readable")
        << QByteArrayList{"\"12a\",\"Smith\""} << 1 << 0 << 0;
    QTest::newRow("a record never completed is not readable")
        << QByteArrayList{"\"1001\",\"Smith\",\"", "and on"} << 2 << 0 << 0;
}

void TestMemberListCheck::counts()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(int, allLines);
    QFETCH(int, recordLines);
    QFETCH(int, records);
    const RegistryListCounts counts = CountRegistryList(lines, RegistryKind::Australia);
    QCOMPARE(counts.lines, allLines);
    QCOMPARE(counts.recordLines, recordLines);
    QCOMPARE(counts.records, records);
}

void TestMemberListCheck::verdict_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<int>("held");
    QTest::addColumn<MemberListVerdict>("verdict");

    using V = MemberListVerdict;
    // Junk reads its member numbers from junk: not one is a number above 0.
    QTest::newRow("3 MB of random bytes hold no member") << randomBytes(3 << 20) << 3012 << V::NoRecords;
    QTest::newRow("random bytes around a few members are not a list")
        << (randomBytes(1 << 20) + members(89)) << 3012 << V::NotAList;
    QTest::newRow("an error page holds no member") << kHtmlPage << 3012 << V::NoRecords;
    QTest::newRow("an error page around a few records is not a list") << (kHtmlPage + members(3)) << 20 << V::NotAList;
    QTest::newRow("exactly half the lines bad is still a list") << (junkLines(4) + members(4)) << 10 << V::Taken;
    QTest::newRow("one bad line more than half is not a list") << (junkLines(5) + members(4)) << 10 << V::NotAList;
    QTest::newRow("fewer than half the members held is too few") << members(49) << 100 << V::TooFew;
    QTest::newRow("exactly half the members held is taken") << members(50) << 100 << V::Taken;
    QTest::newRow("a registry under 100 members may shrink") << members(10) << 99 << V::Taken;
    QTest::newRow("a list as large as the registry is taken") << members(120) << 100 << V::Taken;
    QTest::newRow("a first fetch takes any list with a readable record")
        << (junkLines(20) + members(1)) << 0 << V::Taken;
    QTest::newRow("a first fetch takes a small list") << members(3) << 0 << V::Taken;
    QTest::newRow("a first fetch of nothing readable takes nothing") << junkLines(20) << 0 << V::NoRecords;
}

void TestMemberListCheck::verdict()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(int, held);
    QFETCH(MemberListVerdict, verdict);
    const MemberListCheck check = LooksLikeMemberList(CountRegistryList(lines, RegistryKind::Australia), held);
    QCOMPARE(check.verdict, verdict);
    QCOMPARE(check.taken(), verdict == MemberListVerdict::Taken);
    QCOMPARE(check.confirmable(), verdict == MemberListVerdict::TooFew);
}

void TestMemberListCheck::refusalSaysWhyWithBothCounts_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("country");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("brief");

    QTest::newRow("too few Australian members")
        << members(40) << 3012 << int(RegistryKind::Australia)
        << "The Australian registry's answer holds 40 members, fewer than half of the 3,012 Australian "
           "members "
           "the registry holds now.\r\nNothing was replaced: the registry keeps its 3,012 Australian members."
        << "the answer was refused: 40 members where the registry holds 3,012";
    QTest::newRow("a New Zealand answer that is not a list")
        << (junkLines(7) + members(2)) << 1988 << int(RegistryKind::NewZealand)
        << "The New Zealand registry's answer does not look like a member list: 7 of its 9 lines are not "
           "member "
           "records.\r\nNothing was replaced: the registry keeps its 1,988 New Zealand members."
        << "the answer was refused: 7 of its 9 lines are not member records";
}

void TestMemberListCheck::refusalSaysWhyWithBothCounts()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(int, held);
    QFETCH(int, country);
    QFETCH(QString, message);
    QFETCH(QString, brief);
    const MemberListCheck check = LooksLikeMemberList(CountRegistryList(lines, RegistryKind(country)), held);
    QCOMPARE(MemberListRefusal(check, RegistryKind(country)), message);
    QCOMPARE(MemberListRefusalBrief(check), brief);
}

QTEST_GUILESS_MAIN(TestMemberListCheck)
#include "tst_memberlistcheck.moc"
