#include "dmMRVAReg.h"

#include "RegistryDownload.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/TollwardError.h"
#include "platform/VersionInfo.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QFileInfo>
#include <cmath>

namespace {

const QString kKingdom = QStringLiteral("Quellmark");

// The Australian fields ApplyRegistryRecord writes, looked up once per table.
enum ApplyField {
    aTransactionDate, aMemberNumber, aFirstName, aLastName, aMrvName, aEmail, aAddress1, aAddress2, aSuburb,
    aCity, aPostcode, aTelephone, aMobile, aOccupation, aTransactionNumber, aGroup, aPayVia, aState,
    aIndemnityDate, aComment, aLastAction, aCardPrinted, aAmountDue, aUnder18, aUseEmail, aVellarnNotice,
    aExpiryMonth, aPrintVellarn, aDatePaid, aSubClass, aMinorDob, aMinorParentName, aMinorParentNumber,
    aFieldCount
};
const char *const kApplyNames[aFieldCount] = {
    "Transaction Date", "Member Number", "First Name", "Last Name", "MRV Name", "Email", "Address 1", "Address 2",
    "Suburb", "City", "Postcode", "Telephone", "Mobile", "Occupation", "Transaction #", "Group", "Pay Via", "State",
    "Indemnity Date", "Comment", "Last Action", "Card Printed", "Amount Due", "Under 18", "Use Email",
    "Vellarn Notice", "Expiry Month", "Print Vellarn", "Date Paid", "Sub Class", "Minor DOB", "Minor Parent Name",
    "Minor Parent Number"};

} // namespace

