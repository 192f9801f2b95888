#include "CurlHttp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>
#include <memory>
#include <new>

namespace {

struct Transfer {
    QByteArray body;
    QByteArray statusLine; // the last status line, for the reason text
    qint64 maxBytes = 0;
    bool tooLarge = false;
    bool outOfMemory = false;
};

size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    // An answer without end must not take all memory: past the limit the transfer stops.
    if (qint64(transfer->body.size()) + qint64(bytes) > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0;
    }
    // No exception may pass through libcurl's C frames.
    try {
        transfer->body.append(data, qsizetype(bytes));
    } catch (const std::bad_alloc &) {
        transfer->outOfMemory = true;
        return 0;
    }
    return bytes;
}

size_t readHeader(char *data, size_t size, size_t count, void *user)
{
    const QByteArray line(data, qsizetype(size * count));
    if (line.startsWith("HTTP/"))
        static_cast<Transfer *>(user)->statusLine = line.trimmed();
    return size * count;
}

// "HTTP/1.1 401 Unauthorized" -> "Unauthorized"
QString reasonOf(const QByteArray &statusLine)
{
    const QList<QByteArray> parts = statusLine.split(' ');
    return parts.size() > 2 ? QString::fromLatin1(statusLine.mid(parts[0].size() + parts[1].size() + 2)) : QString();
}

// 268435456 -> "256 MB", 65536 -> "64 KB"
QString sizeText(qint64 bytes)
{
    if (bytes > 0 && bytes % (1 << 20) == 0)
        return QString::number(bytes >> 20) + QStringLiteral(" MB");
    if (bytes > 0 && bytes % 1024 == 0)
        return QString::number(bytes >> 10) + QStringLiteral(" KB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

HttpProgress progressOf(CURL *easy, const Transfer &transfer)
{
    HttpProgress progress;
    curl_off_t announced = -1; // -1 until the head arrives, and without a Content-Length
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    progress.total = qint64(announced);
    progress.received = qint64(transfer.body.size());
    progress.body = transfer.body;
    return progress;
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

struct EasyCleanup {
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};
struct MultiCleanup {
    void operator()(CURLM *multi) const { curl_multi_cleanup(multi); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using MultiHandle = std::unique_ptr<CURLM, MultiCleanup>;

// The easy handle is on the multi handle for the transfer alone, and taken off on every way out.
class Attached {
public:
    Attached(CURLM *multi, CURL *easy) : m_multi(multi), m_easy(easy) { curl_multi_add_handle(multi, easy); }
    ~Attached() { curl_multi_remove_handle(m_multi, m_easy); }
    Attached(const Attached &) = delete;
    Attached &operator=(const Attached &) = delete;

private:
    CURLM *m_multi;
    CURL *m_easy;
};

// What libcurl writes into or reads from while the request runs.
struct Call {
    Transfer transfer;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray caBundle; // lent to libcurl without a copy
};

// How the transfer ended, read from the handle before it is let go.
struct Outcome {
    CURLcode result = CURLE_OK;
    bool cancelled = false;
    long status = 0;
    curl_off_t secureSince = 0; // when the TLS handshake was done; 0 while it was not
    qint64 elapsedMs = 0;
};

HttpResponse transportFailure(int errorCode, const QString &errorText)
{
    HttpResponse response;
    response.failure = HttpFailure::Transport;
    response.errorCode = errorCode;
    response.errorText = errorText;
    return response;
}

// The system's store with the extra file after it; false when the extra file cannot be read.
bool readCaBundle(const QString &extraFile, QByteArray &bundle)
{
    QFile system(CurlHttp::systemCaBundle());
    if (system.open(QIODevice::ReadOnly))
        bundle = system.readAll() + '\n';
    QFile extra(extraFile);
    if (!extra.open(QIODevice::ReadOnly))
        return false;
    bundle += extra.readAll();
    return true;
}

void configure(CURL *easy, const HttpRequest &request, Call &call)
{
    // libcurl keeps its own copies of the texts.
    const QByteArray url = request.url.toUtf8();
    const QByteArray user = request.userName.toUtf8();
    const QByteArray password = request.password.toUtf8();
    const QByteArray agent = request.userAgent.toUtf8();

    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, call.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &call.transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &call.transfer);
    const DownloadLimits &limits = request.limits;
    call.transfer.maxBytes = limits.maxAnswerBytes;
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, long(limits.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, long(limits.totalSeconds));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, long(limits.lowSpeedBytesPerSecond));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(limits.lowSpeedSeconds));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxAnswerBytes)); // a declared length
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L); // always from the server, never a kept connection
    if (!agent.isEmpty())
        curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.constData());
    if (!user.isEmpty() || !password.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
    }
    if (!call.caBundle.isEmpty()) {
        curl_blob blob{call.caBundle.data(), size_t(call.caBundle.size()), CURL_BLOB_NOCOPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
}

// Runs the transfer on this thread, with whileWaiting between its steps.
Outcome transfer(CURLM *multi, CURL *easy, const Transfer &received, const HttpWaiting &whileWaiting)
{
    const Attached attached(multi, easy);
    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            outcome.result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        bool done = false;
        while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                outcome.result = message->data.result;
                done = true;
            }
        }
        if (done || running == 0)
            break;
        curl_multi_poll(multi, nullptr, 0, 50, nullptr);
        if (whileWaiting && !whileWaiting(progressOf(easy, received))) {
            outcome.cancelled = true;
            break;
        }
    }
    // The last piece may come with the end: the caller sees the whole answer arrive too.
    if (!outcome.cancelled && outcome.result == CURLE_OK && whileWaiting && !whileWaiting(progressOf(easy, received)))
        outcome.cancelled = true;

    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &outcome.status);
    curl_easy_getinfo(easy, CURLINFO_APPCONNECT_TIME_T, &outcome.secureSince);
    outcome.elapsedMs = clock.elapsed();
    return outcome;
}

