// The [Transforms] rules: CombineColumns, CombineRows, MatchReplace, and the
// review copy of the transformed lines.
#include "FakePrompter.h"
#include "FakeShell.h"
#include "gate/dmTollward.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Lines as the import holds them after normalising.
QStringList normalised(const QStringList &raw)
{
    QStringList lines = raw;
    NormaliseCsvLines(lines);
    return lines;
}

// Each line's items joined by "|", so the comparison does not depend on quoting; the
// empty item after the final comma of a normalised line is left out with count.
QStringList items(const QStringList &lines, qsizetype count = 1000)
{
    QStringList out;
    for (const QString &line : lines)
        out << SplitCommaText(line).mid(0, count).join(u'|');
    return out;
}

void runRule(const QString &kind, QStringList &header, QStringList &lines, const QString &value)
{
    if (kind == QLatin1String("CombineColumns"))
        TdmGate::CombineColumnsRule(header, lines, value);
    else if (kind == QLatin1String("CombineRows"))
        TdmGate::CombineRowsRule(header, lines, value);
    else
        TdmGate::MatchReplaceRule(header, lines, value);
}

const QStringList people = {"First Name,Last Name,Email,Age Category,Booking Type,Notes",
                            "Ann,Smith,ann@example.org,,Adult (REQUIRED),n/a",
                            "Bob,Jones,bob@example.org,Child,VIP weekend,N/A here",
                            "Cy,Ng,cy@example.org,Adult,Day,fine"};

} // namespace

