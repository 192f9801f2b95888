#pragma once
// The HTTPS downloads of the registry fetch, in the Australian and the New Zealand
// variant. Certificates are checked in both; the credentials go to the HTTP layer
// and never into a message.
#include "RegistrySchema.h"
#include "platform/TollwardError.h"
#include "util/mrvaUtils.h"

#include <QByteArrayList>
#include <functional>

class Http;
class Prompter;

// How far a country's part of a fetch has come, for the window's progress bars.
struct RegistryProgress {
    RegistryKind country = RegistryKind::Australia;
    bool storing = false; // false while downloading; true while the records are stored
    qint64 received = 0;  // bytes so far
    qint64 total = -1;    // the length the server announced; -1 when it announced none
    int records = 0;      // readable records so far
    int linesStored = 0;  // while storing: lines done of lineCount
    int lineCount = 0;
};

// Runs often during a fetch so a window can repaint and show the progress; false cancels.
using RegistryWaiting = std::function<bool(const RegistryProgress &progress)>;

struct RegistryDownloadRequest {
    RegistryConnection connection;
    QString user;
    QString password;
    QString dataSet;              // "master" or "masterTEST"
    RegistryWaiting whileWaiting; // false cancels the download
};

// The user stopped the download. The fetch puts the registry back and says so once; for
// everything else it is an abort without a message.
class FetchCancelled : public SilentAbort {};

// Both give the answer's lines as bytes (SplitByteLines): the record import decodes each
// field on its own.
// Australian variant: a failed download gives no lines, and failureCause (when given) gets
// the cause in words. A response holding "<!DOCTYPE" is warned about and used all the same.
// A cancelled download is FetchCancelled.
QByteArrayList DownloadRegistryTextAU(Http &http, const RegistryDownloadRequest &request, Prompter &prompter,
                                      QString *failureCause = nullptr);

// New Zealand variant: a failed download, or one that gives no line, is a TollwardError with
// the variant's message. A failure to connect or a refusal is tried once more; a download
// that ran out of time or grew too large is not, so that no limit counts twice. A cancelled
// download is FetchCancelled.
QByteArrayList DownloadRegistryTextNZ(Http &http, const RegistryDownloadRequest &request);
