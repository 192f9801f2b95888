#include "RegistryFetch.h"

#include "RegistryDownload.h"
#include "dmMRVAReg.h"
#include "dmMRVNZREG.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/TollwardError.h"
#include "util/mrvnzUtils.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QVariant>
#include <vector>

// The stored values of the New Zealand members the registry holds, so that a failed New
// Zealand download does not leave the registry without them.
struct RegistryFetch::NzSnapshot {
    std::vector<QVariantList> records;
};

namespace {

using NzSnapshot = RegistryFetch::NzSnapshot;

NzSnapshot takeNzSnapshot(TdmMRVA &registry)
{
    NzSnapshot snapshot;
    TClientDataSet &table = registry.cdsMembers;
    if (!table.Active())
        return snapshot;
    ControlsDisabler still(table);
    registry.SetRegistryFilter(QString());
    TField &indemnity = table.FieldByName(QStringLiteral("Indemnity Date"));
    for (table.First(); !table.Eof(); table.Next()) {
        if (indemnity.IsNull() || indemnity.AsDateTime() != NzMemberMarker)
            continue;
        QVariantList values;
        for (TField *field : table.Fields())
            if (field->FieldKind() == TFieldKind::fkData)
                values << field->Value();
        snapshot.records.push_back(std::move(values));
    }
    table.First();
    return snapshot;
}

void restoreNzSnapshot(TdmMRVA &registry, const NzSnapshot &snapshot)
{
    TClientDataSet &table = registry.cdsMembers;
    ControlsDisabler still(table);
    TField &indemnity = table.FieldByName(QStringLiteral("Indemnity Date"));
    table.First();
    while (!table.Eof()) {
        if (!indemnity.IsNull() && indemnity.AsDateTime() == NzMemberMarker)
            table.Delete();
        else
            table.Next();
    }
    for (const QVariantList &values : snapshot.records) {
        table.Append();
        int i = 0;
        for (TField *field : table.Fields())
            if (field->FieldKind() == TFieldKind::fkData && i < values.size())
                field->SetValue(values[i++]);
        table.Post();
    }
    table.First();
}

} // namespace

RegistryFetch::RegistryFetch(TdmMRVA &registry, TdmMRVNZ &nzRegistry, Prompter &prompter, Clock &clock)
    : m_registry(registry), m_nzRegistry(nzRegistry), m_prompter(prompter), m_clock(clock)
{}

void RegistryFetch::setStatus(const QString &text)
{
    m_status = text;
    if (SetStatusText)
        SetStatusText(text);
}

namespace {

// A download that does not look like a member list, or holds too few members, is refused.
bool refusedList(const MemberListCheck &check)
{
    return check.verdict == MemberListVerdict::NotAList || check.verdict == MemberListVerdict::TooFew;
}

// While a fetch runs, the modules ask the fetch's caller about a smaller list, noting that they
// asked: a refused list the steward was asked about needs no second message.
class SmallerListQuestions {
public:
    SmallerListQuestions(TdmMRVA &registry, TdmMRVNZ &nzRegistry,
                         const std::function<bool(const MemberListCheck &, RegistryKind)> &confirm)
        : m_registry(registry), m_nzRegistry(nzRegistry)
    {
        if (!confirm)
            return;
        m_registry.ConfirmSmallerList = [this, confirm](const MemberListCheck &check) {
            askedAu = true;
            return confirm(check, RegistryKind::Australia);
        };
        m_nzRegistry.ConfirmSmallerList = [this, confirm](const MemberListCheck &check) {
            askedNz = true;
            return confirm(check, RegistryKind::NewZealand);
        };
    }
    ~SmallerListQuestions()
    {
        m_registry.ConfirmSmallerList = nullptr;
        m_nzRegistry.ConfirmSmallerList = nullptr;
    }
    SmallerListQuestions(const SmallerListQuestions &) = delete;
    SmallerListQuestions &operator=(const SmallerListQuestions &) = delete;