class TestTransforms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetSupportEmail(QStringLiteral("help@example.org")); }

    void rules_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("headerEnd");

        QTest::newRow("three columns make a full name at the end of every line")
            << "CombineColumns" << "Full Name,First Name,Last Name"
            << QStringList{"First Name,Last Name", "Ann,Smith", "Bob,Jones"}
            << QStringList{"First Name|Last Name|Full Name", "Ann|Smith|Ann Smith", "Bob|Jones|Bob Jones"}
            << "Full Name";
        QTest::newRow("two columns copy the e-mail into a new column")
            << "CombineColumns" << "Contact,Email" << QStringList{"Name,Email", "Ann,ann@example.org"}
            << QStringList{"Name|Email|Contact", "Ann|ann@example.org|ann@example.org"} << "Contact";
        QTest::newRow("a short line is padded before the new column is appended")
            << "CombineColumns" << "Copy,A" << QStringList{"A,B,C", "x"} << QStringList{"A|B|C|Copy", "x|||x"}
            << "Copy";
        QTest::newRow("column names are found ignoring case")
            << "CombineColumns" << "Both,first name,LAST NAME" << QStringList{"First Name,Last Name", "Ann,Smith"}
            << QStringList{"First Name|Last Name|Both", "Ann|Smith|Ann Smith"} << "Both";

        const QStringList meals = {"Booking ID,Item Type,Item,Meals", "B1,Ticket,Adult,", "B1,Meal pack,Lunch,",
                                   "B1,Meal pack,Dinner,", "B2,Ticket,Child,"};
        QTest::newRow("meal rows fold into the first row of their booking")
            << "CombineRows" << "Booking ID,Item Type,$Meal,Item,Meals" << meals
            << QStringList{"Booking ID|Item Type|Item|Meals", "B1|Ticket|Adult| Lunch Dinner", "B2|Ticket|Child|"}
            << "Meals";
        QTest::newRow("an exact criterion folds only equal test values, ignoring case")
            << "CombineRows" << "Booking ID,Item Type,meal PACK,Item,Meals" << meals
            << QStringList{"Booking ID|Item Type|Item|Meals", "B1|Ticket|Adult| Lunch Dinner", "B2|Ticket|Child|"}
            << "Meals";
        QTest::newRow("a row failing the test stays in place")
            << "CombineRows" << "Booking ID,Item Type,$Meal,Item,Meals"
            << QStringList{"Booking ID,Item Type,Item,Meals", "B1,Ticket,Adult,", "B1,Ticket,Second,",
                           "B1,Meal,Lunch,"}
            << QStringList{"Booking ID|Item Type|Item|Meals", "B1|Ticket|Adult| Lunch", "B1|Ticket|Second|"}
            << "Meals";
        QTest::newRow("keys 112 and 12 are separate groups, both folded")
            << "CombineRows" << "Key,Kind,$x,Val,Out"
            << QStringList{"Key,Kind,Val,Out", "112,base,a,", "12,base,b,", "112,x,c,", "12,x,d,"}
            << QStringList{"Key|Kind|Val|Out", "112|base|a| c", "12|base|b| d"} << "Out";
        QTest::newRow("keys equal ignoring case share a base")
            << "CombineRows" << "Key,Kind,$x,Val,Out" << QStringList{"Key,Kind,Val,Out", "ab,base,a,", "AB,x,c,"}
            << QStringList{"Key|Kind|Val|Out", "ab|base|a| c"} << "Out";
        QTest::newRow("an empty criterion does nothing")
            << "CombineRows" << "Key,Kind,$,Val,Out" << QStringList{"Key,Kind,Val,Out", "1,a,b,", "1,a,c,"}
            << QStringList{"Key|Kind|Val|Out", "1|a|b|", "1|a|c|"} << "Out";

        QTest::newRow("an empty cell equal to the empty match is filled")
            << "MatchReplace" << ",Unknown,Age Category" << people
            << QStringList{items(normalised(people), 6)[0],
                           "Ann|Smith|ann@example.org|Unknown|Adult (REQUIRED)|n/a",
                           "Bob|Jones|bob@example.org|Child|VIP weekend|N/A here",
                           "Cy|Ng|cy@example.org|Adult|Day|fine"}
            << "Notes";
        QTest::newRow("a partial match removes text from the cell")
            << "MatchReplace" << "$ (REQUIRED),,Booking Type" << people
            << QStringList{items(normalised(people), 6)[0], "Ann|Smith|ann@example.org||Adult|n/a",
                           "Bob|Jones|bob@example.org|Child|VIP weekend|N/A here",
                           "Cy|Ng|cy@example.org|Adult|Day|fine"}
            << "Notes";
        QTest::newRow("a partial match with a whole-cell column replaces the cell")
            << "MatchReplace" << "$vip,Guest,$Booking Type" << people
            << QStringList{items(normalised(people), 6)[0], "Ann|Smith|ann@example.org||Adult (REQUIRED)|n/a",
                           "Bob|Jones|bob@example.org|Child|Guest|N/A here", "Cy|Ng|cy@example.org|Adult|Day|fine"}
            << "Notes";
        QTest::newRow("an exact match empties cells equal to it in any case")
            << "MatchReplace" << "N/A,,Notes" << people
            << QStringList{items(normalised(people), 6)[0], "Ann|Smith|ann@example.org||Adult (REQUIRED)|",
                           "Bob|Jones|bob@example.org|Child|VIP weekend|N/A here",
                           "Cy|Ng|cy@example.org|Adult|Day|fine"}
            << "Notes";
        QTest::newRow("without a column the match is deleted from every data line")
            << "MatchReplace" << "$N/A," << people
            << QStringList{items(normalised(people), 6)[0], "Ann|Smith|ann@example.org||Adult (REQUIRED)|",
                           "Bob|Jones|bob@example.org|Child|VIP weekend| here", "Cy|Ng|cy@example.org|Adult|Day|fine"}
            << "Notes";
    }

    void rules()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QStringList, input);
        QFETCH(QStringList, expected);
        QFETCH(QString, headerEnd);
        QStringList lines = normalised(input);
        QStringList header = SplitCommaText(StripTrailingCommas(lines[0]));
        runRule(kind, header, lines, value);
        QCOMPARE(items(lines, header.size()), expected);
        QCOMPARE(header.back(), headerEnd);
        QCOMPARE(SplitCommaText(StripTrailingCommas(lines[0])), header);
    }

    void ruleErrors_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString tail = QStringLiteral("If you can't resolve this yourself (see Help!), please send Tollward.ini "
                                            "AND your bookings records CSV file along with a screenshot of this "
                                            "error message to help@example.org");
        QTest::newRow("CombineColumns with one parameter")
            << "CombineColumns" << "Full Name"
            << (QStringLiteral("A CombineColumn rule in the [Transform] section of Tollward.INI is incorrect - it "
                               "needs to have three column names (new,old1,old2).\r\n")
                + tail);
        QTest::newRow("CombineColumns with a fourth parameter names no column")
            << "CombineColumns" << "X,First Name,Last Name,Email"
            << (QStringLiteral("Unable to find a column named \"Last Name,Email\" in the booking records CSV.\r\nThis "
                               "could be a problem with that file, e.g. is the correct CSV filename specified on the "
                               "Setup tab?\r\nBut is most likely an incorrect setting in Tollward.ini\r\n")
                + tail);
        QTest::newRow("CombineRows with four parameters quotes its value")
            << "CombineRows" << "First Name,Last Name,$x,Email"
            << QStringLiteral("This CombineRows rule in the [Transforms] section of Tollward.ini needs more "
                              "parameters:\"\r\n\r\nFirst Name,Last Name,$x,Email\r\n\r\nPlease review the Help "
                              "documentation and correct the problem before running Tollward again.\r\nIf you can't "
                              "resolve this yourself, please send Tollward.ini AND your bookings records CSV file "
                              "along with a screenshot of this error message to help@example.org");
        QTest::newRow("MatchReplace without a column needs the partial prefix")
            << "MatchReplace" << "N/A"
            << (QStringLiteral("This MatchReplace rule in the [Transforms] section of Tollward.ini\r\nmust start "
                               "with a partial match prefix ($) for the match data - please fix:\r\n\r\nN/A\r\n\r\n")
                + tail);
        QTest::newRow("MatchReplace naming a missing column")
            << "MatchReplace" << "a,b,Nowhere"
            << (QStringLiteral("Unable to find a column named \"Nowhere\" in the booking records CSV.\r\nThis could "
                               "be a problem with that file, e.g. is the correct CSV filename specified on the Setup "
                               "tab?\r\nBut is most likely an incorrect setting in Tollward.ini\r\n")
                + tail);
    }

    void ruleErrors()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QStringList lines = normalised(people);
        QStringList header = SplitCommaText(StripTrailingCommas(lines[0]));
        try {
            runRule(kind, header, lines, value);
            QFAIL("the rule did not fail");
        } catch (const TollwardError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    void paddingReadsAsThePaddedLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("headerCount");
        QTest::newRow("an empty line") << "" << 3;
        QTest::newRow("one empty quoted item") << "\"\"" << 3;
        QTest::newRow("a line ending in an empty item") << "a,\"\"" << 4;
        QTest::newRow("quoted items with blanks and quotes") << "\"a b\",\"c \"\"d\"\"\"" << 5;
        QTest::newRow("a line as long as the header") << "a,b,c" << 3;
        QTest::newRow("a line longer than the header") << "a,b,c,d" << 2;
        QTest::newRow("trailing commas are dropped first") << "a,b,,," << 4;
    }

    void paddingReadsAsThePaddedLine()
    {
        QFETCH(QString, line);
        QFETCH(int, headerCount);
        const QStringList items = SplitCommaText(StripTrailingCommas(line));
        QString padded = JoinCommaText(items);
        const qsizetype have = SplitCommaText(padded).size();
        if (have < headerCount)
            padded += QString(headerCount - have, u',');
        QCOMPARE(TdmGate::PadRowItems(items, headerCount), SplitCommaText(padded));
    }

    void combineRowsFailsCleanlyOnAShortRow()
    {
        QStringList lines = normalised({"Key,Kind,Out,Val", "1,base,,a", "1,x"});
        QStringList header = SplitCommaText(StripTrailingCommas(lines[0]));
        QVERIFY_THROWS_EXCEPTION(TollwardError, TdmGate::CombineRowsRule(header, lines, "Key,Kind,$x,Val,Out"));
    }

    void applyTransformsRunsKnownRulesInOrder()
    {
        FakePrompter prompter;
        FakeShell shell;
        TdmGate gate(prompter, shell);
        QTemporaryDir dir;
        gate.ReviewFolder = dir.path();
        QStringList lines = normalised({"First Name,Last Name", "Ann,Smith"});
        QStringList header = SplitCommaText(StripTrailingCommas(lines[0]));
        gate.ApplyTransforms(header, lines, false,
                             {"CombineColumn1=Ignored,First Name", "CombineColumns1=Full,First Name,Last Name",
                              "MatchReplace1=$Smith,Smyth,Full"});
        QCOMPARE(items(lines, 3), (QStringList{"First Name|Last Name|Full", "Ann|Smith|Ann Smyth"}));
        QCOMPARE(prompter.count(), 0);
        QVERIFY(shell.opened.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("TransformedBookings.csv")));
    }

    void reviewCopy_data()
    {
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("written");
        QTest::newRow("a section with an unknown key still writes the copy") << QStringList{"Other=1"} << true << true;
        QTest::newRow("an empty section writes nothing") << QStringList{} << true << false;
        QTest::newRow("a copy that cannot be written is reported") << QStringList{"Other=1"} << false << false;
    }

    void reviewCopy()
    {
        QFETCH(QStringList, rules);
        QFETCH(bool, writable);
        QFETCH(bool, written);
        FakePrompter prompter;
        FakeShell shell;
        TdmGate gate(prompter, shell);
        QTemporaryDir dir;
        gate.ReviewFolder = writable ? dir.path() : dir.filePath("missing/folder");
        QStringList lines = normalised({"A,B", "1,2"});
        QStringList header = {"A", "B"};
        gate.ApplyTransforms(header, lines, true, rules);
        const QString copy = QDir(gate.ReviewFolder).filePath("TransformedBookings.csv");
        QCOMPARE(QFile::exists(copy), written);
        if (written) {
            QCOMPARE(ReadTextFileLines(copy), lines);
            QCOMPARE(shell.opened.size(), 1);
            QCOMPARE(shell.opened[0].first, QStringLiteral("TransformedBookings.csv"));
        }
        const bool warned = !writable && !rules.isEmpty();
        QCOMPARE(prompter.texts(FakePrompter::Warning),
                 warned ? QStringList{"Failed to save a new copy of " + copy
                                      + " because the previous one is still open in Excel"}
                        : QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestTransforms)
#include "tst_transforms.moc"
