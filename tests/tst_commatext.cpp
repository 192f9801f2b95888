// Reading CSV fields by position, and comma text read in place and written item by
// item, checked against the plain readers that cut and build strings one character at a
// time (kept here as the reference) on generated text.
#include "util/CommaText.h"
#include "util/mrvaUtils.h"

#include <QRandomGenerator>
#include <QTest>

namespace reference {

QString readCsvField(QString &line, bool &quoteState)
{
    QString field;
    const qsizetype n = line.size();
    if (n == 0)
        return field;
    const QChar c = line[0];
    if (quoteState) {
        if (c == u'"') {
            line.remove(0, 2);
            quoteState = false;
            return field;
        }
        field += c;
    } else if (c == u',') {
        line.remove(0, 1);
        return field;
    } else if (c == u'"') {
        quoteState = true;
    } else {
        field += c;
    }
    bool previousIsQuote = false;
    qsizetype stop = n;
    for (qsizetype i = 1; i < n; ++i) {
        const QChar ch = line[i];
        if (ch == u'"' && previousIsQuote) {
            previousIsQuote = false;
            continue;
        }
        if (quoteState && ch == u'"' && (i == n - 1 || line[i + 1] != u'"')) {
            quoteState = false;
            stop = i + 1;
            break;
        }
        if (!quoteState && ch == u',') {
            stop = i;
            break;
        }
        field += ch;
        previousIsQuote = ch == u'"';
    }
    if (stop < n - 1 && line[stop] == u',')
        ++stop;
    line.remove(0, stop);
    return TrimSpaces(field);
}

QStringList normaliseCsvLines(QStringList lines)
{
    QStringList result;
    bool quoteState = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString rest = lines[i], output;
        while (!rest.isEmpty()) {
            QString field = readCsvField(rest, quoteState);
            while (quoteState && i + 1 < lines.size()) {
                rest = lines[++i];
                field += u' ' + readCsvField(rest, quoteState);
            }
            output += u'"' + QString(field).replace(u'"', QLatin1String("\"\"")) + QLatin1String("\",");
        }
        result.append(output);
    }
    return result;
}

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

QStringList splitCommaText(const QString &text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                item += text[i++];
            }
            if (!closed)
                item.chop(1);
        } else {
            while (i < n && !isBlank(text[i]) && text[i] != u',')
                item += text[i++];
        }
        items.append(item);
        while (i < n && isBlank(text[i]))
            ++i;
        if (i < n && text[i] == u',') {
            if (i == n - 1)
                items.append(QString());
            ++i;
            while (i < n && isBlank(text[i]))
                ++i;
        }
    }
    return items;
}

QString joinCommaText(const QStringList &items)
{
    if (items.size() == 1 && items.front().isEmpty())
        return QStringLiteral("\"\"");
    QStringList written;
    for (const QString &item : items) {
        const bool quote = std::any_of(item.begin(), item.end(),
                                       [](QChar ch) { return isBlank(ch) || ch == u'"' || ch == u','; });
        written << (quote ? u'"' + QString(item).replace(u'"', QLatin1String("\"\"")) + u'"' : item);
    }
    return written.join(u',');
}

} // namespace reference