// The answer, or the failure it was and the words that say so.
HttpResponse classify(const Outcome &outcome, Call &call, const DownloadLimits &limits)
{
    const CURLcode result = outcome.result;
    const Transfer &transfer = call.transfer;
    HttpResponse response;
    response.status = outcome.status;
    response.body = std::move(call.transfer.body);
    response.ok = !outcome.cancelled && result == CURLE_OK && outcome.status >= 200 && outcome.status <= 299;
    if (response.ok)
        return response;
    if (outcome.cancelled || transfer.tooLarge || transfer.outOfMemory || result == CURLE_FILESIZE_EXCEEDED)
        response.body = QByteArray(); // not an answer to use
    response.errorCode = int(result);
    // curl's own text names the host at most; the address carries no credentials.
    const QString curlText = QString::fromUtf8(call.errorBuffer[0] ? call.errorBuffer : curl_easy_strerror(result));
    if (outcome.cancelled) {
        response.failure = HttpFailure::Cancelled;
        response.errorCode = CURLE_ABORTED_BY_CALLBACK;
        response.errorText = QStringLiteral("Cancelled");
    } else if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        response.failure = HttpFailure::TooLarge;
        response.errorCode = CURLE_FILESIZE_EXCEEDED;
        response.errorText = QStringLiteral("The answer is larger than ") + sizeText(limits.maxAnswerBytes);
    } else if (transfer.outOfMemory) {
        response.failure = HttpFailure::TooLarge;
        response.errorCode = CURLE_OUT_OF_MEMORY;
        response.errorText = QStringLiteral("Not enough memory for the answer");
    } else if (result == CURLE_OPERATION_TIMEDOUT) {
        response.failure = HttpFailure::TimedOut;
        if (outcome.elapsedMs >= qint64(limits.totalSeconds) * 1000 - 100)
            response.errorText =
                QStringLiteral("Timed out: the download took longer than %1 s").arg(limits.totalSeconds);
        else if (outcome.secureSince == 0)
            response.errorText = curlText; // still connecting
        else if (outcome.status == 0 && response.body.isEmpty())
            response.errorText = QStringLiteral("Timed out after %1 s without data").arg(limits.lowSpeedSeconds);
        else
            response.errorText = QStringLiteral("Too slow: under %1 bytes a second for %2 s")
                                     .arg(limits.lowSpeedBytesPerSecond)
                                     .arg(limits.lowSpeedSeconds);
    } else if (result == CURLE_PEER_FAILED_VERIFICATION) {
        response.failure = HttpFailure::Transport;
        QString detail = curlText;
        detail.remove(QStringLiteral("SSL certificate problem: "));
        response.errorText = QStringLiteral("Certificate not trusted: ") + detail;
    } else if (result != CURLE_OK) {
        response.failure = HttpFailure::Transport;
        response.errorText = curlText;
    } else {
        // libcurl finishes a 401 or 404 without an error of its own
        response.failure = HttpFailure::Status;
        response.errorCode = 0;
        response.errorText = reasonOf(transfer.statusLine);
    }
    return response;
}

} // namespace

CurlHttp::CurlHttp()
{
    static CurlGlobal global;
}

CurlHttp::~CurlHttp() = default;

QString CurlHttp::systemCaBundle()
{
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    if (info && info->cainfo && QFileInfo::exists(QString::fromLocal8Bit(info->cainfo)))
        return QString::fromLocal8Bit(info->cainfo);
    return QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
}

HttpResponse CurlHttp::get(const HttpRequest &request, const HttpWaiting &whileWaiting)
{
    Call call; // outlives the handles that point into it
    const EasyHandle easy(curl_easy_init());
    const MultiHandle multi(curl_multi_init());
    if (!easy || !multi)
        return transportFailure(CURLE_FAILED_INIT, QStringLiteral("The download could not be started"));
    if (!request.caFile.isEmpty() && !readCaBundle(request.caFile, call.caBundle))
        return transportFailure(CURLE_SSL_CACERT_BADFILE,
                                QStringLiteral("Cannot read the certificate file ") + request.caFile);
    configure(easy.get(), request, call);
    const Outcome outcome = transfer(multi.get(), easy.get(), call.transfer, whileWaiting);
    return classify(outcome, call, request.limits);
}
