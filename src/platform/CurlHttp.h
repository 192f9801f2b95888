#pragma once
// Http over libcurl: HTTPS only, certificates checked against the system's store plus
// the request's extra file, Basic authentication from the request's user name and
// password, and the request's limits: a connect timeout, an overall time limit, a low-speed
// limit (a stalled or trickling server trips it) and a maximum answer size. The transfer
// runs on the calling thread through the multi interface so whileWaiting can run between
// its steps and cancel it.
#include "Http.h"

class CurlHttp : public Http {
public:
    CurlHttp();
    ~CurlHttp() override;
    CurlHttp(const CurlHttp &) = delete;
    CurlHttp &operator=(const CurlHttp &) = delete;

    HttpResponse get(const HttpRequest &request, const HttpWaiting &whileWaiting = {}) override;

    // The system's certificate bundle that an extra file is added to.
    static QString systemCaBundle();
};
