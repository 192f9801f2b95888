// The [Transforms] rules: CombineColumns, CombineRows, MatchReplace, and the
// review copy of the transformed lines.
#include "FakePrompter.h"
#include "FakeShell.h"
#include "gate/dmTollward.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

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

// The rules and the import as first written, every row split and joined again at every
// step: the reference the import is checked against on generated files.
namespace reference {

QStringList padded(QStringList items, int headerCount)
{
    const qsizetype missing = headerCount - items.size();
    for (qsizetype k = 0; k < (items.isEmpty() ? missing + 1 : missing); ++k)
        items.append(QString());
    return items;
}

void appendCombinedColumn(QStringList &lines, int first, int second, int headerCount)
{
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QStringList items = SplitCommaText(StripTrailingCommas(lines[n]));
        QString line = JoinCommaText(items);
        if (items.size() < headerCount)
            line += QString(headerCount - items.size(), u',');
        const QStringList values = padded(items, headerCount);
        if (first >= values.size() || second >= values.size())
            throw TollwardError(QStringLiteral("short line"));
        lines[n] = line + ",\"" + values[first] + (second >= 0 ? u' ' + values[second] : QString()) + u'"';
    }
}

void matchReplace(QStringList &lines, int headerCount, int column, QString match, const QString &replacement,
                  bool wholeCell)
{
    const bool partial = match.startsWith(u'$');
    if (partial)
        match.remove(0, 1);
    for (qsizetype n = 1; n < lines.size(); ++n) {
        if (column < 0) {
            lines[n] = ReplaceAllNoCase(lines[n], match, replacement);
            continue;
        }
        QStringList row = padded(SplitCommaText(StripTrailingCommas(lines[n])), headerCount);
        QString &cell = row[column];
        if (!partial && SameTextNoCase(cell, match))
            cell = replacement;
        else if (partial && wholeCell && ContainsTextNoCase(match, cell))
            cell = replacement;
        else if (partial && !wholeCell && !match.isEmpty())
            cell = ReplaceAllNoCase(cell, match, replacement);
        lines[n] = JoinCommaText(row);
    }
}

// Each row whose key was not seen yet is a base; every later row with its key that
// passes the test is folded into it and deleted.
void combineRows(QStringList &lines, int key, int test, int source, int target, QString criterion)
{
    const bool containment = criterion.startsWith(u'$');
    if (containment)
        criterion.remove(0, 1);
    if (criterion.isEmpty())
        return;
    auto at = [](const QStringList &row, int column) {
        if (column >= row.size())
            throw TollwardError(QStringLiteral("short row"));
        return row[column];
    };
    QStringList bases;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringList row = SplitCommaText(lines[i]);
        const QString k = at(row, key);
        if (std::any_of(bases.begin(), bases.end(), [&](const QString &b) { return SameTextNoCase(b, k); }))
            continue;
        QString folded = at(row, target);
        bool changed = false;
        for (qsizetype j = i + 1; j < lines.size();) {
            const QStringList later = SplitCommaText(lines[j]);
            const QString t = SameTextNoCase(at(later, key), k) ? at(later, test) : QString();
            if (SameTextNoCase(at(later, key), k)
                && (containment ? ContainsTextNoCase(criterion, t) : SameTextNoCase(t, criterion))) {
                folded += u' ' + at(later, source);
                lines.removeAt(j);
                changed = true;
            } else {
                ++j;
            }
        }
        if (changed) {
            row[target] = folded;
            lines[i] = JoinCommaText(row);
        }
        bases << k;
    }
}

} // namespace reference

