#include "RegistryListCheck.h"

#include "RegistryImport.h"

#include <QLocale>

void RegistryListCounter::addLine(QByteArrayView line)
{
    if (m_pendingLines > 0) {
        m_record += "\r\n";
        m_record += line;
    } else if (RegistryLineStartsRecord(line)) {
        m_record = line.toByteArray();
    } else {
        if (!line.isEmpty())
            ++m_counts.lines; // a header, a page's text, junk
        return;
    }
    ++m_counts.lines;
    ++m_pendingLines;
    if (!RegistryRecordComplete(m_record))
        return;
    // A junk record reads its member number from junk, which is no number above 0.
    qsizetype pos = 0;
    const QByteArrayView number = ReadSimpleFieldAt(m_record, pos, m_kind);
    if (!number.isEmpty() && RegistryInteger(number) > 0) {
        ++m_counts.records;
        m_counts.recordLines += m_pendingLines;
    }
    m_pendingLines = 0;
    m_record.clear();
}

RegistryListCounts CountRegistryList(const QByteArrayList &lines, RegistryKind kind)
{
    RegistryListCounter counter(kind);
    for (const QByteArray &line : lines)
        counter.addLine(line);
    return counter.counts();
}

MemberListCheck LooksLikeMemberList(const RegistryListCounts &counts, int heldMembers)
{
    MemberListCheck check;
    check.counts = counts;
    check.held = heldMembers;
    if (counts.records < 1)
        check.verdict = MemberListVerdict::NoRecords;
    else if (heldMembers <= 0)
        check.verdict = MemberListVerdict::Taken; // nothing held that a wrong list could replace
    else if (qint64(counts.lines - counts.recordLines) * 2 > qint64(counts.lines))
        check.verdict = MemberListVerdict::NotAList;
    else if (heldMembers >= 100 && qint64(counts.records) * 2 < qint64(heldMembers))
        check.verdict = MemberListVerdict::TooFew;
    return check;
}

QString GroupedCount(qint64 n)
{
    return QLocale(QLocale::English, QLocale::Australia).toString(n);
}

QString CountryAdjective(RegistryKind country)
{
    return country == RegistryKind::Australia ? QStringLiteral("Australian") : QStringLiteral("New Zealand");
}

QString MemberListRefusal(const MemberListCheck &check, RegistryKind country)
{
    const QString adjective = CountryAdjective(country);
    const QString kept = QStringLiteral("Nothing was replaced: the registry keeps its %1 %2 members.")
                             .arg(GroupedCount(check.held), adjective);
    const RegistryListCounts &c = check.counts;
    switch (check.verdict) {
    case MemberListVerdict::Taken: return QString();
    case MemberListVerdict::NoRecords:
        return QStringLiteral("The %1 registry's answer holds no member records.\r\n").arg(adjective) + kept;
    case MemberListVerdict::NotAList:
        return QStringLiteral("The %1 registry's answer does not look like a member list: %2 of its %3 lines are "
                              "not member records.\r\n")
                   .arg(adjective, GroupedCount(c.lines - c.recordLines), GroupedCount(c.lines))
               + kept;
    case MemberListVerdict::TooFew:
        return QStringLiteral("The %1 registry's answer holds %2 members, fewer than half of the %3 %1 members "
                              "the registry holds now.\r\n")
                   .arg(adjective, GroupedCount(c.records), GroupedCount(check.held))
               + kept;
    }
    return QString();
}

QString MemberListRefusalBrief(const MemberListCheck &check)
{
    const RegistryListCounts &c = check.counts;
    switch (check.verdict) {
    case MemberListVerdict::Taken: return QString();
    case MemberListVerdict::NoRecords: return QStringLiteral("the answer held no member records");
    case MemberListVerdict::NotAList:
        return QStringLiteral("the answer was refused: %1 of its %2 lines are not member records")
            .arg(GroupedCount(c.lines - c.recordLines), GroupedCount(c.lines));
    case MemberListVerdict::TooFew:
        return QStringLiteral("the answer was refused: %1 members where the registry holds %2")
            .arg(GroupedCount(c.records), GroupedCount(check.held));
    }
    return QString();
}

QString MemberListQuestion(const MemberListCheck &check, RegistryKind country)
{
    const QString adjective = CountryAdjective(country);
    const QString records = GroupedCount(check.counts.records);
    const QString held = GroupedCount(check.held);
    return QStringLiteral("The %1 registry's answer holds %2 members, fewer than half of the %3 %1 members the "
                          "registry holds now.\r\n\r\nTake the smaller list all the same?\r\n"
                          "Yes replaces the %3 %1 members by its %2; No keeps them.")
        .arg(adjective, records, held);
}

int StoreCheckedList(TClientDataSet &table, const QByteArrayList &lines, RegistryKind kind, int heldMembers,
                     RegistryRecordReader &reader, Prompter &prompter, MemberListCheck &check,
                     const std::function<bool(const MemberListCheck &)> &confirm, RegistryProgress progress,
                     const RegistryWaiting &waiting)
{
    check = LooksLikeMemberList(CountRegistryList(lines, kind), heldMembers);
    if (!check.taken() && !(check.confirmable() && confirm && confirm(check)))
        return -1;
    check.verdict = MemberListVerdict::Taken;
    progress.storing = true;
    progress.lineCount = int(lines.size());
    const auto whileStoring = [&](int done) {
        progress.linesStored = done;
        if (waiting && !waiting(progress))
            throw FetchCancelled();
    };
    return ReplaceRegistryRecords(table, lines, reader, prompter, whileStoring);
}