TdmMRVA::TdmMRVA(Prompter &prompter, Clock &clock, Http &http) : m_prompter(prompter), m_clock(clock), m_http(http)
{
    cdsMembers.Name = QStringLiteral("cdsMembers");
    DeclareRegistryFields(cdsMembers, true);
    cdsMembers.AddField(QStringLiteral("FullName"), TFieldType::ftString, 70, TFieldKind::fkCalculated);
    cdsMembers.AddField(QStringLiteral("MembershipType"), TFieldType::ftString, 50, TFieldKind::fkCalculated);
    cdsMembers.AddField(QStringLiteral("ExpiryDate"), TFieldType::ftString, 40, TFieldKind::fkCalculated);
    cdsMembers.AddField(QStringLiteral("Seneschal"), TFieldType::ftBoolean, 0, TFieldKind::fkCalculated);
    TField &indemnityExpiry =
        cdsMembers.AddField(QStringLiteral("IndemnityExpiry"), TFieldType::ftString, 20, TFieldKind::fkCalculated);
    indemnityExpiry.Visible = false;
    // cdsMembersIndemnityExpiryGetText: New Zealand members have no Australian indemnity.
    indemnityExpiry.OnGetText = [](TField &field, QString &text, bool) {
        text = field.DataSet().FieldByName(QStringLiteral("Indemnity Date")).AsDateTime() >= 0
            ? field.AsString()
            : QStringLiteral("      NZ");
    };
    // cdsMembersVellarnNoticeGetText: a grid shows only the members without a notice.
    cdsMembers.FieldByName(QStringLiteral("Vellarn Notice")).OnGetText = [](TField &field, QString &text,
                                                                             bool displayText) {
        text = displayText && !field.IsNull() && field.AsBoolean() ? QString() : field.AsString();
    };
    cdsMembers.OnCalcFields = [this](TClientDataSet &t) { cdsMembersCalcFields(t); };
    cdsMembers.AfterInsert = [this](TClientDataSet &t) { cdsMembersAfterInsert(t); };
    cdsMembers.BeforePost = [this](TClientDataSet &t) { tbTNRegBeforePost(t); };
    cdsMembers.OnFilterRecord = [this](TClientDataSet &t, bool &accept) { tbTNRegFilterRecord(t, accept); };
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
    m_fetchUser = fetchUser;
    m_fetchPwd = fetchPwd;
    m_fetchAddress = ComposeFetchAddress(Connection.host, m_fetchUser, m_fetchPwd);
    buildOfficerList();

    const QString xmlName = ChangeFileExt(registryFileName, QStringLiteral(".xml"));
    if (!QFileInfo::exists(registryFileName) && !QFileInfo::exists(xmlName)) {
        m_prompter.information(QStringLiteral("The data file ") + registryFileName
                               + QStringLiteral(" does not exist.\r\nCreating and using an empty copy."));
        try {
            WriteTextFileLines(xmlName, EmptyRegistryXmlLines(true));
        } catch (const TollwardError &e) {
            m_prompter.error(e.message());
        }
    }

    cdsMembers.Close();
    DefineRegistryIndexes(cdsMembers, true);
    cdsMembers.SetIndexName(QStringLiteral("iTransaction DateDescending"));
    try {
        LoadTableFile(cdsMembers, registryFileName, m_prompter);
    } catch (const TollwardError &e) {
        m_prompter.error(e.message());
    }
    if (!cdsMembers.Active()) {
        // Nothing readable: the registry starts empty, with its own fields.
        DeclareRegistryFields(cdsMembers, true);
        cdsMembers.CreateDataSet();
    }
    bindFieldPointers();
    m_applyTable = nullptr;
    m_expiryTexts.clear();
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

void TdmMRVA::cdsMembersAfterInsert(TClientDataSet &table)
{
    const QDateTime now = m_clock.now();
    table.FieldByName(QStringLiteral("Transaction Date")).SetAsDateTime(DateTimeFromQDateTime(now));
    if (!ImportRunning)
        table.FieldByName(QStringLiteral("Comment"))
            .SetAsString(FormatDateTime(ShortDateFormat(), DateTimeFromQDate(now.date()))
                         + QStringLiteral(": \r\nInserted manually\r\n"));
}

void TdmMRVA::tbTNRegBeforePost(TClientDataSet &table)
{
    if (table.FieldByName(QStringLiteral("Last Name")).AsString().isEmpty()
        && table.FieldByName(QStringLiteral("First Name")).AsString().isEmpty()
        && table.FieldByName(QStringLiteral("Member Number")).AsString().isEmpty())
        throw SilentAbort();
    table.FieldByName(QStringLiteral("Fetched")).Clear();
}

const QString &TdmMRVA::expiryFilterText(const TField &field)
{
    const QString format = ShortDateFormat();
    if (format != m_expiryTextsFormat) {
        m_expiryTexts.clear();
        m_expiryTextsFormat = format;
    }
    const TDateTime value = field.AsDateTime();
    const qint64 key = qint64(std::llround(value * 1440.0));
    auto it = m_expiryTexts.find(key);
    if (it == m_expiryTexts.end())
        it = m_expiryTexts.insert(key, field.AsString());
    return *it;
}

void TdmMRVA::tbTNRegFilterRecord(TClientDataSet &, bool &accept)
{
    if (m_filterText.isEmpty()) {
        accept = true;
        return;
    }
    QString scratch;
    TField *const searched[] = {f.lastName, f.firstName, f.mrvName,           f.email,
                                f.telephone, f.city,     f.transactionNumber, f.memberNumber};
    for (TField *field : searched) {
        if (field && ContainsTextNoCase(m_filterText, field->TextView(scratch))) {
            accept = true;
            return;
        }
    }
    accept = f.expiryMonth && !f.expiryMonth->IsNull()
        && ContainsTextNoCase(m_filterText, expiryFilterText(*f.expiryMonth));
}

void TdmMRVA::SetRegistryFilter(const QString &filterText)
{
    TControlsDisabler still(cdsMembers);
    cdsMembers.SetFiltered(false);
    m_filterText = filterText;
    cdsMembers.SetFiltered(true);
    cdsMembers.First();
}

bool TdmMRVA::ParseRegistryRecord(const QString &text, QString &error)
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
    a(aComment).SetAsString(r.comment.isEmpty() ? RegistryHistoryLine(r) : r.comment);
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

int TdmMRVA::FetchRegistry(bool test)
{
    ImportRunning = true;
    const QString savedIndex = cdsMembers.IndexName();
    TControlsDisabler still(cdsMembers);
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
        } else {
            cdsMembers.MergeChangeLog();
        }
    };
    try {
        cdsMembers.SetIndexName(QString());
        SetRegistryFilter(QString());
        cdsMembers.First();
        while (!cdsMembers.Eof())
            cdsMembers.Delete();
        RegistryDownloadRequest request{Connection, m_fetchUser, m_fetchPwd, RegistryDataSetName(test), WhileWaiting};
        const QStringList lines = DownloadRegistryTextAU(m_http, request, m_prompter);
        count = ImportRegistryLines(cdsMembers, lines, *this, m_prompter);
    } catch (...) {
        if (cdsMembers.State() == TDataSetState::dsInsert || cdsMembers.State() == TDataSetState::dsEdit)
            cdsMembers.Cancel();
        count = 0;
        finish();
        throw;
    }
    finish();
    return count;
}
