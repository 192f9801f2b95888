// TdmGate: the [Transforms] rules that reshape the booking lines before the import
// reads them: CombineColumns, CombineRows, MatchReplace.
#include "dmTollward.h"

#include "BookingLines.h"
#include "GateMessages.h"
#include "platform/TollwardError.h"
#include "util/CommaText.h"
#include "util/mrvaUtils.h"

#include <QHash>
#include <QScopeGuard>

namespace {

QString foldAscii(const QString &text)
{
    QString folded = text;
    for (QChar &c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return folded;
}

QString itemAt(std::span<const BookingItem> row, int column, qsizetype line, const QString &columnName)
{
    if (column >= qsizetype(row.size()))
        throw TollwardError(
            QStringLiteral("CombineRows: booking line %1 does not reach the column \"%2\".").arg(line).arg(columnName));
    return BookingValue(row[size_t(column)]);
}

// Runs a rule on lines and writes what it changed, also when it fails part way.
template <typename Rule>
void onLines(QStringList &lines, Rule rule)
{
    BookingLines booking(lines);
    auto finishOnFailure = qScopeGuard([&booking] {
        try {
            booking.finish();
        } catch (...) {
            // The rule's own failure is the one reported; a second one must not end the program.
        }
    });
    rule(booking);
    finishOnFailure.dismiss();
    booking.finish();
}

} // namespace

void TdmGate::ApplyTransforms(QStringList &header, QStringList &lines, bool saveCopies, const QStringList &transforms)
{
    onLines(lines, [&](BookingLines &booking) { ApplyTransforms(header, booking, saveCopies, transforms); });
}

void TdmGate::CombineColumnsRule(QStringList &header, QStringList &lines, const QString &value)
{
    onLines(lines, [&](BookingLines &booking) { CombineColumnsRule(header, booking, value); });
}

void TdmGate::CombineRowsRule(QStringList &header, QStringList &lines, const QString &value)
{
    onLines(lines, [&](BookingLines &booking) { CombineRowsRule(header, booking, value); });
}

void TdmGate::MatchReplaceRule(QStringList &header, QStringList &lines, const QString &value)
{
    onLines(lines, [&](BookingLines &booking) { MatchReplaceRule(header, booking, value); });
}

void TdmGate::ApplyTransforms(QStringList &header, BookingLines &lines, bool saveCopies, const QStringList &transforms)
{
    for (const QString &entry : transforms) {
        QString key, value;
        SplitEntry(entry, key, value);
        if (StartsWithNoCase(key, u"CombineColumns"))
            CombineColumnsRule(header, lines, value);
        else if (StartsWithNoCase(key, u"CombineRows"))
            CombineRowsRule(header, lines, value);
        else if (StartsWithNoCase(key, u"MatchReplace"))
            MatchReplaceRule(header, lines, value);
    }
    if (saveCopies && !transforms.isEmpty())
        writeReviewCopy(QStringLiteral("TransformedBookings.csv"), lines.finish());
}

void TdmGate::CombineColumnsRule(QStringList &header, BookingLines &lines, const QString &value)
{
    QString newName, old1, old2;
    const bool three = SplitThree(value, QStringLiteral(","), newName, old1, old2);
    if (!value.contains(u','))
        throw TollwardError(QStringLiteral("A CombineColumn rule in the [Transform] section of Tollward.INI is "
                                           "incorrect - it needs to have three column names (new,old1,old2).\r\n")
                            + GateMessages::resolveYourselfSuffix());
    const int first = ColumnIndex(old1, header);
    const int second = three ? ColumnIndex(old2, header) : -1;
    AppendCombinedColumn(lines, first, second, int(header.size()));
    header.append(newName);
    BookingLineWriter writer(lines);
    for (const QString &name : std::as_const(header))
        writer.add(name);
    lines.write(0, writer); // a new line 0 when there was none
}

void TdmGate::CombineRowsRule(QStringList &header, BookingLines &lines, const QString &value)
{
    QString keyName, testName, criterion, rest;
    if (!SplitFour(value, QStringLiteral(","), keyName, testName, criterion, rest) || !rest.contains(u','))
        throw TollwardError(QStringLiteral("This CombineRows rule in the [Transforms] section of Tollward.ini needs "
                                           "more parameters:\"\r\n\r\n")
                            + value
                            + QStringLiteral("\r\n\r\nPlease review the Help documentation and correct the problem "
                                             "before running Tollward again.\r\nIf you can't resolve this yourself, "
                                             "please send Tollward.ini AND your bookings records CSV file along with "
                                             "a screenshot of this error message to ")
                            + SupportEmail());
    QString sourceName, targetName;
    SplitAtText(rest, QStringLiteral(","), sourceName, targetName);
    const int keyColumn = ColumnIndex(keyName, header);
    const int testColumn = ColumnIndex(testName, header);
    const int sourceColumn = ColumnIndex(sourceName, header);
    const int targetColumn = ColumnIndex(targetName, header);

    bool containment = false;
    if (criterion.startsWith(u'$')) {
        containment = true;
        criterion.remove(0, 1);
    }
    if (criterion.isEmpty())
        return;

    // Rows sharing a key (ASCII letters folded) form a group: the first is the base, and
    // every later one that passes the test is folded into it. Grouping once gives the same
    // result as testing every later line against each base in turn.
    const qsizetype count = lines.size();
    QHash<QString, qsizetype> baseOf; // folded key -> line of its base
    std::vector<bool> removed(size_t(std::max<qsizetype>(count, 1)), false);
    std::vector<QString> targets(size_t(std::max<qsizetype>(count, 1)));
    std::vector<bool> changed(size_t(std::max<qsizetype>(count, 1)), false);
    for (qsizetype i = 1; i < count; ++i) {
        const std::span<const BookingItem> row = lines.items(i);
        const QString key = foldAscii(itemAt(row, keyColumn, i, keyName));
        auto it = baseOf.constFind(key);
        if (it == baseOf.constEnd()) {
            baseOf.insert(key, i);
            targets[size_t(i)] = itemAt(row, targetColumn, i, targetName);
            continue;
        }
        const QString test = itemAt(row, testColumn, i, testName);
        const bool passes = containment ? ContainsTextNoCase(criterion, test) : SameTextNoCase(test, criterion);
        if (!passes)
            continue;
        const qsizetype base = *it;
        targets[size_t(base)] += u' ' + itemAt(row, sourceColumn, i, sourceName);
        changed[size_t(base)] = true;
        removed[size_t(i)] = true;
    }

    BookingLineWriter writer(lines);
    std::vector<bool> keep(size_t(count), true);
    for (qsizetype i = 1; i < count; ++i) {
        keep[size_t(i)] = !removed[size_t(i)];
        if (!changed[size_t(i)])
            continue;
        // The base line written again with its target item changed.
        const std::span<const BookingItem> row = lines.items(i);
        writer.add(row.first(size_t(targetColumn)));
        writer.add(targets[size_t(i)]);
        writer.add(row.subspan(size_t(targetColumn) + 1));
        lines.write(i, writer);
    }
    lines.retain(keep);
}

void TdmGate::MatchReplaceRule(QStringList &header, BookingLines &lines, const QString &value)
{
    QString match, replacement, column;
    SplitThree(value, QStringLiteral(","), match, replacement, column);
    if (column.isEmpty()) {
        if (!match.startsWith(u'$'))
            throw TollwardError(QStringLiteral("This MatchReplace rule in the [Transforms] section of Tollward.ini\r\n"
                                               "must start with a partial match prefix ($) for the match data - "
                                               "please fix:\r\n\r\n")
                                + value + QStringLiteral("\r\n\r\n") + GateMessages::resolveYourselfSuffix());
        match.remove(0, 1);
        if (match.isEmpty())
            return;
        // A line without the text keeps the items already read from it.
        for (qsizetype n = 1; n < lines.size(); ++n)
            if (ContainsTextNoCase(match, lines.text(n)))
                lines.setText(n, ReplaceAllNoCase(lines.text(n), match, replacement));
        return;
    }

    bool wholeCell = false, partial = false;
    if (column.startsWith(u'$')) {
        wholeCell = true;
        column.remove(0, 1);
    }
    const int target = ColumnIndex(column, header);
    if (match.startsWith(u'$')) {
        partial = true;
        match.remove(0, 1);
    }
    const int headerCount = int(header.size());
    QString scratch;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        // The row is read padded to the header's length, which reaches the target column,
        // and written again, changed or not.
        std::vector<BookingItem> &row = lines.changeRow(n);
        const qsizetype count = qsizetype(row.size());
        const qsizetype padded = PaddedRowSize(count, headerCount);
        const QStringView cell = target < count ? BookingValue(row[size_t(target)], scratch) : QStringView();
        bool replaced = false;
        QString changed;
        if (!partial) {
            replaced = SameTextNoCase(cell, match);
            changed = replacement;
        } else if (wholeCell) {
            replaced = ContainsTextNoCase(match, cell);
            changed = replacement;
        } else if (!match.isEmpty() && ContainsTextNoCase(match, cell)) {
            replaced = true;
            changed = ReplaceAllNoCase(cell.toString(), match, replacement);
        }
        if (target < count) {
            if (replaced)
                row[size_t(target)] = lines.joinedItem(changed);
        } else {
            BookingItem empty;
            empty.joined = true;
            row.resize(size_t(target), empty);
            row.push_back(lines.joinedItem(replaced ? QStringView(changed) : QStringView()));
        }
        if (qsizetype(row.size()) < padded) {
            BookingItem empty;
            empty.joined = true;
            row.resize(size_t(padded), empty);
        }
        BookingLines::endItems(row);
        lines.endChange(n);
    }
}
