// The booking import's output, byte for byte, on the demo event and the fixtures: the
// review copies, the booking line list, the scrambled copy Go Live writes from it, the
// bookings table and the messages. The expected files live in tests/data/golden/<case>/;
// a case without a PrunedBookings.csv there must not write one.
//
// To look at what the import gives now, set TOLLWARD_GOLDEN_OUT to a folder: every case
// writes its actual files into a folder of its own there (the comparison still runs).
#include "FakePrompter.h"
#include "FakeShell.h"
#include "FixedClock.h"
#include "TestFiles.h"
#include "gate/BookingFile.h"
#include "gate/GoLive.h"
#include "gate/dmTollward.h"
#include "util/IniFile.h"
#include "util/mrvnzUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <map>

namespace {

// One line per entry, with backslash, CR and LF written as escapes, so a line holding a
// line break cannot pass for two lines.
QByteArray escapedLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        QString escaped = line;
        escaped.replace(u'\\', QStringLiteral("\\\\"))
            .replace(u'\r', QStringLiteral("\\r"))
            .replace(u'\n', QStringLiteral("\\n"));
        out += escaped.toUtf8() + '\n';
    }
    return out;
}

// Every field of every record, in line order (RecordCounter), one record per line.
QByteArray tableText(TClientDataSet &table)
{
    QStringList names;
    for (const TField *field : table.Fields())
        names << field->FieldName();
    std::vector<std::pair<int, QString>> records;
    for (table.First(); !table.Eof(); table.Next()) {
        QStringList values;
        for (const QString &name : std::as_const(names))
            values << table.FieldByName(name).AsString();
        records.emplace_back(table.FieldByName(QStringLiteral("RecordCounter")).AsInteger(), values.join(u'|'));
    }
    std::stable_sort(records.begin(), records.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList lines{names.join(u'|')};
    for (const auto &record : records)
        lines << record.second;
    return escapedLines(lines);
}

// Where two texts first differ: the line number and both lines, or the byte offset.
QString firstDifference(const QByteArray &expected, const QByteArray &actual, bool text)
{
    if (text) {
        const QList<QByteArray> a = expected.split('\n'), b = actual.split('\n');
        for (qsizetype n = 0; n < std::max(a.size(), b.size()); ++n) {
            const QByteArray x = a.value(n, "<no line>"), y = b.value(n, "<no line>");
            if (x != y)
                return QStringLiteral("line %1\n  expected: %2\n  actual:   %3")
                    .arg(n + 1)
                    .arg(QString::fromUtf8(x), QString::fromUtf8(y));
        }
    }
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    return QStringLiteral("byte %1 (expected %2 bytes, actual %3)").arg(at).arg(expected.size()).arg(actual.size());
}

} // namespace

class TestBookingGolden : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetSupportEmail(QStringLiteral("help@example.org")); }

    void importOutput_data()
    {
        QTest::addColumn<QString>("caseName");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("bookings");
        const QString data = QStringLiteral(TOLLWARD_TEST_DATA);
        const QString source = QStringLiteral(TOLLWARD_SOURCE_DIR);
        QTest::newRow("the demo event's bookings come out as they always did")
            << "demo" << source + "/demo/Demo.INI" << source + "/demo/bookings.csv";
        QTest::newRow("the gate fixture's bookings come out as they always did")
            << "gate" << data + "/gate/Tollward.ini" << data + "/gate/bookings.csv";
        QTest::newRow("quotes, short lines, folded rows and an open quote come out as they always did")
            << "quirks" << data + "/golden/quirks/Tollward.ini" << data + "/golden/quirks/bookings.csv";
    }

    void importOutput()
    {
        QFETCH(QString, caseName);
        QFETCH(QString, settings);
        QFETCH(QString, bookings);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString csv = dir.filePath(QStringLiteral("bookings.csv"));
        QVERIFY(QFile::copy(bookings, csv));

        FakePrompter prompter;
        FakeShell shell;
        FixedClock clock(QDateTime(QDate(2099, 1, 1), QTime(9, 0)));
        TdmGate gate(prompter, shell);
        gate.ReviewFolder = dir.path();
        const BookingRules rules = ReadBookingRules(IniFile::load(settings));
        QStringList lines;
        QVERIFY(LoadBookingFile(gate, csv, rules, true, lines, prompter, clock));

        std::map<QString, QByteArray> actual; // file name -> bytes
        for (const char *review : {"TransformedBookings.csv", "PrunedBookings.csv"}) {
            const QString name = dir.filePath(QString::fromLatin1(review));
            if (QFile::exists(name))
                actual[QString::fromLatin1(review)] = ReadFileBytes(name);
        }
        actual[QStringLiteral("lines.txt")] = escapedLines(lines);
        actual[QStringLiteral("table.txt")] = tableText(gate.cdsBookings);
        QStringList messages;
        for (const FakePrompter::Message &m : std::as_const(prompter.messages))
            messages << QStringLiteral("message %1: %2").arg(int(m.kind)).arg(m.text);
        for (const auto &opened : std::as_const(shell.opened))
            messages << QStringLiteral("opened: ") + QFileInfo(opened.first).fileName();
        actual[QStringLiteral("messages.txt")] = escapedLines(messages);

        const GoLiveResult removed = RemoveBookingsCsv(lines, csv, dir.path(), {});
        QVERIFY2(removed.Done, qPrintable(removed.Reason));
        actual[QStringLiteral("bookings.DAT")] = ReadFileBytes(dir.filePath(QStringLiteral("bookings.DAT")));

        const QString out = qEnvironmentVariable("TOLLWARD_GOLDEN_OUT");
        if (!out.isEmpty()) {
            QDir(out).mkpath(caseName);
            for (const auto &[name, bytes] : actual) {
                QFile file(out + u'/' + caseName + u'/' + name);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(bytes);
            }
        }

        // Read back from the scrambled copy (as after Go Live), the bookings are the same.
        TdmGate again(prompter, shell);
        QStringList reread;
        QVERIFY(LoadBookingFile(again, csv, rules, false, reread, prompter, clock));
        QCOMPARE(tableText(again.cdsBookings), actual[QStringLiteral("table.txt")]);

        const QString golden = QStringLiteral(TOLLWARD_TEST_DATA "/golden/") + caseName + u'/';
        QStringList expectedNames;
        for (const char *name : {"TransformedBookings.csv", "PrunedBookings.csv", "lines.txt", "table.txt",
                                 "messages.txt", "bookings.DAT"})
            if (QFile::exists(golden + QString::fromLatin1(name)))
                expectedNames << QString::fromLatin1(name);
        QStringList actualNames;
        for (const auto &entry : actual)
            actualNames << entry.first;
        std::sort(expectedNames.begin(), expectedNames.end());
        QCOMPARE(actualNames, expectedNames);
        for (const QString &name : std::as_const(expectedNames)) {
            const QByteArray expected = ReadFileBytes(golden + name);
            const QByteArray &bytes = actual[name];
            QVERIFY2(bytes == expected,
                     qPrintable(name + QStringLiteral(" differs at ")
                                + firstDifference(expected, bytes, !name.endsWith(QLatin1String(".DAT")))));
        }
    }
};

QTEST_GUILESS_MAIN(TestBookingGolden)
#include "tst_bookinggolden.moc"
