#include "CurlHttp.h"

#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

namespace {

struct Transfer {
    QByteArray body;
    QByteArray statusLine; // the last status line, for the reason text
};

size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    static_cast<Transfer *>(user)->body.append(data, qsizetype(size * count));
    return size * count;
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

HttpResponse CurlHttp::get(const HttpRequest &request, const std::function<void()> &whileWaiting)
{
    HttpResponse response;
    CURL *easy = curl_easy_init();
    CURLM *multi = curl_multi_init();
    if (!easy || !multi) {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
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
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, long(request.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(request.stallTimeoutSeconds));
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
        if (whileWaiting)
            whileWaiting();
    }

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);

    response.status = status;
    response.body = std::move(transfer.body);
    if (result != CURLE_OK) {
        response.errorCode = int(result);
        // curl's own text names the host at most; the address carries no credentials.
        response.errorText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
    } else if (status < 200 || status > 299) {
        // libcurl finishes a 401 or 404 without an error of its own
        response.errorText = reasonOf(transfer.statusLine);
    }
    response.ok = result == CURLE_OK && status >= 200 && status <= 299;
    return response;
}
