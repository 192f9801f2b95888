#pragma once
// TdmMRVA: the Australian registry module. Its cdsMembers is the registry table the
// gate shows and matches against: the Australian members as fetched, followed by the
// New Zealand members (Indemnity Date -1.0).
#include "RegistryDownload.h"
#include "RegistryImport.h"
#include "RegistryListCheck.h"
#include "RegistrySchema.h"
#include "RegistrySearch.h"
#include "table/TClientDataSet.h"
#include "util/mrvnzUtils.h"

#include <QHash>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class Clock;
class Http;
class Prompter;
class VersionInfo;

inline constexpr TDateTime NzMemberMarker = -1.0;

class TdmMRVA : public RegistryRecordReader {
public:
    TdmMRVA(Prompter &prompter, Clock &clock, Http &http);
    TdmMRVA(const TdmMRVA &) = delete;
    TdmMRVA &operator=(const TdmMRVA &) = delete;

    TClientDataSet cdsMembers;

    // Where the Australian downloads go; set before SetRegistryFile.
    RegistryConnection Connection;
    // Runs while a download waits and while its records are stored, so a window can
    // repaint and show the progress; false cancels the download.
    RegistryWaiting WhileWaiting;
    // Asked when a download holds fewer than half the Australian members held: true takes
    // it all the same. Unset, such a download is refused.
    std::function<bool(const MemberListCheck &check)> ConfirmSmallerList;

    void SetRegistryFile(const QString &registryFileName);
    void OpenRegistry(const QString &registryFileName, const QString &fetchUser, const QString &fetchPwd);
    // OpenRegistry in two steps, so that a caller can have the registry file read on a worker
    // (ReadTableFile) between them: the first takes the credentials and the officer list and
    // makes the empty copy of a missing registry, with its message; the second loads what was
    // read, with the messages of a file that could not be read, and counts the members.
    void BeginOpenRegistry(const QString &registryFileName, const QString &fetchUser, const QString &fetchPwd);
    void FinishOpenRegistry(const QString &registryFileName, TableFileRead read);
    void SetRegistryFilter(const QString &filterText);
    QString RegistryFilter() const { return m_filterText; }
    bool IsGroupOfficer(const QString &memberNumber) const;
    // Reads the officer list from a group file other than the one beside the registry file.
    void LoadGroupOfficers(const QString &groupFileName);
    static QString ProgramVersionText(const VersionInfo &version);
    // Number of Australian records imported, or -1 when there were none (the table is
    // then as it was at its last commit, and FetchFailureCause says why in words). A
    // cancelled download rolls back the same way and ends in FetchCancelled.
    // A download that does not look like a member list (LooksLikeMemberList) is refused the
    // same way; ListCheck tells why.
    int FetchRegistry(bool test);
    QString FetchFailureCause() const { return m_fetchFailureCause; }
    const MemberListCheck &ListCheck() const { return m_listCheck; }

    // The members of each country the table holds, whatever its filter; counted by
    // CountMembers, which shows every member afterwards (the filter is cleared). It also
    // folds the searched texts of members the filter has not seen, so that the first
    // keystroke after a load or a fetch is as quick as the next.
    struct MemberCounts {
        int australian = 0;
        int newZealand = 0;
    };
    MemberCounts CountMembers();
    MemberCounts Counts() const { return m_counts; } // as last counted

    bool ParseRegistryRecord(QByteArrayView text, QString &error) override;
    bool ApplyRegistryRecord(TClientDataSet &table) override;

    QString FetchAddress() const { return m_fetchAddress; } // holds the credentials: never show it
    QString FetchUser() const { return m_fetchUser; }
    QString FetchPwd() const { return m_fetchPwd; }
    QString GroupFileName() const { return m_groupFileName; }
    QString ExportDateFormat() const { return m_exportDateFormat; }
    QString GroupOfficerList() const { return m_officerList; }
    bool ImportRunning = false;

    // Table events.
    void cdsMembersCalcFields(TClientDataSet &table);
    void cdsMembersVellarnNoticeGetText(TField &field, QString &text, bool displayText);
    void cdsMembersIndemnityExpiryGetText(TField &field, QString &text, bool displayText);
    void cdsMembersAfterInsert(TClientDataSet &table);
    void tbTNRegBeforePost(TClientDataSet &table);
    void tbTNRegFilterRecord(TClientDataSet &table, bool &accept);

private:
    void buildOfficerList();
    void bindFieldPointers();
    struct FilterWord;
    bool textMatches(const FilterWord &word, QStringView number, const QStringView *texts, int count) const;
    // The searched texts of the record in view, as the filter tests them, and its member
    // number's text; the texts are views into the record or into scratch and digits.
    struct SearchedTexts {
        static constexpr int kTexts = 8; // seven searched fields and room for the number's text
        static constexpr int kDigits = 24;
        QString scratch;
        QStringView texts[kTexts];
        char16_t digits[kDigits];
        QStringView number;
    };
    int searchedTexts(SearchedTexts &out) const; // the number of texts
    int addSearchEntry(quint64 stamp, SearchedTexts &texts, int count);
    // The stamps of the members the table holds, and how many the search text holds.
    struct SearchBounds {
        quint64 lowest = UINT64_MAX;
        quint64 highest = 0;
        int count = 0;
        int held = 0;
    };
    // Folds the searched texts of every member not yet held, after a load or a fetch, so the
    // first keystroke finds them ready as every later one does.
    void prepareSearchText(const SearchBounds &bounds);
    bool expiryMatches(FilterWord &word, int entry) const;

    Prompter &m_prompter;
    Clock &m_clock;
    Http &m_http;
    QString m_fetchAddress;
    QString m_fetchUser;
    QString m_fetchPwd;
    QString m_groupFileName;
    QString m_exportDateFormat;
    QString m_officerList;
    QHash<QString, QString> m_officerGroups; // the first entry after each ",text," of the list
    QString m_filterText;
    QString m_fetchFailureCause;
    MemberListCheck m_listCheck;
    MemberCounts m_counts;
    RegistryRecord m_record;
    RegistryHistoryLines m_history;
    const TClientDataSet *m_applyTable = nullptr; // the table m_applyFields belong to
    std::vector<TField *> m_applyFields;

    // Fields the hot paths read, bound once.
    struct Fields {
        TField *memberNumber, *lastName, *firstName, *mrvName, *email, *telephone, *city, *transactionNumber,
            *expiryMonth, *subClass, *printVellarn, *indemnityDate, *fetched;
        TField *fullName, *membershipType, *expiryDate, *seneschal, *indemnityExpiry;
    } f{};

    struct FilterMatcher {
        std::u16string folded;
        void setPattern(QStringView pattern);
        bool contains(QStringView text) const;
    };
    // One word of the filter text, and per date of the search text whether the word is in
    // the expiry date's text (-1: not worked out yet).
    struct FilterWord {
        FilterMatcher matcher;
        bool couldBeNumber = false;
        std::vector<int8_t> expiryMatches;
    };
    // The searched texts of the members, and the words of the filter text, each of which a
    // member must hold in one of them.
    RegistrySearchText m_search;
    std::vector<FilterWord> m_words;
    // The expiry dates' texts per date number of m_search, in the short date format named;
    // made when the registry's texts are folded, and again when the dates or the format change.
    void refreshDateTexts();
    std::vector<QString> m_dateTexts;
    QString m_dateTextsFormat;
    quint64 m_dateTextsGeneration = 0;
};
