#include "CurlHttp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>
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
    return parts.size() > 2 ? QString::fromLatin1(statusLine.mid(parts[0].size() + parts[1].size() + 2))
                            : QString();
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
    HttpResponse response;
    CURL *easy = curl_easy_init();
    CURLM *multi = curl_multi_init();
    if (!easy || !multi) {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        response.failure = HttpFailure::Transport;
        response.errorCode = CURLE_FAILED_INIT;
        response.errorText = QStringLiteral("The download could not be started");
        return response;
    }

    QByteArray caBundle;
    if (!request.caFile.isEmpty()) {
        QFile system(systemCaBundle());
        if (system.open(QIODevice::ReadOnly))
            caBundle = system.readAll() + '\n';
        QFile extra(request.caFile);
        if (!extra.open(QIODevice::ReadOnly)) {
            curl_easy_cleanup(easy);
            curl_multi_cleanup(multi);
            response.failure = HttpFailure::Transport;
            response.errorCode = CURLE_SSL_CACERT_BADFILE;
            response.errorText = QStringLiteral("Cannot read the certificate file ") + request.caFile;
            return response;
        }
        caBundle += extra.readAll();
    }

    Transfer transfer;
    char errorBuffer[CURL_ERROR_SIZE] = {};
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
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    const DownloadLimits &limits = request.limits;
    transfer.maxBytes = limits.maxAnswerBytes;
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
    if (!caBundle.isEmpty()) {
        curl_blob blob{caBundle.data(), size_t(caBundle.size()), CURL_BLOB_NOCOPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }

    curl_multi_add_handle(multi, easy);
    CURLcode result = CURLE_OK;
    bool cancelled = false;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        bool done = false;
        while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        if (done || running == 0)
            break;
        curl_multi_poll(multi, nullptr, 0, 50, nullptr);
        if (whileWaiting && !whileWaiting(progressOf(easy, transfer))) {
            cancelled = true;
            break;
        }
    }
    // The last piece may come with the end: the caller sees the whole answer arrive too.
    if (!cancelled && result == CURLE_OK && whileWaiting && !whileWaiting(progressOf(easy, transfer)))
        cancelled = true;

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t secureSince = 0; // when the TLS handshake was done; 0 while it was not
    curl_easy_getinfo(easy, CURLINFO_APPCONNECT_TIME_T, &secureSince);
    const qint64 elapsedMs = clock.elapsed();
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);

    response.status = status;
    response.body = std::move(transfer.body);
    response.ok = !cancelled && result == CURLE_OK && status >= 200 && status <= 299;
    if (response.ok)
        return response;
    if (cancelled || transfer.tooLarge || transfer.outOfMemory || result == CURLE_FILESIZE_EXCEEDED)
        response.body = QByteArray(); // not an answer to use
    response.errorCode = int(result);
    // curl's own text names the host at most; the address carries no credentials.
    const QString curlText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
    if (cancelled) {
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
        if (elapsedMs >= qint64(limits.totalSeconds) * 1000 - 100)
            response.errorText =
                QStringLiteral("Timed out: the download took longer than %1 s").arg(limits.totalSeconds);
        else if (secureSince == 0)
            response.errorText = curlText; // still connecting
        else if (status == 0 && response.body.isEmpty())
            response.errorText =
                QStringLiteral("Timed out after %1 s without data").arg(limits.lowSpeedSeconds);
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
