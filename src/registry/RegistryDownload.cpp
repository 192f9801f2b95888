#include "RegistryDownload.h"

#include "RegistryListCheck.h"

#include "platform/Http.h"
#include "platform/Prompter.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <memory>

namespace {

HttpRequest makeRequest(const RegistryDownloadRequest &r, const QString &userAgent)
{
    HttpRequest request;
    request.url = FetchAddressWithoutCredentials(r.connection.host) + r.dataSet;
    request.userName = r.user;
    request.password = r.password;
    request.caFile = r.connection.caFile;
    request.userAgent = userAgent;
    request.limits = r.connection.limits;
    return request;
}

// Counts the records of an answer as its bytes arrive, so the progress can name them. Only
// for the progress: the fetch decides on the lines of the whole answer.
class ArrivingRecords {
public:
    explicit ArrivingRecords(RegistryKind kind) : m_kind(kind), m_counter(kind) {}

    int update(QByteArrayView body)
    {
        if (body.size() < m_seen) // a new try starts again from nothing
            *this = ArrivingRecords(m_kind);
        qsizetype start = m_seen;
        for (qsizetype i = m_seen; i < body.size(); ++i) {
            const char c = body[i];
            if (c != '\r' && c != '\n')
                continue;
            m_partial += body.sliced(start, i - start);
            if (!(c == '\n' && m_afterCr))
                m_counter.addLine(m_partial);
            m_partial.clear();
            m_afterCr = c == '\r';
            start = i + 1;
        }
        if (start < body.size()) {
            m_partial += body.sliced(start);
            m_afterCr = false;
        }
        m_seen = body.size();
        return m_counter.counts().records;
    }

private:
    RegistryKind m_kind;
    RegistryListCounter m_counter;
    QByteArray m_partial;
    qsizetype m_seen = 0;
    bool m_afterCr = false;
};

HttpWaiting waitingFor(const RegistryDownloadRequest &request, RegistryKind kind,
                       std::shared_ptr<ArrivingRecords> records)
{
    if (!request.whileWaiting)
        return {};
    return [whileWaiting = request.whileWaiting, kind, records](const HttpProgress &http) {
        RegistryProgress progress;
        progress.country = kind;
        progress.received = http.received;
        progress.total = http.total;
        progress.records = records->update(http.body);
        return whileWaiting(progress);
    };
}

const QString kFirewallHint = QStringLiteral(
    "\r\n- are the Windows firewall and any anti-virus programs correctly configured?");

} // namespace

QByteArrayList DownloadRegistryTextAU(Http &http, const RegistryDownloadRequest &request, Prompter &prompter,
                                      QString *failureCause)
{
    const auto records = std::make_shared<ArrivingRecords>(RegistryKind::Australia);
    const HttpResponse response = http.get(makeRequest(request, QStringLiteral("MRVAReg Tollward")),
                                           waitingFor(request, RegistryKind::Australia, records));
    if (response.failure == HttpFailure::Cancelled)
        throw FetchCancelled();
    // A refused or failed request brings no member list, whatever page came with it.
    if (!response.ok) {
        if (failureCause)
            *failureCause = HttpFailureCause(response);
        return {};
    }
    if (response.body.contains("<!DOCTYPE"))
        prompter.warning(QStringLiteral("Warning: at least some Registry records have been omitted.\r\n\r\n"
                                        "Please advise the Tollward team of this NOW - ")
                         + SupportEmail());
    return SplitByteLines(response.body);
}

QByteArrayList DownloadRegistryTextNZ(Http &http, const RegistryDownloadRequest &request)
{
    const HttpRequest httpRequest = makeRequest(request, QString());
    const QString address = FetchAddressWithoutCredentials(request.connection.host) + request.dataSet;
    const HttpWaiting whileWaiting = waitingFor(request, RegistryKind::NewZealand,
                                                std::make_shared<ArrivingRecords>(RegistryKind::NewZealand));
    HttpResponse response = http.get(httpRequest, whileWaiting);
    if (!response.ok && response.status == 0 && response.errorCode == 2) // the HTTP layer could not start
        throw TollwardError(QStringLiteral("Unable to start internet session - are the Windows firewall and any "
                                           "anti-virus programs correctly configured?"));
    // One more try, with the same certificate checks; not after a limit ran out, so that
    // the limits hold for the New Zealand download as a whole.
    const HttpFailure first = response.failure;
    if (!response.ok && first != HttpFailure::TimedOut && first != HttpFailure::TooLarge
        && first != HttpFailure::Cancelled)
        response = http.get(httpRequest, whileWaiting);
    if (response.failure == HttpFailure::Cancelled)
        throw FetchCancelled();
    if (!response.ok) {
        if (response.status == 0 && response.errorCode == 3) // a malformed address: nothing to connect to
            throw TollwardError(QStringLiteral("Unable to establish HTTP connection to URL: ") + address
                                + kFirewallHint);
        // A refusal is known by its status; anything else by the transport's number, also when
        // it came after the status line (a download that stalled or grew too large).
        const int code = response.errorCode != 0 ? response.errorCode : int(response.status);
        const QString detail = response.errorText.isEmpty()
                                   ? QString()
                                   : QString::number(code) + QLatin1Char('/') + response.errorText;
        // The address as it reads behind the credentials; without credentials there is no such part.
        const bool hasCredentials = !request.user.isEmpty() || !request.password.isEmpty();
        const QString shown = hasCredentials ? address.mid(int(qstrlen("https://"))) : QString();
        throw TollwardError(QStringLiteral("Error ") + QString::number(code) + QStringLiteral(" (") + detail
                            + QStringLiteral(") when trying to open URL: ") + shown + kFirewallHint);
    }
    QByteArrayList lines = SplitByteLines(response.body);
    if (lines.isEmpty())
        throw TollwardError(QStringLiteral("Fetch from ") + address
                            + QStringLiteral(" returned zero lines - are the Windows firewall and any anti-virus "
                                             "programs correctly configured?"));
    return lines;
}
