#pragma once
// HTTPS downloads. Credentials travel in the request, never in a message.
#include <QByteArray>
#include <QString>
#include <functional>

struct HttpRequest {
    QString url;            // without credentials
    QString userName;       // given to the HTTP layer for authentication
    QString password;
    QString caFile;         // extra certificates to trust; empty: the system's store only
    QString userAgent;
    int connectTimeoutSeconds = 30;
    int stallTimeoutSeconds = 60; // no data for this long ends the download
};

struct HttpResponse {
    bool ok = false;        // transfer completed and the server answered 2xx
    long status = 0;        // HTTP status, 0 when none arrived
    QByteArray body;
    int errorCode = 0;      // transport error number, 0 when none
    QString errorText;      // transport error text, never holding credentials
};

class Http {
public:
    virtual ~Http() = default;
    // whileWaiting runs often during the transfer so a window can repaint.
    virtual HttpResponse get(const HttpRequest &request, const std::function<void()> &whileWaiting = {}) = 0;
};
