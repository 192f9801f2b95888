#pragma once
// The fetch as the Fetch button runs it: the Australian download replacing the
// registry, the expiry of recent renewals extended, the New Zealand members appended.
// The window and tollward-data both run it; the clear-filter step of the sign-in
// screen stays with the window.
#include "RegistryListCheck.h"

#include <QString>
#include <QStringList>
#include <functional>

class Clock;
class Prompter;
class TdmMRVA;
class TdmMRVNZ;

inline constexpr char NzBufferFileName[] = "mrvnzMembers-Tollward.dat";

class RegistryFetch {
public:
    RegistryFetch(TdmMRVA &registry, TdmMRVNZ &nzRegistry, Prompter &prompter, Clock &clock);

    // The set-status-text operation; the window repaints there.
    std::function<void(const QString &text)> SetStatusText;
    // Asked when a country's download holds fewer than half the members of that country
    // the registry holds: true takes it all the same. Unset, such a download is refused.
    std::function<bool(const MemberListCheck &check, RegistryKind country)> ConfirmSmallerList;
    QString StatusText() const { return m_status; }

    // The Australian download, the recent renewals extended, the New Zealand members
    // appended, the status text telling each. fetchedData is set to whether records came; it is
    // left as it was when the New Zealand download fails, whose error then propagates. A
    // cancelled download ends the fetch with the registry's members put back: the status
    // text and an information message say so, then FetchCancelled propagates.
    int Run(bool test, bool &fetchedData);
    // The Australian records the last Run brought: 0 when its download brought none.
    int AustralianCount() const { return m_auCount; }
    // What the last Run left as it was, one entry per country, in words: empty when both
    // countries were fetched. The final status text names them.
    QStringList Missing() const { return m_missing; }
    // Whether a country's download was refused as not looking like a member list.
    bool Refused() const { return m_refused; }

    // Members whose membership ran out but who renewed recently stay current for 30 days.
    int ExtendRecentRenewals();
    // Fetches the New Zealand members and appends them to the registry; their number.
    // heldMembers: the New Zealand members the registry held before the fetch, against
    // which the download is checked.
    int AppendNzMembers(bool test, int heldMembers = 0);

    // The New Zealand members held before a fetch, put back when their download fails.
    struct NzSnapshot;

private:
    // The steps of Run; asked: whether the steward was asked about that country's smaller list.
    int fetchAustralia(bool test, const NzSnapshot &nzBefore, const bool &asked);
    int fetchNewZealand(bool test, const NzSnapshot &nzBefore, const bool &asked);
    // A cancelled download, told on the status line and in a message.
    void cancelled(const QString &text);
    void setStatus(const QString &text);
    void appendStatus(const QString &text) { setStatus(m_status + text); }

    TdmMRVA &m_registry;
    TdmMRVNZ &m_nzRegistry;
    Prompter &m_prompter;
    Clock &m_clock;
    QString m_status;
    int m_auCount = 0;
    QStringList m_missing;
    bool m_refused = false;
};
