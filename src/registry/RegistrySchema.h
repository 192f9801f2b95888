#pragma once
// The member tables' stored fields in their stored order, and their index pairs.
#include "platform/Http.h"
#include "table/TClientDataSet.h"

#include <QString>
#include <QStringList>

// Declares the stored fields of the Australian table or the New Zealand buffer.
void DeclareRegistryFields(TClientDataSet &table, bool australian);

// Names of the stored fields, in stored order.
QStringList RegistryFieldNames(bool australian);

// Replaces the index definitions by the pairs "i" + field and "i" + field + "Descending".
void DefineRegistryIndexes(TClientDataSet &table, bool australian);

// The download's address as the registry module composes it: "https://", the credentials
// with "@" when either is set, the host, "/export/LastRegistrations.php?nTrans=".
QString ComposeFetchAddress(const QString &host, const QString &user, const QString &password);
// The same without the credentials part: what a request or a message may carry.
QString FetchAddressWithoutCredentials(const QString &host);
// The data set asked for: "master", or "masterTEST" with the TEST switch.
QString RegistryDataSetName(bool test);

// How the downloads reach the servers; the settings file and tests may lower the limits.
struct RegistryConnection {
    QString host;          // host name or host:port
    QString caFile;        // extra certificates to trust
    DownloadLimits limits; // for each download
};