namespace {

// Short texts made of the characters the readers treat specially, and a few others.
QString generatedText(QRandomGenerator &random, int maxLength)
{
    static const char16_t alphabet[] = u"ab ,\",\"\t\x01x\u00e9";
    const int length = random.bounded(maxLength + 1);
    QString text;
    for (int k = 0; k < length; ++k)
        text += QChar(alphabet[random.bounded(int(std::size(alphabet)) - 1)]);
    return text;
}

QStringList generatedList(QRandomGenerator &random, int maxItems)
{
    QStringList items;
    for (int k = random.bounded(maxItems + 1); k > 0; --k)
        items << (random.bounded(3) == 0 ? QString() : generatedText(random, 6));
    return items;
}

bool sameItems(const std::vector<CommaTextItem> &a, const std::vector<CommaTextItem> &b)
{
    auto same = [](const CommaTextItem &x, const CommaTextItem &y) {
        return x.begin == y.begin && x.end == y.end && x.doubled == y.doubled && x.quoted == y.quoted
               && x.unclosed == y.unclosed;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

} // namespace

class TestCommaText : public QObject {
    Q_OBJECT

private slots:
    void readCsvFieldAt_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("quotedOnEntry");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("rest"); // where the rest of the line begins
        QTest::addColumn<bool>("quotedAtEnd");

        QTest::newRow("a field that ends the line") << "x,abc" << 2 << false << "abc" << 5 << false;
        QTest::newRow("a final comma stays for one more empty field") << "a," << 0 << false << "a" << 1 << false;
        QTest::newRow("that final comma is the empty field") << "a," << 1 << false << "" << 2 << false;
        QTest::newRow("a closing quote and its comma are passed") << "\"ab\",c" << 0 << false << "ab" << 5 << false;
        QTest::newRow("a closing quote that ends the line") << "x,\"ab\"" << 2 << false << "ab" << 6 << false;
        QTest::newRow("a doubled quote right before the closing one")
            << "\"a\"\"\",b" << 0 << false << "a\"" << 6 << false;
        QTest::newRow("an empty quoted field") << "\"\",x" << 0 << false << "" << 3 << false;
        QTest::newRow("an empty field between commas") << "a,,b" << 2 << false << "" << 3 << false;
        QTest::newRow("an open quote runs to the line end and stays open")
            << "x,\"ab" << 2 << false << "ab" << 5 << true;
        QTest::newRow("a doubled quote at the end of an open field") << "\"ab\"\"" << 0 << false << "ab\"" << 5 << true;
        QTest::newRow("a continued field closed at once") << "\",y" << 0 << true << "" << 2 << false;
        QTest::newRow("a continued field closed later") << "cd\",y" << 0 << true << "cd" << 4 << false;
        QTest::newRow("a continued field open to the end") << "cd,e" << 0 << true << "cd,e" << 4 << true;
        QTest::newRow("outside quotes a quote drops the quote behind it")
            << "5\"\" x,y" << 0 << false << "5\" x" << 6 << false;
        QTest::newRow("spaces are trimmed after a dropped quote")
            << "  a\"\"b  ,c" << 0 << false << "a\"b" << 9 << false;
        QTest::newRow("nothing is read at the end of the line") << "ab" << 2 << true << "" << 2 << true;
    }

    void readCsvFieldAt()
    {
        QFETCH(QString, line);
        QFETCH(int, from);
        QFETCH(bool, quotedOnEntry);
        QFETCH(QString, field);
        QFETCH(int, rest);
        QFETCH(bool, quotedAtEnd);

        qsizetype position = from;
        bool quoteState = quotedOnEntry;
        QString read = QStringLiteral("left from an earlier field");
        ReadCsvFieldAt(line, position, quoteState, read);
        QCOMPARE(read, field);
        QCOMPARE(position, qsizetype(rest));
        QCOMPARE(quoteState, quotedAtEnd);

        // ReadCsvField cuts what was read off the front of the line.
        QString cut = line.mid(from);
        bool state = quotedOnEntry;
        QCOMPARE(ReadCsvField(cut, state), field);
        QCOMPARE(cut, line.mid(rest));
        QCOMPARE(state, quotedAtEnd);
    }

    void csvReadersAgreeWithThePlainReaders()
    {
        QRandomGenerator random(20250305);
        for (int round = 0; round < 20000; ++round) {
            QStringList lines;
            for (int k = random.bounded(1, 5); k > 0; --k)
                lines << generatedText(random, 16);

            // The quote state is carried from line to line by each reader.
            bool expectedState = false, positionState = false, cutState = false;
            QString field; // reused, as the readers of whole files do
            for (const QString &line : std::as_const(lines)) {
                QString expectedRest = line, cut = line;
                qsizetype position = 0;
                while (!expectedRest.isEmpty()) {
                    const QString expected = reference::readCsvField(expectedRest, expectedState);
                    ReadCsvFieldAt(line, position, positionState, field);
                    QCOMPARE(field, expected);
                    QCOMPARE(line.mid(position), expectedRest);
                    QCOMPARE(positionState, expectedState);
                    QCOMPARE(ReadCsvField(cut, cutState), expected);
                    QCOMPARE(cut, expectedRest);
                    QCOMPARE(cutState, expectedState);
                }
                QCOMPARE(position, line.size());
            }

            QStringList normalised = lines;
            NormaliseCsvLines(normalised);
            QCOMPARE(normalised, reference::normaliseCsvLines(lines));
        }
    }

    void commaTextAgreesWithThePlainReaders()
    {
        QRandomGenerator random(4242);
        for (int round = 0; round < 20000; ++round) {
            const QString text = generatedText(random, 20);
            QCOMPARE(SplitCommaText(text), reference::splitCommaText(text));
            const QStringList items = generatedList(random, 5);
            QCOMPARE(JoinCommaText(items), reference::joinCommaText(items));
        }
    }

    // A line the writer wrote reads back as the items it says it wrote, and copying
    // the items of any line into a longer line writes what joining their values writes.
    void theWriterKnowsWhereItsItemsAre()
    {
        QRandomGenerator random(77);
        std::vector<CommaTextItem> read, readAgain;
        CommaTextWriter writer, copy;
        for (int round = 0; round < 20000; ++round) {
            const QStringList values = generatedList(random, 5);
            const int empties = random.bounded(3);
            const int commas = random.bounded(3) - 1;
            const bool tail = random.bounded(2) == 0;
            const QString tailValue = generatedText(random, 4);

            QString expected = reference::joinCommaText(values + QStringList(empties, QString()));
            for (const QString &value : values)
                writer.add(value);
            writer.addEmpty(empties);
            if (commas > 0) {
                writer.addCommas(commas);
                expected += QString(commas, u',');
            }
            if (tail) {
                writer.addQuoted(tailValue);
                expected += QStringLiteral(",\"") + tailValue + u'"';
            }
            const bool known = writer.itemsKnown();
            const std::vector<CommaTextItem> items = writer.items();
            const QString line = writer.take();
            QCOMPARE(line, expected);
            ReadCommaText(line, read);
            QCOMPARE(known, !(tail && tailValue.contains(u'"')));
            if (known)
                QVERIFY2(sameItems(items, read), qPrintable(line));

            const std::vector<CommaTextItem> &readBack = read;
            for (const std::vector<CommaTextItem> *from : {&readBack, known ? &items : &readBack}) {
                QStringList joined;
                for (const CommaTextItem &item : *from) {
                    copy.add(line, item);
                    joined << CommaTextValue(line, item);
                }
                copy.addEmpty(1);
                const QString expectedCopy = reference::joinCommaText(joined << QString());
                QCOMPARE(copy.take(), expectedCopy);
                // Whole runs copied at once, around a value put between them.
                const size_t half = from->size() / 2;
                copy.add(line, std::span(*from).first(half));
                copy.add(QStringLiteral("v w"));
                copy.add(line, std::span(*from).subspan(half));
                const std::vector<CommaTextItem> copied = copy.items();
                const QString between = copy.take();
                joined.insert(qsizetype(half), QStringLiteral("v w"));
                joined.removeLast();
                QCOMPARE(between, reference::joinCommaText(joined));
                ReadCommaText(between, readAgain);
                QVERIFY2(sameItems(copied, readAgain), qPrintable(between));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCommaText)
#include "tst_commatext.moc"
