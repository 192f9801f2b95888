#pragma once
// The fetch as the Fetch button runs it: the Australian download replacing the
// registry, the expiry of recent renewals extended, the New Zealand members appended.
// The window and tollward-data both run it; the clear-filter step of the sign-in
// screen stays with the window.
#include <QString>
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
    QString StatusText() const { return m_status; }

    // Steps 3 to 9 of the Fetch button. fetchedData is set to whether records came; it is
    // left as it was when the New Zealand download fails, whose error then propagates. A
    // cancelled download ends the fetch with the registry's members put back: the status
    // text and an information message say so, then FetchCancelled propagates.
    int Run(bool test, bool &fetchedData);
    // The Australian records the last Run brought: 0 when its download brought none.
    int AustralianCount() const { return m_auCount; }

    // Members whose membership ran out but who renewed recently stay current for 30 days.
    int ExtendRecentRenewals();
    // Fetches the New Zealand members and appends them to the registry; their number.
    int AppendNzMembers(bool test);

private:
    void setStatus(const QString &text);
    void appendStatus(const QString &text) { setStatus(m_status + text); }

    TdmMRVA &m_registry;
    TdmMRVNZ &m_nzRegistry;
    Prompter &m_prompter;
    Clock &m_clock;
    QString m_status;
    int m_auCount = 0;
};