    bool askedAu = false;
    bool askedNz = false;

private:
    TdmMRVA &m_registry;
    TdmMRVNZ &m_nzRegistry;
};

} // namespace

int RegistryFetch::Run(bool test, bool &fetchedData)
{
    m_auCount = 0;
    m_missing.clear();
    m_refused = false;
    setStatus(QStringLiteral("Updating from registry (time for a cuppa?)..."));
    const NzSnapshot nzBefore = takeNzSnapshot(m_registry);
    SmallerListQuestions questions(m_registry, m_nzRegistry, ConfirmSmallerList);

    const int auCount = fetchAustralia(test, nzBefore, questions.askedAu);
    m_auCount = auCount;
    appendStatus(QStringLiteral("..."));
    appendStatus(QStringLiteral("."));
    ExtendRecentRenewals();
    appendStatus(QStringLiteral("."));
    const int nzCount = fetchNewZealand(test, nzBefore, questions.askedNz);

    const int total = auCount + nzCount;
    if (m_missing.isEmpty())
        setStatus(QStringLiteral("Fetched ") + QString::number(total) + QStringLiteral(" records (done!)"));
    else
        setStatus(QStringLiteral("Fetched ") + QString::number(total) + QStringLiteral(" records - NOT complete: ")
                  + m_missing.join(QStringLiteral("; ")));
    fetchedData = total > 0;
    return total;
}

void RegistryFetch::cancelled(const QString &text)
{
    setStatus(text);
    m_prompter.information(text);
}

int RegistryFetch::fetchAustralia(bool test, const NzSnapshot &nzBefore, const bool &asked)
{
    // The rollback of a failed Australian download takes back the New Zealand members and the
    // expiry extensions of the last fetch with the deleted records; a fetch that ends there
    // puts them back.
    const auto putBack = [&]() {
        ExtendRecentRenewals();
        restoreNzSnapshot(m_registry, nzBefore);
    };
    int auCount = 0;
    auto putBackOnFailure = qScopeGuard([&] {
        try {
            putBack();
        } catch (...) {
            // The download's own failure is the one reported; a second one must not end the program.
        }
    });
    try {
        auCount = m_registry.FetchRegistry(test);
    } catch (const FetchCancelled &) {
        putBackOnFailure.dismiss();
        putBack();
        cancelled(QStringLiteral("The registry fetch was cancelled: the registry is as it was before."));
        throw;
    }
    putBackOnFailure.dismiss();
    if (auCount != -1)
        return auCount;

    const MemberListCheck &check = m_registry.ListCheck();
    if (refusedList(check)) {
        m_refused = true;
        if (!asked)
            m_prompter.warning(MemberListRefusal(check, RegistryKind::Australia));
    } else {
        m_prompter.error(QStringLiteral("No valid data returned from AU Registry website.\r\nThis is probably "
                                        "due to a security access restriction\r\n - please contact ")
                         + SupportEmail()
                         + QStringLiteral(" NOW with precise details of \r\n this message along with a copy of "
                                          "your tollward.ini fule.\r\n")
                         + m_registry.FetchFailureCause());
    }
    m_missing << QStringLiteral("Australian members not updated (") + m_registry.FetchFailureCause() + QLatin1Char(')');
    return 0;
}

int RegistryFetch::fetchNewZealand(bool test, const NzSnapshot &nzBefore, const bool &asked)
{
    int nzCount = 0;
    // The New Zealand members of before are not lost to an unreachable server.
    auto restoreNzOnFailure = qScopeGuard([&] {
        try {
            restoreNzSnapshot(m_registry, nzBefore);
        } catch (...) {
            // The download's own failure is the one reported; a second one must not end the program.
        }
    });
    try {
        nzCount = AppendNzMembers(test, int(nzBefore.records.size()));
    } catch (const FetchCancelled &) {
        restoreNzOnFailure.dismiss();
        restoreNzSnapshot(m_registry, nzBefore);
        cancelled(QStringLiteral("The registry fetch was cancelled: the Australian members were updated, "
                                 "the New Zealand members are as they were before."));
        throw;
    }
    restoreNzOnFailure.dismiss();
    const MemberListCheck &nzCheck = m_nzRegistry.ListCheck();
    if (refusedList(nzCheck)) {
        restoreNzSnapshot(m_registry, nzBefore);
        m_refused = true;
        if (!asked)
            m_prompter.warning(MemberListRefusal(nzCheck, RegistryKind::NewZealand));
        m_missing << QStringLiteral("New Zealand members not updated (") + MemberListRefusalBrief(nzCheck)
                         + QLatin1Char(')');
    }
    return nzCount;
}

