#include "dmMRVNZREG.h"

#include "RegistryDownload.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

TdmMRVNZ::TdmMRVNZ(Prompter &prompter, Clock &clock, Http &http) : m_prompter(prompter), m_clock(clock), m_http(http)
{
    cdsMembers.Name = QStringLiteral("cdsMembers");
    DeclareRegistryFields(cdsMembers, false);
    cdsMembers.AfterInsert = [this](TClientDataSet &t) { cdsMembersAfterInsert(t); };
    cdsMembers.BeforePost = [this](TClientDataSet &t) { tbTNRegBeforePost(t); };
}

void TdmMRVNZ::PrepareNzBuffer(const QString &bufferFileName, const QString &fetchUser, const QString &fetchPwd)
{
    m_fetchUser = fetchUser;
    m_fetchPwd = fetchPwd;
    m_fetchAddress = ComposeFetchAddress(Connection.host, fetchUser, fetchPwd);

    const QString xmlName = ChangeFileExt(bufferFileName, QStringLiteral(".xml"));
    if (!QFileInfo::exists(bufferFileName) && !QFileInfo::exists(xmlName))
        WriteTextFileLines(xmlName, EmptyRegistryXmlLines(false), FileAccess::Shared);

    cdsMembers.Close();
    DefineRegistryIndexes(cdsMembers, false);
    cdsMembers.SetIndexName(QStringLiteral("iTransaction DateDescending"));
    try {
        LoadTableFile(cdsMembers, bufferFileName, m_prompter);
    } catch (const TollwardError &e) {
        m_prompter.error(e.message());
    }
    QFile::remove(xmlName);
    if (!cdsMembers.Active()) {
        // The fields declared in the constructor survive a failed load: only the table is made.
        cdsMembers.FieldDefs().Clear();
        cdsMembers.CreateDataSet();
    }
}

int TdmMRVNZ::FetchNzRegistry(bool test, int heldMembers)
{
    ImportRunning = true;
    m_listCheck = {};
    const QString savedIndex = cdsMembers.IndexName();
    ControlsDisabler still(cdsMembers);
    int count = 0;
    auto finish = [&]() {
        cdsMembers.SetIndexName(savedIndex);
        ImportRunning = false;
        cdsMembers.First();
        cdsMembers.MergeChangeLog();
    };
    // A fetch that fails part way puts the members' order back, and its failure goes on.
    auto finishOnFailure = qScopeGuard([&] {
        try {
            finish();
        } catch (...) {
            // The fetch's own failure is the one reported; a second one must not end the program.
        }
    });
    cdsMembers.SetIndexName(QString());
    cdsMembers.SetFiltered(false); // the buffer's filter has no criteria: every record shows
    RegistryProgress progress;
    const RegistryWaiting whileWaiting = WhileWaiting ? [&](const RegistryProgress &p) {
        progress = p;
        return WhileWaiting(p);
    } : RegistryWaiting();
    const RegistryDownloadRequest request{Connection, m_fetchUser, m_fetchPwd, RegistryDataSetName(test), whileWaiting};
    const QByteArrayList lines = DownloadRegistryTextNZ(m_http, request);
    const int stored = StoreCheckedList(cdsMembers, lines, RegistryKind::NewZealand, heldMembers, *this, m_prompter,
                                        m_listCheck, ConfirmSmallerList, progress, WhileWaiting);
    if (stored >= 0) {
        count = stored;
    } else if (m_listCheck.verdict != MemberListVerdict::NoRecords) {
        finish();
        finishOnFailure.dismiss();
        return 0;
    }
    finishOnFailure.dismiss();
    finish();
    // An answer without members (a maintenance page, a proxy's page) must not replace the
    // New Zealand members the registry holds: it is a failed download like the others.
    if (count < 1)
        throw TollwardError(QStringLiteral("Fetch from ") + FetchAddressWithoutCredentials(Connection.host)
                            + RegistryDataSetName(test)
                            + QStringLiteral(" returned no member records - is the New Zealand registry "
                                             "website down for maintenance, and are the Windows firewall and "
                                             "any anti-virus programs correctly configured?"));
    return count;
}

bool TdmMRVNZ::ParseRegistryRecord(QByteArrayView text, QString &error)
{
    return ParseRegistryText(text, RegistryKind::NewZealand, m_record, error);
}

bool TdmMRVNZ::ApplyRegistryRecord(TClientDataSet &table)
{
    const RegistryRecord &r = m_record;
    auto field = [&table](const char *name) -> TField & { return table.FieldByName(QString::fromLatin1(name)); };
    table.Append();
    field("Transaction Date").SetAsDateTime(r.transactionDate);
    field("Member Number").SetAsInteger(r.memberNumber);
    field("First Name").SetAsString(r.firstName);
    field("Last Name").SetAsString(r.lastName);
    field("MRV Name").SetAsString(r.mrvName);
    field("Email").SetAsString(r.email);
    field("Address 1").SetAsString(r.address1);
    field("Address 2").SetAsString(r.address2);
    field("Suburb").SetAsString(r.suburb);
    field("City").SetAsString(r.city);
    field("Postcode").SetAsString(r.postcode);
    field("Telephone").SetAsString(r.telephone);
    field("Mobile").SetAsString(r.mobile);
    field("Occupation").SetAsString(r.occupation);
    field("Transaction #").SetAsString(r.transactionNumber);
    field("Group").SetAsString(r.group);
    field("Pay Via").SetAsString(r.payVia);
    field("Comment").SetAsString(r.comment.isEmpty() ? m_history.line(r) : r.comment);
    if (!r.lastAction.isEmpty()) {
        field("Last Action").SetAsString(r.lastAction);
        if (r.lastAction == QLatin1String("NewCard"))
            field("Card Printed").SetAsBoolean(false);
    }
    field("Amount Due").SetAsFloat(r.amount);
    field("Under 18").SetAsBoolean(r.under18);
    field("Use Email").SetAsBoolean(r.useEmail);
    if (r.expiry != 0)
        field("Expiry Month").SetAsDateTime(r.expiry);
    if (r.printVellarn || r.lastAction.startsWith(QLatin1String("Vellarn")))
        field("Print Vellarn").SetAsBoolean(true);
    if (r.datePaid != 0)
        field("Date Paid").SetAsDateTime(r.datePaid);
    if (r.cardPrinted)
        field("Card Printed").SetAsBoolean(true);
    if (r.seneschal)
        field("Seneschal").SetAsBoolean(true);
    table.Post();
    return true;
}

void TdmMRVNZ::cdsMembersAfterInsert(TClientDataSet &table)
{
    // The buffer is only filled by its own import, so it never adds the manual-insert comment;
    // an imported record sets its own transaction date at once.
    if (ImportRunning)
        return;
    table.FieldByName(QStringLiteral("Transaction Date")).SetAsDateTime(DateTimeFromQDateTime(m_clock.now()));
}

void TdmMRVNZ::tbTNRegBeforePost(TClientDataSet &table)
{
    if (table.FieldByName(QStringLiteral("Last Name")).AsString().isEmpty()
        && table.FieldByName(QStringLiteral("First Name")).AsString().isEmpty()
        && table.FieldByName(QStringLiteral("Member Number")).AsString().isEmpty())
        throw SilentAbort();
    table.FieldByName(QStringLiteral("Fetched")).SetAsBoolean(false);
}
