#pragma once
// The HTTPS downloads of the registry fetch, in the Australian and the New Zealand
// variant. Certificates are checked in both; the credentials go to the HTTP layer
// and never into a message.
#include "RegistrySchema.h"

#include <QByteArrayList>
#include <functional>

class Http;
class Prompter;

struct RegistryDownloadRequest {
    RegistryConnection connection;
    QString user;
    QString password;
    QString dataSet; // "master" or "masterTEST"
    std::function<void()> whileWaiting;
};

// Both give the answer's lines as bytes (SplitByteLines): the record import decodes each
// field on its own.
// Australian variant: nothing fails; a failed download gives no lines. A response holding
// "<!DOCTYPE" is warned about and used all the same.
QByteArrayList DownloadRegistryTextAU(Http &http, const RegistryDownloadRequest &request, Prompter &prompter);

// New Zealand variant: a failed download, after one retry, or one that gives no line is a
// TollwardError with the variant's message.
QByteArrayList DownloadRegistryTextNZ(Http &http, const RegistryDownloadRequest &request);
