#pragma once
// HTTPS downloads. Credentials travel in the request, never in a message.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

// What one download may cost, so that no server can hold the caller or fill its memory.
struct DownloadLimits {
    int connectTimeoutSeconds = 30;
    int totalSeconds = 300;              // the whole download, answer included
    int lowSpeedBytesPerSecond = 1024;   // slower than this for lowSpeedSeconds ends the download;
    int lowSpeedSeconds = 60;            // a server that sends nothing at all is slower still
    qint64 maxAnswerBytes = 256LL << 20; // far above any registry
};

struct HttpRequest {
    QString url;      // without credentials
    QString userName; // given to the HTTP layer for authentication
    QString password;
    QString caFile; // extra certificates to trust; empty: the system's store only
    QString userAgent;
    DownloadLimits limits;
};

enum class HttpFailure {
    None,
    Status,    // the server answered, but not with 2xx
    Transport, // no usable answer: no connection, an untrusted certificate, a broken transfer
    TimedOut,  // a time or speed limit ran out
    TooLarge,  // the answer grew past maxAnswerBytes
    Cancelled, // whileWaiting asked to stop
};

struct HttpResponse {
    bool ok = false; // transfer completed and the server answered 2xx
    long status = 0; // HTTP status, 0 when none arrived
    QByteArray body;
    int errorCode = 0; // transport error number, 0 when none
    QString errorText; // the failure in words, never holding credentials
    HttpFailure failure = HttpFailure::None;
};

// The cause of a failed download on one line, for a message: "HTTP 401 Unauthorized",
// "Timed out after 60 s without data", "Certificate not trusted: ...".
QString HttpFailureCause(const HttpResponse &response);

// How far a download has come, for whileWaiting.
struct HttpProgress {
    qint64 received = 0; // bytes of the answer's body so far
    qint64 total = -1;   // the length the server announced; -1 when it announced none
    QByteArrayView body; // the body received so far, valid during the call only
};

using HttpWaiting = std::function<bool(const HttpProgress &progress)>;

class Http {
public:
    virtual ~Http() = default;
    // whileWaiting runs often during the transfer, with the progress so far, so a window can
    // repaint and show it; when it answers false the transfer ends as cancelled.
    virtual HttpResponse get(const HttpRequest &request, const HttpWaiting &whileWaiting = {}) = 0;
};
