#pragma once
// TdmMRVNZ: the New Zealand registry module. Its cdsMembers is a buffer that lives only
// while a fetch runs: prepared empty, filled from the New Zealand server, copied into
// the Australian table and closed again. It is never shown and never saved.
#include "RegistryDownload.h"
#include "RegistryImport.h"
#include "RegistryListCheck.h"
#include "RegistrySchema.h"
#include "table/TClientDataSet.h"

#include <functional>

class Clock;
class Http;
class Prompter;

class TdmMRVNZ : public RegistryRecordReader {
public:
    TdmMRVNZ(Prompter &prompter, Clock &clock, Http &http);
    TdmMRVNZ(const TdmMRVNZ &) = delete;
    TdmMRVNZ &operator=(const TdmMRVNZ &) = delete;

    TClientDataSet cdsMembers;
    RegistryConnection Connection;
    RegistryWaiting WhileWaiting; // false cancels the download
    // Asked when a download holds fewer than half the New Zealand members held: true takes
    // it all the same. Unset, such a download is refused.
    std::function<bool(const MemberListCheck &check)> ConfirmSmallerList;
    bool ImportRunning = false;

    // Composes the fetch address and loads the empty buffer (through its ".xml" twin).
    void PrepareNzBuffer(const QString &bufferFileName, const QString &fetchUser, const QString &fetchPwd);
    // Number of New Zealand records imported, at least 1: a failed download, or one that
    // brought no member record, is a TollwardError; a cancelled one is FetchCancelled. A
    // download that does not look like a list of the heldMembers the registry holds
    // (LooksLikeMemberList) is refused: 0, the buffer empty, and ListCheck tells why.
    int FetchNzRegistry(bool test, int heldMembers = 0);
    const MemberListCheck &ListCheck() const { return m_listCheck; }

    bool ParseRegistryRecord(QByteArrayView text, QString &error) override;
    bool ApplyRegistryRecord(TClientDataSet &table) override;

    QString FetchAddress() const { return m_fetchAddress; } // holds the credentials: never show it

    void cdsMembersAfterInsert(TClientDataSet &table);
    void tbTNRegBeforePost(TClientDataSet &table);

private:
    Prompter &m_prompter;
    Clock &m_clock;
    Http &m_http;
    QString m_fetchAddress;
    QString m_fetchUser;
    QString m_fetchPwd;
    MemberListCheck m_listCheck;
    RegistryRecord m_record;
    RegistryHistoryLines m_history;
};
