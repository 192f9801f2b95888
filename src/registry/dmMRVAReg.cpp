#include "dmMRVAReg.h"

#include "RegistryDownload.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/TollwardError.h"
#include "platform/VersionInfo.h"
#include "util/FilterWords.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>

namespace {

const QString kKingdom = QStringLiteral("Quellmark");

// The Australian fields ApplyRegistryRecord writes, looked up once per table.
enum ApplyField {
    aTransactionDate,
    aMemberNumber,
    aFirstName,
    aLastName,
    aMrvName,
    aEmail,
    aAddress1,
    aAddress2,
    aSuburb,
    aCity,
    aPostcode,
    aTelephone,
    aMobile,
    aOccupation,
    aTransactionNumber,
    aGroup,
    aPayVia,
    aState,
    aIndemnityDate,
    aComment,
    aLastAction,
    aCardPrinted,
    aAmountDue,
    aUnder18,
    aUseEmail,
    aVellarnNotice,
    aExpiryMonth,
    aPrintVellarn,
    aDatePaid,
    aSubClass,
    aMinorDob,
    aMinorParentName,
    aMinorParentNumber,
    aFieldCount
};
const char *const kApplyNames[aFieldCount] = {"Transaction Date",
                                              "Member Number",
                                              "First Name",
                                              "Last Name",
                                              "MRV Name",
                                              "Email",
                                              "Address 1",
                                              "Address 2",
                                              "Suburb",
                                              "City",
                                              "Postcode",
                                              "Telephone",
                                              "Mobile",
                                              "Occupation",
                                              "Transaction #",
                                              "Group",
                                              "Pay Via",
                                              "State",
                                              "Indemnity Date",
                                              "Comment",
                                              "Last Action",
                                              "Card Printed",
                                              "Amount Due",
                                              "Under 18",
                                              "Use Email",
                                              "Vellarn Notice",
                                              "Expiry Month",
                                              "Print Vellarn",
                                              "Date Paid",
                                              "Sub Class",
                                              "Minor DOB",
                                              "Minor Parent Name",
                                              "Minor Parent Number"};

inline char16_t foldAscii(char16_t c)
{
    return char16_t(c - u'A') < 26 ? char16_t(c + 32) : c;
}

} // namespace

void TdmMRVA::FilterMatcher::setPattern(QStringView pattern)
{
    folded.resize(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i)
        folded[i] = foldAscii(pattern[i].unicode());
}