int RegistryFetch::ExtendRecentRenewals()
{
    TClientDataSet &table = m_registry.cdsMembers;
    ControlsDisabler still(table);
    // Walk every record in stored order: under an index on Expiry Month an extended record
    // would move behind the cursor's path, and the records it jumped over would be missed;
    // a filter typed by the user must not keep a member from being extended.
    struct StoredOrder {
        TClientDataSet &table;
        const QString index = table.IndexName();
        const bool filtered = table.Filtered();
        explicit StoredOrder(TClientDataSet &t) : table(t)
        {
            table.SetFiltered(false);
            table.SetIndexName(QString());
        }
        ~StoredOrder()
        {
            if (table.State() == TDataSetState::dsEdit)
                table.Cancel(); // a post that failed
            table.SetIndexName(index);
            table.SetFiltered(filtered);
            table.First();
        }
    } storedOrder(table);
    const TDateTime today = DateTimeFromQDate(m_clock.now().date());
    TField &expiry = table.FieldByName(QStringLiteral("Expiry Month"));
    TField &transaction = table.FieldByName(QStringLiteral("Transaction Date"));
    TField &indemnity = table.FieldByName(QStringLiteral("Indemnity Date"));
    int extended = 0;
    for (table.First(); !table.Eof(); table.Next()) {
        if (indemnity.IsNull())
            continue; // without an indemnity date nothing is renewed
        const TDateTime expiryMonth = expiry.AsDateTime();
        if (today > expiryMonth && transaction.AsDateTime() > today - 35 && expiryMonth < indemnity.AsDateTime() + 60) {
            table.Edit();
            expiry.SetAsDateTime(today + 30);
            table.Post();
            ++extended;
        }
    }
    return extended;
}

int RegistryFetch::AppendNzMembers(bool test, int heldMembers)
{
    // The buffer's files live in a folder of their own, gone when the fetch ends.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw TollwardError(QStringLiteral("Cannot create a temporary folder for the New Zealand registry."));
    const QString bufferFile = QDir(folder.path()).filePath(QString::fromLatin1(NzBufferFileName));
    m_nzRegistry.PrepareNzBuffer(bufferFile, m_registry.FetchUser(), m_registry.FetchPwd());
    appendStatus(QStringLiteral("."));
    const int count = m_nzRegistry.FetchNzRegistry(test, heldMembers);
    appendStatus(QStringLiteral(".."));

    TClientDataSet &buffer = m_nzRegistry.cdsMembers;
    TClientDataSet &table = m_registry.cdsMembers;
    {
        ControlsDisabler still(table);
        TField &indemnity = table.FieldByName(QStringLiteral("Indemnity Date"));
        for (buffer.First(); !buffer.Eof(); buffer.Next()) {
            table.Append();
            for (TField *source : buffer.Fields()) {
                if (source->FieldKind() != TFieldKind::fkData)
                    continue;
                TField *target = table.FindField(source->FieldName());
                if (!target || target->FieldKind() != TFieldKind::fkData)
                    continue; // Seneschal is calculated here
                try {
                    target->SetValue(source->Value());
                } catch (const TollwardError &) {
                    // a value this field cannot take: the next field goes on
                }
            }
            indemnity.SetAsDateTime(NzMemberMarker);
            table.Post();
        }
        table.First();
    }
    buffer.Close();
    QFile::remove(bufferFile);
    return count;
}
