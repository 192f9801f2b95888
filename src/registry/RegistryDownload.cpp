#include "RegistryDownload.h"

#include "platform/Http.h"
#include "platform/Prompter.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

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

const QString kFirewallHint =
    QStringLiteral("\r\n- are the Windows firewall and any anti-virus programs correctly configured?");

} // namespace

QByteArrayList DownloadRegistryTextAU(Http &http, const RegistryDownloadRequest &request, Prompter &prompter,
                                      QString *failureCause)
{
    const HttpResponse response = http.get(makeRequest(request, QStringLiteral("MRVAReg Tollward")),
                                           request.whileWaiting);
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
    HttpResponse response = http.get(httpRequest, request.whileWaiting);
    if (!response.ok && response.status == 0 && response.errorCode == 2) // the HTTP layer could not start
        throw TollwardError(QStringLiteral("Unable to start internet session - are the Windows firewall and any "
                                           "anti-virus programs correctly configured?"));
    // One more try, with the same certificate checks; not after a limit ran out, so that
    // the limits hold for the New Zealand download as a whole.
    const HttpFailure first = response.failure;
    if (!response.ok && first != HttpFailure::TimedOut && first != HttpFailure::TooLarge
        && first != HttpFailure::Cancelled)
        response = http.get(httpRequest, request.whileWaiting);
    if (response.failure == HttpFailure::Cancelled)
        throw FetchCancelled();
    if (!response.ok) {
        if (response.status == 0 && response.errorCode == 3) // a malformed address: nothing to connect to
            throw TollwardError(QStringLiteral("Unable to establish HTTP connection to URL: ") + address
                                + kFirewallHint);
        // A refusal is known by its status; anything else by the transport's number, also when
        // it came after the status line (a download that stalled or grew too large).
        const int code = response.errorCode != 0 ? response.errorCode : int(response.status);
        const QString detail =
            response.errorText.isEmpty() ? QString() : QString::number(code) + QLatin1Char('/') + response.errorText;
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