// ContainsTextNoCase with the pattern folded once per filter text rather than per field:
// the filter runs this seven times for each of 100,000 members on every keystroke.
bool TdmMRVA::FilterMatcher::contains(QStringView text) const
{
    const qsizetype m = qsizetype(folded.size());
    const qsizetype n = text.size();
    if (m == 0 || m > n)
        return false;
    const char16_t *t = reinterpret_cast<const char16_t *>(text.data());
    const char16_t *p = folded.data();
    const char16_t first = p[0];
    for (qsizetype i = 0, last = n - m; i <= last; ++i) {
        if (foldAscii(t[i]) != first)
            continue;
        qsizetype j = 1;
        while (j < m && foldAscii(t[i + j]) == p[j])
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

TdmMRVA::TdmMRVA(Prompter &prompter, Clock &clock, Http &http) : m_prompter(prompter), m_clock(clock), m_http(http)
{
    cdsMembers.Name = QStringLiteral("cdsMembers");
    DeclareRegistryFields(cdsMembers, true);
    cdsMembers.AddField(QStringLiteral("FullName"), TFieldType::ftString, 70, TFieldKind::fkCalculated);
    cdsMembers.AddField(QStringLiteral("MembershipType"), TFieldType::ftString, 50, TFieldKind::fkCalculated);
    cdsMembers.AddField(QStringLiteral("ExpiryDate"), TFieldType::ftString, 40, TFieldKind::fkCalculated);
    cdsMembers.AddField(QStringLiteral("Seneschal"), TFieldType::ftBoolean, 0, TFieldKind::fkCalculated);
    TField &indemnityExpiry = cdsMembers.AddField(QStringLiteral("IndemnityExpiry"), TFieldType::ftString, 20,
                                                  TFieldKind::fkCalculated);
    indemnityExpiry.Visible = false;
    indemnityExpiry.OnGetText = [this](TField &field, QString &text, bool displayText) {
        cdsMembersIndemnityExpiryGetText(field, text, displayText);
    };
    cdsMembers.FieldByName(QStringLiteral("Vellarn Notice")).OnGetText = [this](TField &field, QString &text,
                                                                                bool displayText) {
        cdsMembersVellarnNoticeGetText(field, text, displayText);
    };
    cdsMembers.OnCalcFields = [this](TClientDataSet &t) { cdsMembersCalcFields(t); };
    cdsMembers.AfterInsert = [this](TClientDataSet &t) { cdsMembersAfterInsert(t); };
    cdsMembers.BeforePost = [this](TClientDataSet &t) { tbTNRegBeforePost(t); };
    cdsMembers.OnFilterRecord = [this](TClientDataSet &t, bool &accept) { tbTNRegFilterRecord(t, accept); };
    cdsMembers.FilterReadsValues = false; // it reads the search text kept for each record stamp
    // The records the search text settled are answered for the whole pass at once.
    cdsMembers.OnFilterStamps = [this](const std::vector<quint64> &stamps, std::vector<quint8> &answers) {
        if (!m_words.empty())
            m_search.Answer(stamps, answers);
    };
    bindFieldPointers();
}

void TdmMRVA::bindFieldPointers()
{
    auto get = [this](const char *name) { return cdsMembers.FindField(QString::fromLatin1(name)); };
    f.memberNumber = get("Member Number");
    f.lastName = get("Last Name");
    f.firstName = get("First Name");
    f.mrvName = get("MRV Name");
    f.email = get("Email");
    f.telephone = get("Telephone");
    f.city = get("City");
    f.transactionNumber = get("Transaction #");
    f.expiryMonth = get("Expiry Month");
    f.subClass = get("Sub Class");
    f.printVellarn = get("Print Vellarn");
    f.indemnityDate = get("Indemnity Date");
    f.fetched = get("Fetched");
    f.fullName = get("FullName");
    f.membershipType = get("MembershipType");
    f.expiryDate = get("ExpiryDate");
    f.seneschal = get("Seneschal");
    f.indemnityExpiry = get("IndemnityExpiry");
}

void TdmMRVA::SetRegistryFile(const QString &registryFileName)
{
    m_groupFileName = ExtractFilePath(registryFileName) + QStringLiteral("groups.csv");
    m_exportDateFormat = QStringLiteral("dd/mm/yy");
    m_fetchAddress = ComposeFetchAddress(Connection.host, m_fetchUser, m_fetchPwd);
}

void TdmMRVA::OpenRegistry(const QString &registryFileName, const QString &fetchUser, const QString &fetchPwd)
{
    BeginOpenRegistry(registryFileName, fetchUser, fetchPwd);
    FinishOpenRegistry(registryFileName, ReadTableFile(registryFileName));
}

void TdmMRVA::BeginOpenRegistry(const QString &registryFileName, const QString &fetchUser, const QString &fetchPwd)
{
    m_fetchUser = fetchUser;
    m_fetchPwd = fetchPwd;
    m_fetchAddress = ComposeFetchAddress(Connection.host, m_fetchUser, m_fetchPwd);
    buildOfficerList();

    const QString xmlName = ChangeFileExt(registryFileName, QStringLiteral(".xml"));
    if (!QFileInfo::exists(registryFileName) && !QFileInfo::exists(xmlName)) {
        m_prompter.information(QStringLiteral("The data file ") + registryFileName
                               + QStringLiteral(" does not exist.\r\nCreating and using an empty copy."));
        try {
            WriteTextFileLines(xmlName, EmptyRegistryXmlLines(true), FileAccess::Shared);
        } catch (const TollwardError &e) {
            m_prompter.error(e.message());
        }
    }
}

void TdmMRVA::FinishOpenRegistry(const QString &registryFileName, TableFileRead read)
{
    cdsMembers.Close();
    DefineRegistryIndexes(cdsMembers, true);
    cdsMembers.SetIndexName(QStringLiteral("iTransaction DateDescending"));
    try {
        LoadTableFileRead(cdsMembers, std::move(read), registryFileName, m_prompter);
    } catch (const TollwardError &e) {
        m_prompter.error(e.message());
    }
    if (!cdsMembers.Active()) {
        // Nothing readable: the registry starts empty, with its own fields. They were
        // declared in the constructor and a failed load keeps them; declaring them again
        // would fail on the first name and leave the table closed.
        cdsMembers.FieldDefs().Clear();
        cdsMembers.CreateDataSet();
    }
    bindFieldPointers();
    m_applyTable = nullptr;
    for (FilterWord &word : m_words)
        word.expiryMatches.clear();
    CountMembers();
}

void TdmMRVA::buildOfficerList()
{
    QString list;
    if (QFileInfo::exists(m_groupFileName)) {
        QStringList lines;
        try {
            lines = ReadTextFileLines(m_groupFileName);
        } catch (const TollwardError &) {
            lines.clear(); // an unreadable group file names no officer
        }
        for (const QString &line : lines) {
            QString column1, rest;
            if (!SplitAtText(line, QStringLiteral(","), column1, rest))
                continue;
            QString column2, rest2, column3, kind;
            if (!SplitAtText(rest, QStringLiteral(","), column2, rest2))
                continue; // no third column: no officer
            if (!SplitAtText(rest2, QStringLiteral(","), column3, kind))
                column3 = rest2;
            bool ok = false;
            const int number = column3.toInt(&ok);
            if (ok && number > 0)
                list += column3 + QLatin1Char(',') + column2 + QLatin1Char(',');
        }
    }
    m_officerList = QLatin1Char(',') + list;

    // The list is searched for ",number,": the text that follows the first match decides.
    // Indexing every comma-delimited piece once gives the same answer without the search.
    m_officerGroups.clear();
    const QStringList pieces = m_officerList.split(QLatin1Char(','));
    for (qsizetype i = 1; i + 1 < pieces.size(); ++i)
        if (!m_officerGroups.contains(pieces[i]))
            m_officerGroups.insert(pieces[i], pieces[i + 1]);
}

void TdmMRVA::LoadGroupOfficers(const QString &groupFileName)
{
    m_groupFileName = groupFileName;
    buildOfficerList();
}

bool TdmMRVA::IsGroupOfficer(const QString &memberNumber) const
{
    if (memberNumber.isEmpty())
        return false;
    QString following;
    if (memberNumber.contains(QLatin1Char(','))) {
        const qsizetype at = m_officerList.indexOf(QLatin1Char(',') + memberNumber + QLatin1Char(','));
        if (at < 0)
            return false;
        following = m_officerList.mid(at + memberNumber.size() + 2);
    } else {
        const auto it = m_officerGroups.constFind(memberNumber);
        if (it == m_officerGroups.constEnd())
            return false;
        following = *it;
    }
    return !StartsWithNoCase(following, kKingdom);
}

QString TdmMRVA::ProgramVersionText(const VersionInfo &version)
{
    std::array<unsigned, 4> parts{};
    if (!version.fileVersion(parts))
        return QString();
    return QStringLiteral(" v%1.%2.%3.%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]);
}

void TdmMRVA::cdsMembersCalcFields(TClientDataSet &)
{
    f.fullName->SetAsString(f.firstName->AsString() + QLatin1Char(' ') + f.lastName->AsString());
    if (IsGroupOfficer(f.memberNumber->AsString()))
        f.seneschal->SetAsBoolean(true);
    f.expiryDate->SetAsString(FormatDateTime(QStringLiteral("mmm d, yyyy"), f.expiryMonth->AsDateTime()));
    f.indemnityExpiry->SetAsString(
        FormatDateTime(QStringLiteral("dd/mm/yy"), LastDayOfMonth(f.indemnityDate->AsDateTime() + 365 + 5)));
    const QString subClass = f.subClass->AsString();
    QString type;
    if (SameTextNoCase(subClass, u"FamilyMinor"))
        type = QStringLiteral("Family Minor");
    else if (SameTextNoCase(subClass, u"Contributing"))
        type = subClass + QStringLiteral(" including paper Vellarn");
    else
        type = subClass
               + (f.printVellarn->AsBoolean() ? QStringLiteral(" with paper Vellarn")
                                              : QStringLiteral(" with electronic Vellarn"));
    f.membershipType->SetAsString(type);
}

void TdmMRVA::cdsMembersVellarnNoticeGetText(TField &field, QString &text, bool displayText)
{
    // A grid shows only the members without a notice.
    text = displayText && !field.IsNull() && field.AsBoolean() ? QString() : field.AsString();
}

void TdmMRVA::cdsMembersIndemnityExpiryGetText(TField &field, QString &text, bool)
{
    // New Zealand members have no Australian indemnity.
    text = f.indemnityDate && f.indemnityDate->AsDateTime() < 0 ? QStringLiteral("      NZ") : field.AsString();
}

void TdmMRVA::cdsMembersAfterInsert(TClientDataSet &table)
{
    // An imported record sets its own transaction date at once: asking the clock for each
    // of 100,000 records would cost more than reading them.
    if (ImportRunning)
        return;
    const QDateTime now = m_clock.now();
    table.FieldByName(QStringLiteral("Transaction Date")).SetAsDateTime(DateTimeFromQDateTime(now));
    table.FieldByName(QStringLiteral("Comment"))
        .SetAsString(FormatDateTime(ShortDateFormat(), DateTimeFromQDate(now.date()))
                     + QStringLiteral(": \r\nInserted manually\r\n"));
}

void TdmMRVA::tbTNRegBeforePost(TClientDataSet &)
{
    // The bound fields: the event is cdsMembers' own, and runs for every imported record.
    // A value is empty exactly when it is null (a stored empty text is null): no copy of
    // the texts for each record.
    if (f.lastName->IsNull() && f.firstName->IsNull() && f.memberNumber->IsNull())
        throw SilentAbort();
    f.fetched->Clear();
}

bool TdmMRVA::textMatches(const FilterWord &word, QStringView number, const QStringView *texts, int count) const
{
    for (int k = 0; k < count; ++k)
        if (word.matcher.contains(texts[k]))
            return true;
    // A number's text holds only digits and a minus sign: other words cannot match it.
    return word.couldBeNumber && word.matcher.contains(number);
}

bool TdmMRVA::expiryMatches(FilterWord &word, int entry) const
{
    if (!f.expiryMonth || f.expiryMonth->IsNull())
        return false;
    if (entry < 0)
        return word.matcher.contains(f.expiryMonth->AsString());
    // Few distinct expiry dates among many members: each date's text is tested once per
    // word of the filter text.
    const int date = m_search.DateOf(entry);
    if (date < 0)
        return false;
    if (size_t(date) >= word.expiryMatches.size())
        word.expiryMatches.resize(size_t(m_search.DateCount()), -1);
    if (word.expiryMatches[size_t(date)] < 0)
        word.expiryMatches[size_t(date)] = word.matcher.contains(f.expiryMonth->AsString()) ? 1 : 0;
    return word.expiryMatches[size_t(date)] != 0;
}

int TdmMRVA::searchedTexts(SearchedTexts &out) const
{
    TField *const searched[] = {f.lastName, f.firstName, f.mrvName, f.email, f.telephone, f.city, f.transactionNumber};
    static_assert(std::size(searched) < SearchedTexts::kTexts);
    int count = 0;
    for (TField *field : searched)
        if (field)
            out.texts[count++] = field->TextView(out.scratch); // text fields: a view of the record, no copy
    out.number = QStringView();
    if (f.memberNumber && !f.memberNumber->IsNull()) {
        qint64 value = f.memberNumber->AsInteger();
        const bool negative = value < 0;
        quint64 magnitude = negative ? quint64(-(value + 1)) + 1 : quint64(value);
        constexpr int size = SearchedTexts::kDigits;
        int at = size;
        do {
            out.digits[--at] = char16_t(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (negative)
            out.digits[--at] = u'-';
        out.number = QStringView(out.digits + at, size - at);
    }
    return count;
}

int TdmMRVA::addSearchEntry(quint64 stamp, SearchedTexts &texts, int count)
{
    // The number goes with the texts: only a word that could be a number matches within it.
    texts.texts[count] = texts.number;
    const bool dated = f.expiryMonth && !f.expiryMonth->IsNull();
    return m_search.Add(stamp, texts.texts, count + 1, dated ? f.expiryMonth->AsDateTime() : std::nan(""));
}

void TdmMRVA::prepareSearchText(const SearchBounds &bounds)
{
    if (bounds.count == 0)
        return;
    const quint64 generation = m_search.Generation();
    m_search.Prepare(bounds.lowest, bounds.highest, bounds.count, bounds.held);
    if (m_search.Generation() != generation)
        for (FilterWord &word : m_words)
            word.expiryMatches.clear(); // kept per date number, and the dates are numbered afresh
    if (bounds.held != bounds.count) {
        SearchedTexts texts;
        cdsMembers.ForEachRecordUnordered([&] {
            const quint64 stamp = cdsMembers.RecordStamp();
            if (stamp == 0 || m_search.Holds(stamp))
                return;
            addSearchEntry(stamp, texts, searchedTexts(texts));
        });
    }
    refreshDateTexts();
}

void TdmMRVA::refreshDateTexts()
{
    if (!f.expiryMonth || f.expiryMonth->DataType() != TFieldType::ftDate)
        return;
    const QString format = ShortDateFormat();
    if (format != m_dateTextsFormat || m_search.Generation() != m_dateTextsGeneration) {
        m_dateTexts.clear();
        m_dateTextsFormat = format;
        m_dateTextsGeneration = m_search.Generation();
    }
    for (int date = int(m_dateTexts.size()); date < m_search.DateCount(); ++date)
        m_dateTexts.push_back(FormatDateTime(format, m_search.Date(date)));
}

void TdmMRVA::tbTNRegFilterRecord(TClientDataSet &table, bool &accept)
{
    if (m_words.empty()) {
        accept = true;
        return;
    }
    const quint64 stamp = table.RecordStamp();
    int entry = stamp != 0 ? m_search.Lookup(stamp) : -1;
    const bool scanned = m_search.Scanned(entry);
    SearchedTexts texts;
    int count = 0;
    if (!scanned) {
        count = searchedTexts(texts);
        if (stamp != 0 && entry < 0)
            entry = addSearchEntry(stamp, texts, count);
    }
    // Every word in one of the searched texts, not necessarily the same one.
    for (size_t w = 0; w < m_words.size(); ++w) {
        FilterWord &word = m_words[w];
        const bool found = scanned ? m_search.Found(entry, int(w))
                                   : textMatches(word, texts.number, texts.texts, count);
        if (!found && !expiryMatches(word, entry)) {
            accept = false;
            return;
        }
    }
    accept = true;
}

void TdmMRVA::SetRegistryFilter(const QString &filterText)
{
    ControlsDisabler still(cdsMembers);
    cdsMembers.SetFiltered(false);
    m_filterText = filterText;
    m_words.clear();
    std::vector<std::u16string> folded;
    for (QStringView text : FilterWords(filterText)) {
        FilterWord word;
        word.matcher.setPattern(text);
        word.couldBeNumber = std::all_of(text.cbegin(), text.cend(),
                                         [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'-'; });
        folded.push_back(word.matcher.folded);
        m_words.push_back(std::move(word));
    }
    // A text without words shows every member: no pass over 100,000 records to accept them all.
    if (!m_words.empty()) {
        m_search.StartPass(folded);
        for (FilterWord &word : m_words)
            word.expiryMatches.assign(size_t(m_search.DateCount()), -1);
        // Few distinct expiry dates among many members: each date's text is tested once per
        // word, and with the texts' answers every member held has its answer before the pass.
        if (f.expiryMonth && f.expiryMonth->DataType() == TFieldType::ftDate) {
            refreshDateTexts(); // formatted at the load already, unless the format changed since
            std::vector<std::vector<uint8_t>> dateMatches(m_words.size());
            for (size_t w = 0; w < m_words.size(); ++w) {
                FilterWord &word = m_words[w];
                dateMatches[w].resize(m_dateTexts.size());
                for (size_t date = 0; date < m_dateTexts.size(); ++date) {
                    const bool match = word.matcher.contains(m_dateTexts[date]);
                    dateMatches[w][date] = match;
                    if (date < word.expiryMatches.size())
                        word.expiryMatches[date] = match ? 1 : 0;
                }
            }
            m_search.Settle(dateMatches);
        }
    }
    cdsMembers.SetFiltered(!m_words.empty());
    cdsMembers.First();
}

bool TdmMRVA::ParseRegistryRecord(QByteArrayView text, QString &error)
{
    return ParseRegistryText(text, RegistryKind::Australia, m_record, error);
}

bool TdmMRVA::ApplyRegistryRecord(TClientDataSet &table)
{
    const RegistryRecord &r = m_record;
    if (m_applyTable != &table) {
        m_applyFields.clear();
        for (const char *name : kApplyNames)
            m_applyFields.push_back(&table.FieldByName(QString::fromLatin1(name)));
        m_applyTable = &table;
    }
    auto a = [this](ApplyField which) -> TField & { return *m_applyFields[size_t(which)]; };
    table.Append();
    a(aTransactionDate).SetAsDateTime(r.transactionDate);
    a(aMemberNumber).SetAsInteger(r.memberNumber);
    a(aFirstName).SetAsString(r.firstName);
    a(aLastName).SetAsString(r.lastName);
    a(aMrvName).SetAsString(r.mrvName);
    a(aEmail).SetAsString(r.email);
    a(aAddress1).SetAsString(r.address1);
    a(aAddress2).SetAsString(r.address2);
    a(aSuburb).SetAsString(r.suburb);
    a(aCity).SetAsString(r.city);
    a(aPostcode).SetAsString(r.postcode);
    a(aTelephone).SetAsString(r.telephone);
    a(aMobile).SetAsString(r.mobile);
    a(aOccupation).SetAsString(r.occupation);
    a(aTransactionNumber).SetAsString(r.transactionNumber);
    a(aGroup).SetAsString(r.group);
    if (!r.payVia.isEmpty())
        a(aPayVia).SetAsString(r.payVia);
    a(aState).SetAsString(r.state);
    if (r.indemnityDate > 0)
        a(aIndemnityDate).SetAsDateTime(r.indemnityDate);
    a(aComment).SetAsString(r.comment.isEmpty() ? m_history.line(r) : r.comment);
    if (!r.lastAction.isEmpty()) {
        a(aLastAction).SetAsString(r.lastAction);
        if (r.lastAction == QLatin1String("ChangeDetails") || r.lastAction == QLatin1String("NewCard"))
            a(aCardPrinted).SetAsBoolean(false);
    }
    a(aAmountDue).SetAsFloat(r.amount);
    // Minors and e-mail takers are stored as true or left empty, never as false.
    if (r.under18)
        a(aUnder18).SetAsBoolean(true);
    if (r.useEmail)
        a(aUseEmail).SetAsBoolean(true);
    a(aVellarnNotice).SetAsBoolean(r.vellarnNotice);
    if (r.expiry != 0)
        a(aExpiryMonth).SetAsDateTime(r.expiry);
    if (r.printVellarn || r.lastAction.contains(QLatin1String("Print"))
        || r.lastAction.contains(QLatin1String("Contributing")))
        a(aPrintVellarn).SetAsBoolean(true);
    else if (!r.subClass.isEmpty())
        a(aPrintVellarn).SetAsBoolean(false);
    if (r.datePaid != 0)
        a(aDatePaid).SetAsDateTime(r.datePaid);
    if (r.cardPrinted)
        a(aCardPrinted).SetAsBoolean(true);
    if (!r.subClass.isEmpty())
        a(aSubClass).SetAsString(r.subClass);
    if (!r.minorDob.isEmpty())
        a(aMinorDob).SetAsString(r.minorDob);
    if (!r.minorParentName.isEmpty())
        a(aMinorParentName).SetAsString(r.minorParentName.left(20));
    bool ok = false;
    const int parent = r.minorParentNumber.toInt(&ok);
    if (ok && parent > 0)
        a(aMinorParentNumber).SetAsInteger(parent);
    table.Post();
    return true;
}

TdmMRVA::MemberCounts TdmMRVA::CountMembers()
{
    m_counts = {};
    if (!cdsMembers.Active())
        return m_counts;
    // Every member, those the filter hides too, without moving the current record. Counted
    // after every load and fetch: the members' searched texts are folded then too, and the
    // same walk tells what the search text holds of them.
    SearchBounds bounds;
    cdsMembers.ForEachRecordUnordered([this, &bounds] {
        if (!f.indemnityDate->IsNull() && f.indemnityDate->AsDateTime() == NzMemberMarker)
            ++m_counts.newZealand;
        else
            ++m_counts.australian;
        const quint64 stamp = cdsMembers.RecordStamp();
        if (stamp == 0)
            return;
        bounds.lowest = std::min(bounds.lowest, stamp);
        bounds.highest = std::max(bounds.highest, stamp);
        ++bounds.count;
        bounds.held += m_search.Holds(stamp);
    });
    prepareSearchText(bounds);
    return m_counts;
}

int TdmMRVA::FetchRegistry(bool test)
{
    ImportRunning = true;
    m_fetchFailureCause.clear();
    m_listCheck = {};
    const QString savedIndex = cdsMembers.IndexName();
    ControlsDisabler still(cdsMembers);
    int count = 0;
    auto finish = [&]() {
        cdsMembers.SetIndexName(savedIndex);
        ImportRunning = false;
        cdsMembers.First();
        if (count < 1) {
            // Back to the last import that brought records: the members deleted above return.
            count = -1;
            cdsMembers.CancelUpdates();
            cdsMembers.First();
            if (m_fetchFailureCause.isEmpty())
                m_fetchFailureCause = QStringLiteral("The answer held no member records");
        } else {
            cdsMembers.MergeChangeLog();
        }
    };
    // A fetch that fails part way takes back what it did to the members, and its failure goes on.
    auto finishOnFailure = qScopeGuard([&] {
        count = 0;
        try {
            finish();
        } catch (...) {
            // The fetch's own failure is the one reported; a second one must not end the program.
        }
    });
    cdsMembers.SetIndexName(QString());
    const int held = CountMembers().australian;
    RegistryProgress progress;
    const RegistryWaiting whileWaiting = WhileWaiting ? [&](const RegistryProgress &p) {
        progress = p;
        return WhileWaiting(p);
    } : RegistryWaiting();
    const RegistryDownloadRequest request{Connection, m_fetchUser, m_fetchPwd, RegistryDataSetName(test), whileWaiting};
    // The members stay as they are until the whole answer is in and looks like a list.
    const QByteArrayList lines = DownloadRegistryTextAU(m_http, request, m_prompter, &m_fetchFailureCause);
    if (!lines.isEmpty()) {
        const int stored = StoreCheckedList(cdsMembers, lines, RegistryKind::Australia, held, *this, m_prompter,
                                            m_listCheck, ConfirmSmallerList, progress, WhileWaiting);
        if (stored >= 0)
            count = stored;
        else if (m_listCheck.verdict != MemberListVerdict::NoRecords)
            m_fetchFailureCause = MemberListRefusalBrief(m_listCheck);
    }
    finishOnFailure.dismiss();
    finish();
    return count;
}
