// TdmGate: the booking import. Normalises, transforms and prunes the booking lines,
// resolves the columns that the rule sections name, and rebuilds the bookings table.
#include "dmTollward.h"

#include "BookingLines.h"
#include "GateMessages.h"
#include "platform/Prompter.h"
#include "platform/TollwardError.h"
#include "util/CommaText.h"
#include "util/mrvaUtils.h"

#include <QScopeGuard>
#include <algorithm>

namespace {

const char *const bookingFieldNames[] = {"Mundane Name", "MRV Name", "Member Number", "Booking Type",
                                         "Age Category", "Email",    "Booking ID"};

QString columnNotFoundMessage(const QString &name)
{
    return QStringLiteral("Unable to find a column named \"") + name
           + QStringLiteral("\" in the booking records CSV.\r\nThis could be a problem with that file, e.g. is the "
                            "correct CSV filename specified on the Setup tab?\r\nBut is most likely an incorrect "
                            "setting in Tollward.ini\r\n")
           + GateMessages::resolveYourselfSuffix();
}

// Index of the first header that equals name, every letter folded.
int findColumn(const QString &name, const QStringList &header)
{
    for (qsizetype i = 0; i < header.size(); ++i)
        if (QString::compare(header[i], name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// printf-style "%s" (with optional flags, width and precision) receives the value;
// "%%" is a percent sign; any other conversion is kept as written, since the pattern
// comes from a hand-edited file and must never reach the C formatter.
QString applyFormat(const QString &format, const QString &value)
{
    QString out;
    bool used = false;
    qsizetype i = 0;
    const qsizetype n = format.size();
    while (i < n) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        qsizetype j = i + 1;
        bool left = false;
        while (j < n
               && (format[j] == u'-' || format[j] == u'+' || format[j] == u' ' || format[j] == u'#'
                   || format[j] == u'0')) {
            left = left || format[j] == u'-';
            ++j;
        }
        int width = 0;
        while (j < n && format[j].isDigit() && width < 1000)
            width = width * 10 + format[j++].digitValue();
        int precision = -1;
        if (j < n && format[j] == u'.') {
            ++j;
            precision = 0;
            while (j < n && format[j].isDigit() && precision < 1000)
                precision = precision * 10 + format[j++].digitValue();
        }
        if (j < n && format[j] == u's' && !used) {
            QString text = precision >= 0 ? value.left(precision) : value;
            if (text.size() < width)
                text = left ? text.leftJustified(width) : text.rightJustified(width);
            out += text;
            used = true;
            i = j + 1;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// The criterion of a column-referring entry (its second part), read once for many values.
struct Criterion {
    QString text;
    bool negated = false;
    bool containment = false;

    static Criterion of(const QString &entryValue)
    {
        QString reference, criterion, format;
        SplitThree(entryValue, QStringLiteral(","), reference, criterion, format);
        Criterion c;
        c.text = TrimSpaces(criterion);
        if (c.text.isEmpty())
            return c;
        if (c.text.startsWith(u'!')) {
            c.negated = true;
            c.text.remove(0, 1);
        }
        if (c.text.startsWith(u'$')) {
            c.containment = true;
            c.text.remove(0, 1);
        }
        return c;
    }
    bool holds(QStringView value) const
    {
        if (!negated && !containment && text.isEmpty())
            return true; // no criterion
        bool result;
        if (text.isEmpty())
            result = value.isEmpty();
        else if (containment)
            result = ContainsTextNoCase(text, value);
        else
            result = SameTextNoCase(value, text);
        return negated ? !result : result;
    }
};

// Every booking field the grid shows must have its definition in the grid section.
void requireBookingFieldDefinitions(const QStringList &bookingGridFields)
{
    const QString definitions = JoinCommaText(bookingGridFields);
    for (const char *field : bookingFieldNames) {
        const QString name = QString::fromLatin1(field);
        if (!ContainsTextNoCase(name, definitions))
            throw TollwardError(QStringLiteral("Error, there is no definition for \"") + name
                                + QStringLiteral("\"\r\nin the [BookingGridFields] section of Tollward.ini - please "
                                                 "check that file.\r\n")
                                + GateMessages::resolveYourselfSuffix());
    }
}

// Keeps the header and the rows that meet at least one row selection; true when a row went.
bool pruneUnselectedRows(BookingLines &booking, const ColumnSection &selections)
{
    std::vector<Criterion> criteria;
    for (const ColumnEntry &entry : selections)
        criteria.push_back(Criterion::of(entry.Value));
    std::vector<bool> keep(size_t(booking.size()), true);
    bool pruned = false;
    QString scratch;
    for (qsizetype n = 1; n < booking.size(); ++n) {
        const std::span<const BookingItem> row = booking.items(n);
        bool selected = false;
        for (size_t e = 0; e < selections.size() && !selected; ++e) {
            const int column = selections[e].Column;
            // A row too short for the entry's column is tested with the empty value.
            selected = criteria[e].holds(column < qsizetype(row.size()) ? BookingValue(row[size_t(column)], scratch)
                                                                        : QStringView());
        }
        keep[size_t(n)] = selected;
        pruned = pruned || !selected;
    }
    if (pruned)
        booking.retain(keep);
    return pruned;
}

// The bookings table's fields an import fills, looked up once.
struct BookingTargets {
    TField &name;
    TField &bookingId;
    TField &counter;
    TField &gateId;
    TField &member;
    std::vector<TField *> grid; // per grid entry; null: the table has no such field
    std::vector<bool> isMember; // per grid entry: it is the member number
    std::vector<bool> isName;   // per grid entry: it is the name

    BookingTargets(TClientDataSet &bookings, const ColumnSection &entries)
        : name(bookings.FieldByName(QStringLiteral("Mundane Name"))),
          bookingId(bookings.FieldByName(QStringLiteral("Booking ID"))),
          counter(bookings.FieldByName(QStringLiteral("RecordCounter"))),
          gateId(bookings.FieldByName(QStringLiteral("Gate ID"))),
          member(bookings.FieldByName(QStringLiteral("Member Number")))
    {
        grid.reserve(entries.size());
        for (const ColumnEntry &entry : entries) {
            grid.push_back(bookings.FindField(entry.Key));
            isMember.push_back(entry.Key == QLatin1String("Member Number"));
            isName.push_back(entry.Key == QLatin1String("Mundane Name"));
        }
    }
};

// Sets the appended record's grid fields from a row; true when the row names a person.
bool setGridValues(std::span<const BookingItem> row, const ColumnSection &grid, const BookingTargets &targets)
{
    bool isBooking = false;
    QString scratch, value; // one value at a time, in the same storage
    for (size_t e = 0; e < grid.size(); ++e) {
        const ColumnEntry &entry = grid[e];
        if (entry.Column >= qsizetype(row.size()))
            continue;
        const QStringView read = BookingValue(row[size_t(entry.Column)], scratch);
        if (targets.isMember[e]) {
            bool ok = false;
            const int number = TrimSpaces(read.toString()).toInt(&ok);
            if (ok && number > 0)
                targets.member.SetAsInteger(number);
            continue;
        }
        if (TField *field = targets.grid[e]) {
            value.truncate(0);
            value.append(read);
            try {
                field->SetAsString(value);
            } catch (const TollwardError &) {
                // A value the field refuses is left out.
            }
        }
        if (targets.isName[e] && !TrimSpaces(read.toString()).isEmpty())
            isBooking = true;
    }
    return isBooking;
}

// Adds line n as a booking, with the Gate ID of its sign-in; a line that names no one is left out.
void appendBooking(TClientDataSet &bookings, std::span<const BookingItem> row, qsizetype n, const ColumnSection &grid,
                   const BookingTargets &targets, const GateSignInIndex &signIns)
{
    bookings.Append();
    if (!setGridValues(row, grid, targets)) {
        bookings.Cancel();
        return;
    }
    targets.counter.SetAsInteger(int(n));
    targets.gateId.SetAsString(signIns.FindFirstValue(targets.name.AsString(), targets.bookingId.AsString()));
    auto cancelOnFailure = qScopeGuard([&bookings] { bookings.Cancel(); });
    bookings.Post();
    cancelOnFailure.dismiss();
}

// Fills the emptied bookings table from the lines; it ends sorted by name, at its first
// booking, also when a line fails.
void fillBookingsTable(TClientDataSet &bookings, BookingLines &booking, const ColumnSection &grid,
                       const GateSignInIndex &signIns)
{
    const BookingTargets targets(bookings, grid);
    ControlsDisabler still(bookings);
    // Filled in natural order and sorted once: the same order as posting into the index.
    const auto sortByName = [&bookings] {
        bookings.SetIndexName(QStringLiteral("iMundane Name"));
        bookings.First();
    };
    auto sortOnFailure = qScopeGuard([&sortByName] {
        try {
            sortByName();
        } catch (...) {
            // The line's own failure is the one reported; a second one must not end the program.
        }
    });
    for (qsizetype n = 1; n < booking.size(); ++n)
        appendBooking(bookings, booking.items(n), n, grid, targets, signIns);
    sortOnFailure.dismiss();
    sortByName();
}

} // namespace

int TdmGate::ColumnIndex(const QString &name, const QStringList &header)
{
    const int column = findColumn(name, header);
    if (column < 0)
        throw TollwardError(columnNotFoundMessage(name));
    return column;
}

qsizetype TdmGate::PaddedRowSize(qsizetype items, int headerCount)
{
    // What reading JoinCommaText(items) followed by one comma per missing item gives: the
    // items, then one empty item per comma, and one more when there were no items at all.
    const qsizetype missing = headerCount - items;
    if (missing <= 0)
        return items;
    return items == 0 ? missing + 1 : headerCount;
}

QStringList TdmGate::PadRowItems(QStringList items, int headerCount)
{
    const qsizetype size = PaddedRowSize(items.size(), headerCount);
    while (items.size() < size)
        items.append(QString());
    return items;
}

void TdmGate::AppendCombinedColumn(QStringList &lines, int first, int second, int headerCount)
{
    BookingLines booking(lines);
    // What the column did to the lines is written also when it fails part way.
    auto finishOnFailure = qScopeGuard([&booking] {
        try {
            booking.finish();
        } catch (...) {
            // The column's own failure is the one reported; a second one must not end the program.
        }
    });
    AppendCombinedColumn(booking, first, second, headerCount);
    finishOnFailure.dismiss();
    booking.finish();
}

void TdmGate::AppendCombinedColumn(BookingLines &lines, int first, int second, int headerCount)
{
    QString combined, scratch;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const std::span<const BookingItem> read = lines.row(n);
        const qsizetype count = qsizetype(read.size());
        const qsizetype padded = PaddedRowSize(count, headerCount);
        if (first < 0 || first >= padded || second >= padded)
            throw TollwardError(QStringLiteral("Booking line %1 has no column %2 to combine.")
                                    .arg(n)
                                    .arg(first >= padded ? first + 1 : second + 1));
        auto value = [&](int column) {
            return column < count ? BookingValue(read[size_t(column)], scratch) : QStringView();
        };
        combined.truncate(0);
        combined.append(value(first));
        if (second >= 0)
            combined.append(u' ').append(value(second));
        // The line's items, a comma for each one missing, then the value in quotes (its
        // own quotes not doubled).
        std::vector<BookingItem> &row = lines.changeRow(n);
        BookingLines::endItems(row);
        const qsizetype commas = headerCount - count;
        if (row.empty() && commas > 0)
            row.emplace_back(); // bare commas after no item read as one empty item more
        for (qsizetype k = 0; k < commas; ++k)
            row.emplace_back();
        if (row.empty())
            row.emplace_back(); // the comma follows an empty item
        BookingItem &item = row.emplace_back();
        item.quoted = true;
        char16_t *chars = lines.room(combined.size());
        std::copy(combined.utf16(), combined.utf16() + combined.size(), chars);
        item.chars = chars;
        item.size = combined.size();
        lines.endChange(n, !combined.contains(u'"'));
    }
}

bool TdmGate::MatchesCriterion(QString &value, const QString &entryValue)
{
    QString reference, criterion, format;
    SplitThree(entryValue, QStringLiteral(","), reference, criterion, format);
    const bool result = Criterion::of(entryValue).holds(value);
    if (!TrimSpaces(format).isEmpty())
        value = applyFormat(format, value);
    return result;
}

QString TdmGate::FindSignInForBooking(const QString &name, const QString &bookingId)
{
    const BookingPatterns patterns(name, bookingId);
    if (patterns.Never() || !cdsGate.Active())
        return QString();
    QString result;
    const int count = cdsGate.RecordCount();
    for (int row = 0; row < count && result.isNull(); ++row) {
        cdsGate.WithRecordAt(row, [&] {
            const QString line = RecordToCsvLine(cdsGate);
            if (patterns.Matches(line)) {
                qsizetype position = 0;
                bool quoteState = false;
                ReadCsvFieldAt(line, position, quoteState, result);
                if (result.isNull())
                    result = QStringLiteral("");
            }
        });
    }
    return result;
}

GateSignInIndex TdmGate::buildSignInIndex(std::u16string &characters)
{
    characters.clear();
    if (!cdsGate.Active())
        return GateSignInIndex();
    // Every value's characters go into one block that the index's values point into, so
    // that 9,999 records of 17 values do not each make a string of their own.
    struct Span {
        size_t begin;
        qsizetype size;
        bool null;
    };
    const int count = cdsGate.RecordCount();
    const auto &fields = cdsGate.Fields();
    std::vector<Span> spans;
    spans.reserve(size_t(count) * fields.size());
    QString scratch;
    for (int row = 0; row < count; ++row) {
        cdsGate.WithRecordAt(row, [&] {
            for (const TField *field : fields) {
                const QStringView value = field->TextView(scratch);
                spans.push_back({characters.size(), value.size(), value.isNull()});
                characters.append(value.utf16(), size_t(value.size()));
            }
        });
    }
    // Only now: the block no longer moves.
    const QChar *block = reinterpret_cast<const QChar *>(characters.data());
    std::vector<QStringList> records(static_cast<size_t>(count));
    auto span = spans.cbegin();
    for (QStringList &values : records) {
        values.reserve(qsizetype(fields.size()));
        for (size_t k = 0; k < fields.size(); ++k, ++span)
            values.append(span->null ? QString() : QString::fromRawData(block + span->begin, span->size));
    }
    return GateSignInIndex(std::move(records));
}

int TdmGate::resolveColumn(const QString &reference, QStringList &header, BookingLines &lines)
{
    QString first, second;
    if (!SplitAtText(reference, QStringLiteral("[+]"), first, second))
        return ColumnIndex(reference, header);
    first = TrimSpaces(first);
    second = TrimSpaces(second);
    const int secondColumn = ColumnIndex(second, header);
    const int existing = findColumn(first + second, header);
    if (existing >= 0)
        return existing;
    const int firstColumn = ColumnIndex(first, header);
    AppendCombinedColumn(lines, firstColumn, secondColumn, int(header.size()));
    header.append(first + second);
    return int(header.size() - 1);
}

ColumnSection TdmGate::resolveSection(const QStringList &entries, QStringList &header, BookingLines &lines)
{
    ColumnSection section;
    section.reserve(entries.size());
    for (const QString &line : entries) {
        ColumnEntry entry;
        SplitEntry(line, entry.Key, entry.Value);
        entry.Column = resolveColumn(TextBeforeComma(entry.Value), header, lines);
        section.push_back(entry);
    }
    return section;
}

void TdmGate::writeReviewCopy(const QString &name, const QStringList &lines)
{
    QString folder = ReviewFolder.isEmpty() ? ProgramFolder() : ReviewFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString fullName = folder + name;
    try {
        WriteTextFileLines(fullName, lines);
    } catch (const TollwardError &) {
        m_prompter.warning(GateMessages::reviewCopyLocked(fullName));
        return;
    }
    OpenWithShell(m_shell, fullName);
}

void TdmGate::ImportBookings(QStringList &lines, const BookingRules &rules, bool saveCopies, bool fromCsv)
{
    ImportBookings(lines, rules.Transforms, saveCopies, fromCsv, rules.RowSelections, rules.CasualFieldNames,
                   rules.ReminderFields, rules.ActionFields, rules.BookingGridFields);
}

void TdmGate::ImportBookings(QStringList &lines, const QStringList &transforms, bool saveCopies, bool fromCsv,
                             const QStringList &rowSelections, const QStringList &casualFieldNames,
                             const QStringList &reminderFields, const QStringList &actionFields,
                             const QStringList &bookingGridFields)
{
    // Each line is read once, for the transforms, the selection and the table.
    UnclosedQuote unclosed;
    BookingLines booking = fromCsv ? BookingLines::normalised(lines, &unclosed) : BookingLines(lines);
    // The changed lines are written once, when the import ends, also when it fails.
    const auto writeAtEnd = qScopeGuard([&booking] { booking.finish(); });
    // Read as the rule says, but a quote left open swallows every later row: say so.
    if (unclosed.line >= 0)
        m_prompter.warning(GateMessages::unclosedQuote(unclosed.line + 1, unclosed.lines));
    QStringList header = lines.isEmpty() ? QStringList() : SplitCommaText(StripTrailingCommas(booking.text(0)));

    if (fromCsv)
        ApplyTransforms(header, booking, saveCopies, transforms);
    ColumnSection grid = resolveSection(bookingGridFields, header, booking);
    ColumnSection actions = resolveSection(actionFields, header, booking);
    ColumnSection reminders = resolveSection(reminderFields, header, booking);
    ColumnSection casuals = resolveSection(casualFieldNames, header, booking);
    ColumnSection selections = resolveSection(rowSelections, header, booking);
    requireBookingFieldDefinitions(bookingGridFields);

    if (fromCsv && !selections.empty() && pruneUnselectedRows(booking, selections) && saveCopies)
        writeReviewCopy(QStringLiteral("PrunedBookings.csv"), booking.finish());

    // From here on the previous bookings are replaced.
    m_header = header;
    m_bookingGrid = std::move(grid);
    m_actions = std::move(actions);
    m_reminders = std::move(reminders);
    m_casuals = std::move(casuals);
    m_rowSelections = std::move(selections);

    defineBookingsTable();
    cdsBookings.SetIndexName(QString());
    cdsBookings.CreateDataSet();
    cdsBookings.SetLogChanges(false);
    std::u16string signInCharacters; // the index's values, kept until it is gone
    fillBookingsTable(cdsBookings, booking, m_bookingGrid, buildSignInIndex(signInCharacters));
}