const QStringList people = {
    "First Name,Last Name,Email,Age Category,Booking Type,Notes", "Ann,Smith,ann@example.org,,Adult (REQUIRED),n/a",
    "Bob,Jones,bob@example.org,Child,VIP weekend,N/A here", "Cy,Ng,cy@example.org,Adult,Day,fine"};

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
            << "CombineColumns"
            << "Full Name,First Name,Last Name" << QStringList{"First Name,Last Name", "Ann,Smith", "Bob,Jones"}
            << QStringList{"First Name|Last Name|Full Name", "Ann|Smith|Ann Smith", "Bob|Jones|Bob Jones"}
            << "Full Name";
        QTest::newRow("two columns copy the e-mail into a new column")
            << "CombineColumns"
            << "Contact,Email" << QStringList{"Name,Email", "Ann,ann@example.org"}
            << QStringList{"Name|Email|Contact", "Ann|ann@example.org|ann@example.org"} << "Contact";
        QTest::newRow("a short line is padded before the new column is appended")
            << "CombineColumns"
            << "Copy,A" << QStringList{"A,B,C", "x"} << QStringList{"A|B|C|Copy", "x|||x"} << "Copy";
        QTest::newRow("column names are found ignoring case")
            << "CombineColumns"
            << "Both,first name,LAST NAME" << QStringList{"First Name,Last Name", "Ann,Smith"}
            << QStringList{"First Name|Last Name|Both", "Ann|Smith|Ann Smith"} << "Both";

        const QStringList meals = {"Booking ID,Item Type,Item,Meals", "B1,Ticket,Adult,", "B1,Meal pack,Lunch,",
                                   "B1,Meal pack,Dinner,", "B2,Ticket,Child,"};
        QTest::newRow("meal rows fold into the first row of their booking")
            << "CombineRows"
            << "Booking ID,Item Type,$Meal,Item,Meals" << meals
            << QStringList{"Booking ID|Item Type|Item|Meals", "B1|Ticket|Adult| Lunch Dinner", "B2|Ticket|Child|"}
            << "Meals";
        QTest::newRow("an exact criterion folds only equal test values, ignoring case")
            << "CombineRows"
            << "Booking ID,Item Type,meal PACK,Item,Meals" << meals
            << QStringList{"Booking ID|Item Type|Item|Meals", "B1|Ticket|Adult| Lunch Dinner", "B2|Ticket|Child|"}
            << "Meals";
        QTest::newRow("a row failing the test stays in place")
            << "CombineRows"
            << "Booking ID,Item Type,$Meal,Item,Meals"
            << QStringList{"Booking ID,Item Type,Item,Meals", "B1,Ticket,Adult,", "B1,Ticket,Second,", "B1,Meal,Lunch,"}
            << QStringList{"Booking ID|Item Type|Item|Meals", "B1|Ticket|Adult| Lunch", "B1|Ticket|Second|"} << "Meals";
        QTest::newRow("keys 112 and 12 are separate groups, both folded")
            << "CombineRows"
            << "Key,Kind,$x,Val,Out"
            << QStringList{"Key,Kind,Val,Out", "112,base,a,", "12,base,b,", "112,x,c,", "12,x,d,"}
            << QStringList{"Key|Kind|Val|Out", "112|base|a| c", "12|base|b| d"} << "Out";
        QTest::newRow("keys equal ignoring case share a base")
            << "CombineRows"
            << "Key,Kind,$x,Val,Out" << QStringList{"Key,Kind,Val,Out", "ab,base,a,", "AB,x,c,"}
            << QStringList{"Key|Kind|Val|Out", "ab|base|a| c"} << "Out";
        QTest::newRow("an empty criterion does nothing")
            << "CombineRows"
            << "Key,Kind,$,Val,Out" << QStringList{"Key,Kind,Val,Out", "1,a,b,", "1,a,c,"}
            << QStringList{"Key|Kind|Val|Out", "1|a|b|", "1|a|c|"} << "Out";

        QTest::newRow("an empty cell equal to the empty match is filled")
            << "MatchReplace"
            << ",Unknown,Age Category" << people
            << QStringList{items(normalised(people), 6)[0], "Ann|Smith|ann@example.org|Unknown|Adult (REQUIRED)|n/a",
                           "Bob|Jones|bob@example.org|Child|VIP weekend|N/A here",
                           "Cy|Ng|cy@example.org|Adult|Day|fine"}
            << "Notes";
        QTest::newRow("a partial match removes text from the cell")
            << "MatchReplace"
            << "$ (REQUIRED),,Booking Type" << people
            << QStringList{items(normalised(people), 6)[0], "Ann|Smith|ann@example.org||Adult|n/a",
                           "Bob|Jones|bob@example.org|Child|VIP weekend|N/A here",
                           "Cy|Ng|cy@example.org|Adult|Day|fine"}
            << "Notes";
        QTest::newRow("a partial match with a whole-cell column replaces the cell")
            << "MatchReplace"
            << "$vip,Guest,$Booking Type" << people
            << QStringList{items(normalised(people), 6)[0], "Ann|Smith|ann@example.org||Adult (REQUIRED)|n/a",
                           "Bob|Jones|bob@example.org|Child|Guest|N/A here", "Cy|Ng|cy@example.org|Adult|Day|fine"}
            << "Notes";
        QTest::newRow("an exact match empties cells equal to it in any case")
            << "MatchReplace"
            << "N/A,,Notes" << people
            << QStringList{items(normalised(people), 6)[0], "Ann|Smith|ann@example.org||Adult (REQUIRED)|",
                           "Bob|Jones|bob@example.org|Child|VIP weekend|N/A here",
                           "Cy|Ng|cy@example.org|Adult|Day|fine"}
            << "Notes";
        QTest::newRow("without a column the match is deleted from every data line")
            << "MatchReplace"
            << "$N/A," << people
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
            << "CombineColumns"
            << "Full Name"
            << (QStringLiteral("A CombineColumn rule in the [Transform] section of Tollward.INI is incorrect - it "
                               "needs to have three column names (new,old1,old2).\r\n")
                + tail);
        QTest::newRow("CombineColumns with a fourth parameter names no column")
            << "CombineColumns"
            << "X,First Name,Last Name,Email"
            << (QStringLiteral("Unable to find a column named \"Last Name,Email\" in the booking records CSV.\r\nThis "
                               "could be a problem with that file, e.g. is the correct CSV filename specified on the "
                               "Setup tab?\r\nBut is most likely an incorrect setting in Tollward.ini\r\n")
                + tail);
        QTest::newRow("CombineRows with four parameters quotes its value")
            << "CombineRows"
            << "First Name,Last Name,$x,Email"
            << QStringLiteral("This CombineRows rule in the [Transforms] section of Tollward.ini needs more "
                              "parameters:\"\r\n\r\nFirst Name,Last Name,$x,Email\r\n\r\nPlease review the Help "
                              "documentation and correct the problem before running Tollward again.\r\nIf you can't "
                              "resolve this yourself, please send Tollward.ini AND your bookings records CSV file "
                              "along with a screenshot of this error message to help@example.org");
        QTest::newRow("MatchReplace without a column needs the partial prefix")
            << "MatchReplace"
            << "N/A"
            << (QStringLiteral("This MatchReplace rule in the [Transforms] section of Tollward.ini\r\nmust start "
                               "with a partial match prefix ($) for the match data - please fix:\r\n\r\nN/A\r\n\r\n")
                + tail);
        QTest::newRow("MatchReplace naming a missing column")
            << "MatchReplace"
            << "a,b,Nowhere"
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

    // Generated files and rule sections: the import gives the lines, header and bookings
    // that the rules as first written give, or fails where they fail.
    void theImportReadsFilesAsTheSplitAndJoinRulesDid()
    {
        QRandomGenerator random(20250306);
        auto pick = [&](const QStringList &from) { return from[random.bounded(int(from.size()))]; };
        const QStringList values = {"",    "a",    "x",  "A b", "x,y", "q\"",  " sp ", "N/A",
                                    "n/a", "a\tb", "B1", "b1",  "\"",  "x\"x", "Ann"};
        FakePrompter prompter;
        FakeShell shell;
        for (int round = 0; round < 2000; ++round) {
            QStringList names;
            for (int c = random.bounded(2, 6); c > 0; --c)
                names << QStringLiteral("C%1").arg(names.size());
            QStringList raw{names.join(u',')};
            for (int r = random.bounded(10); r > 0; --r) {
                QStringList cells;
                for (int c = random.bounded(int(names.size()) + 2); c > 0; --c) {
                    const QString v = pick(values);
                    const bool bare = !v.contains(u',') && !v.startsWith(u'"') && !v.startsWith(u' ')
                                      && (!v.contains(u'"') || random.bounded(4) == 0);
                    cells << (bare ? v : u'"' + QString(v).replace("\"", "\"\"") + u'"');
                }
                raw << cells.join(u',') + QString(random.bounded(3), u',');
            }

            // The rules, and the same steps done by the reference.
            BookingRules rules;
            std::vector<std::function<void(QStringList &, QStringList &)>> steps;
            for (int r = random.bounded(5); r > 0; --r) {
                const int a = random.bounded(int(names.size())), b = random.bounded(int(names.size()));
                switch (random.bounded(4)) {
                case 0: {
                    const QString name = QStringLiteral("N%1").arg(r);
                    const int second = random.bounded(2) ? b : -1;
                    rules.Transforms << QStringLiteral("CombineColumns%1=%2,%3").arg(r).arg(name, names[a])
                                            + (second >= 0 ? u',' + names[b] : QString());
                    steps.push_back([=](QStringList &header, QStringList &lines) {
                        reference::appendCombinedColumn(lines, a, second, int(header.size()));
                        header << name;
                        lines[0] = JoinCommaText(header);
                    });
                    names << name;
                    break;
                }
                case 1: {
                    const QString match = pick({"", "x", "$x", "$a b", "n/a", "$\"", "$"});
                    const QString replacement = pick({"", "Y", "z z", "q\"q"});
                    const bool wholeCell = random.bounded(2);
                    rules.Transforms << QStringLiteral("MatchReplace%1=%2,%3,%4%5")
                                            .arg(r)
                                            .arg(match, replacement, wholeCell ? "$" : "", names[a]);
                    steps.push_back([=](QStringList &header, QStringList &lines) {
                        reference::matchReplace(lines, int(header.size()), a, match, replacement, wholeCell);
                    });
                    break;
                }
                case 2: {
                    const QString match = pick({"$x", "$a", "$\"", "$"}), replacement = pick({"", "Q"});
                    rules.Transforms << QStringLiteral("MatchReplace%1=%2,%3").arg(r).arg(match, replacement);
                    steps.push_back([=](QStringList &header, QStringList &lines) {
                        reference::matchReplace(lines, int(header.size()), -1, match, replacement, false);
                    });
                    break;
                }
                default: {
                    const int source = random.bounded(int(names.size()));
                    const QString criterion = pick({"$x", "a", "$", "$A"});
                    rules.Transforms << QStringLiteral("CombineRows%1=%2,%3,%4,%5,%6")
                                            .arg(r)
                                            .arg(names[a], names[b], criterion, names[source], names[a]);
                    steps.push_back([=](QStringList &, QStringList &lines) {
                        reference::combineRows(lines, a, b, source, a, criterion);
                    });
                }
                }
            }
            // The name is a combined column; the selection tests one column.
            const int first = random.bounded(int(names.size())), second = random.bounded(int(names.size()));
            const int id = random.bounded(int(names.size())), tested = random.bounded(int(names.size()));
            rules.BookingGridFields = {"Mundane Name=" + names[first] + "[+]" + names[second],
                                       "MRV Name=" + names[id],
                                       "Member Number=" + names[id],
                                       "Booking Type=" + names[id],
                                       "Age Category=" + names[id],
                                       "Email=" + names[id],
                                       "Booking ID=" + names[id]};
            if (random.bounded(2))
                rules.RowSelections = {"Keep=" + names[tested] + u',' + pick({"$a", "!$x", "b1", "!"})};

            QStringList expected = raw;
            NormaliseCsvLines(expected);
            QStringList header = SplitCommaText(StripTrailingCommas(expected[0]));
            bool referenceFailed = false;
            try {
                for (const auto &step : steps)
                    step(header, expected);
                reference::appendCombinedColumn(expected, first, second, int(header.size()));
                header << names[first] + names[second];
            } catch (const TollwardError &) {
                referenceFailed = true;
            }
            QStringList kept = expected.mid(0, 1);
            QStringList bookings; // "line|name|ID"
            for (qsizetype n = 1; n < expected.size() && !referenceFailed; ++n) {
                const QStringList row = SplitCommaText(expected[n]);
                QString value = tested < row.size() ? row[tested] : QString();
                const QStringList &selections = rules.RowSelections;
                if (!selections.isEmpty() && !TdmGate::MatchesCriterion(value, selections[0]))
                    continue;
                kept << expected[n];
                const QString name = row.value(header.size() - 1);
                if (!TrimSpaces(name).isEmpty())
                    bookings
                        << QStringLiteral("%1|%2|%3").arg(kept.size() - 1).arg(name.left(80), row.value(id).left(35));
            }

            TdmGate gate(prompter, shell);
            QStringList lines = raw;
            bool failed = false;
            try {
                gate.ImportBookings(lines, rules, false, true);
            } catch (const TollwardError &) {
                failed = true;
            }
            const QString context = rules.Transforms.join(u';') + u'\n' + raw.join(u'\n');
            QVERIFY2(failed == referenceFailed, qPrintable(context));
            if (failed)
                continue;
            QVERIFY2(lines == kept, qPrintable(context));
            QCOMPARE(gate.BookingHeader(), header);
            QStringList imported;
            for (gate.cdsBookings.First(); !gate.cdsBookings.Eof(); gate.cdsBookings.Next())
                imported << QStringLiteral("%1|%2|%3")
                                .arg(gate.cdsBookings.FieldByName("RecordCounter").AsInteger())
                                .arg(gate.cdsBookings.FieldByName("Mundane Name").AsString(),
                                     gate.cdsBookings.FieldByName("Booking ID").AsString());
            std::sort(imported.begin(), imported.end(), [](const QString &x, const QString &y) {
                return x.section(u'|', 0, 0).toInt() < y.section(u'|', 0, 0).toInt();
            });
            QVERIFY2(imported == bookings, qPrintable(context));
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
