// The fetch's own steps over a canned answer, without a server: the extension of recent
// renewals, the New Zealand download's messages and its retry rule, and the Australian
// download's use of an answer.
#include "RegistryRig.h"
#include "platform/TollwardError.h"
#include "registry/RegistryDownload.h"
#include "registry/RegistryFetch.h"
#include "registry/dmMRVNZREG.h"
#include "util/mrvaUtils.h"

#include <QTest>

using registrylines::au;
using registrylines::auMember;
using registrylines::nz;
using registryrig::CannedHttp;
using registryrig::Registry;

class TestRegistryFetchSteps : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetShortDateFormat(QStringLiteral("dd/mm/yyyy")); }

    void recentRenewals_data();
    void recentRenewals();
    void recentRenewalsWhateverTheOrder_data();
    void recentRenewalsWhateverTheOrder();

    void newZealandDownloadMessages_data();
    void newZealandDownloadMessages();
    void newZealandRetryNeverRepeatsALimit_data();
    void newZealandRetryNeverRepeatsALimit();
    void australianDownloadUsesOnlyAnswersThatSucceeded_data();
    void australianDownloadUsesOnlyAnswersThatSucceeded();
};

void TestRegistryFetchSteps::recentRenewals_data()
{
    QTest::addColumn<int>("expiryDaysAgo");
    QTest::addColumn<int>("transactionDaysAgo");
    QTest::addColumn<int>("indemnityDaysBeforeExpiry"); // -1000: no indemnity date
    QTest::addColumn<bool>("extended");

    QTest::newRow("expired yesterday, renewed 10 days ago, indemnity 20 days before") << 1 << 10 << 20 << true;
    QTest::newRow("a transaction 40 days ago is not recent") << 1 << 40 << 20 << false;
    QTest::newRow("without an indemnity date nothing changes") << 1 << 10 << -1000 << false;
    QTest::newRow("an indemnity 60 days before the expiry is too old") << 1 << 10 << 60 << false;
    QTest::newRow("a membership that runs out today is still current") << 0 << 10 << 20 << false;
    QTest::newRow("an indemnity after the expiry qualifies") << 5 << 3 << -10 << true;
}

void TestRegistryFetchSteps::recentRenewals()
{
    QFETCH(int, expiryDaysAgo);
    QFETCH(int, transactionDaysAgo);
    QFETCH(int, indemnityDaysBeforeExpiry);
    QFETCH(bool, extended);
    Registry r;
    TdmMRVNZ nz(r.prompter, r.clock, r.http);
    const QDate today = r.clock.time.date();
    const QDate expiry = today.addDays(-expiryDaysAgo);
    QMap<int, QString> columns{{1, "1"},
                               {2, "Renewer"},
                               {16, expiry.toString("d/M/yyyy")},
                               {20, today.addDays(-transactionDaysAgo).toString("d/M/yyyy")}};
    if (indemnityDaysBeforeExpiry != -1000)
        columns.insert(29, expiry.addDays(-indemnityDaysBeforeExpiry).toString("d/M/yyyy"));
    r.import({au(columns), auMember(2, "Other", "Member")});
    RegistryFetch fetch(r.module, nz, r.prompter, r.clock);
    QCOMPARE(fetch.ExtendRecentRenewals(), extended ? 1 : 0);
    QVERIFY(r.locate(1));
    QCOMPARE(QDateFromDateTime(r.field("Expiry Month").AsDateTime()), extended ? today.addDays(30) : expiry);
}

void TestRegistryFetchSteps::recentRenewalsWhateverTheOrder_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("filter");

    QTest::newRow("newest transaction first, as the registry opens") << "iTransaction DateDescending"
                                                                     << "";
    QTest::newRow("sorted by expiry, earliest first") << "iExpiry Month"
                                                      << "";
    QTest::newRow("sorted by expiry, latest first") << "iExpiry MonthDescending"
                                                    << "";
    QTest::newRow("sorted by last name") << "iLast Name"
                                         << "";
    QTest::newRow("a filter that shows one of them") << "iLast Name"
                                                     << "Renewer3";
    QTest::newRow("a filter that shows none of them") << "iLast Name"
                                                      << "nobody";
}

void TestRegistryFetchSteps::recentRenewalsWhateverTheOrder()
{
    QFETCH(QString, index);
    QFETCH(QString, filter);
    Registry r;
    TdmMRVNZ nz(r.prompter, r.clock, r.http);
    // Six members whose memberships ran out on the first six days of June, all renewed on
    // 10 June with an indemnity of 1 June; today is 14 June.
    QStringList lines;
    for (int day = 1; day <= 6; ++day)
        lines << au({{1, QString::number(day)},
                     {2, QStringLiteral("Renewer%1").arg(7 - day)},
                     {16, QStringLiteral("%1/6/2025").arg(day)},
                     {20, "10/6/2025"},
                     {29, "1/6/2025"}});
    QCOMPARE(r.import(lines), 6);
    r.module.cdsMembers.SetIndexName(index);
    r.module.SetRegistryFilter(filter);
    const int visible = r.module.cdsMembers.RecordCount();
    RegistryFetch fetch(r.module, nz, r.prompter, r.clock);
    QCOMPARE(fetch.ExtendRecentRenewals(), 6);
    QCOMPARE(r.module.cdsMembers.IndexName(), index);
    QCOMPARE(r.module.cdsMembers.RecordCount(), visible); // the filter holds as it was
    r.module.SetRegistryFilter(QString());
    for (int day = 1; day <= 6; ++day) {
        QVERIFY(r.locate(day));
        QCOMPARE(QDateFromDateTime(r.field("Expiry Month").AsDateTime()), QDate(2025, 7, 14));
    }
}

void TestRegistryFetchSteps::newZealandDownloadMessages_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("message"); // empty: no error

    const QString hint = QStringLiteral(
        "\r\n- are the Windows firewall and any anti-virus programs correctly configured?");
    const QString shown = QStringLiteral("nz.example/export/LastRegistrations.php?nTrans=master");
    QTest::newRow("a layer that cannot start is the session message")
        << false << 0 << 2 << "no" << QByteArray() << 1
        << "Unable to start internet session - are the Windows firewall and any anti-virus programs correctly "
           "configured?";
    QTest::newRow("a malformed address is the connection message")
        << false << 0 << 3 << "bad URL" << QByteArray() << 2
        << "Unable to establish HTTP connection to URL: https://nz.example/export/LastRegistrations.php?nTrans=master"
               + hint;
    QTest::newRow("a refusal gives its status and reason after a retry")
        << false << 401 << 0 << "Unauthorized" << QByteArray("<html>") << 2
        << "Error 401 (401/Unauthorized) when trying to open URL: " + shown + hint;
    QTest::newRow("a transport error without a text has an empty detail")
        << false << 0 << 7 << "" << QByteArray() << 2 << "Error 7 () when trying to open URL: " + shown + hint;
    QTest::newRow("an empty answer is zero lines")
        << true << 200 << 0 << "" << QByteArray() << 1
        << "Fetch from https://nz.example/export/LastRegistrations.php?nTrans=master returned zero lines - are the "
           "Windows firewall and any anti-virus programs correctly configured?";
    QTest::newRow("an answer with lines is no error") << true << 200 << 0 << "" << QByteArray("a\r\nb") << 1 << "";
}

void TestRegistryFetchSteps::newZealandDownloadMessages()
{
    QFETCH(bool, ok);
    QFETCH(int, status);
    QFETCH(int, errorCode);
    QFETCH(QString, errorText);
    QFETCH(QByteArray, body);
    QFETCH(int, requests);
    QFETCH(QString, message);
    CannedHttp http;
    http.answer = {ok, status, body, errorCode, errorText};
    RegistryDownloadRequest request;
    request.connection.host = QStringLiteral("nz.example");
    request.user = QStringLiteral("gate");
    request.password = QStringLiteral("secret");
    request.dataSet = QStringLiteral("master");
    QString thrown;
    QByteArrayList lines;
    try {
        lines = DownloadRegistryTextNZ(http, request);
    } catch (const TollwardError &e) {
        thrown = e.message();
    }
    QCOMPARE(thrown, message);
    QCOMPARE(http.requests.size(), requests);
    // The credentials go to the HTTP layer, not into the address.
    QCOMPARE(http.requests[0].url, QStringLiteral("https://nz.example/export/LastRegistrations.php?nTrans=master"));
    QCOMPARE(http.requests[0].userName, QStringLiteral("gate"));
    QCOMPARE(http.requests[0].password, QStringLiteral("secret"));
    if (message.isEmpty())
        QCOMPARE(lines, (QByteArrayList{"a", "b"}));
}

void TestRegistryFetchSteps::newZealandRetryNeverRepeatsALimit_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("cancelled");

    QTest::newRow("a refusal is tried again") << int(HttpFailure::Status) << 2 << false;
    QTest::newRow("a failed connection is tried again") << int(HttpFailure::Transport) << 2 << false;
    QTest::newRow("a time limit that ran out is not") << int(HttpFailure::TimedOut) << 1 << false;
    QTest::newRow("an answer too large is not") << int(HttpFailure::TooLarge) << 1 << false;
    QTest::newRow("a cancel is not, and ends as a cancel") << int(HttpFailure::Cancelled) << 1 << true;
}

void TestRegistryFetchSteps::newZealandRetryNeverRepeatsALimit()
{
    QFETCH(int, failure);
    QFETCH(int, requests);
    QFETCH(bool, cancelled);
    CannedHttp http;
    http.answer.failure = HttpFailure(failure);
    http.answer.errorCode = 28;
    http.answer.errorText = QStringLiteral("Timed out after 60 s without data");
    RegistryDownloadRequest request;
    request.connection.host = QStringLiteral("nz.example");
    request.dataSet = QStringLiteral("master");
    bool wasCancelled = false;
    QString thrown;
    try {
        DownloadRegistryTextNZ(http, request);
    } catch (const FetchCancelled &) {
        wasCancelled = true;
    } catch (const TollwardError &e) {
        thrown = e.message();
    }
    QCOMPARE(http.requests.size(), requests);
    QCOMPARE(wasCancelled, cancelled);
    if (!cancelled)
        QVERIFY2(thrown.startsWith(QStringLiteral("Error 28 (28/Timed out after 60 s without data) when")),
                 qPrintable(thrown));
}

void TestRegistryFetchSteps::australianDownloadUsesOnlyAnswersThatSucceeded_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("warnings");

    QTest::newRow("a refusal's page is not used nor warned about")
        << false << QByteArray("<!DOCTYPE html>\n") << 0 << 0;
    QTest::newRow("an HTML page in an answer is warned about and used")
        << true << QByteArray("<!DOCTYPE x>\n\"1\"") << 2 << 1;
    QTest::newRow("the warning looks for the text as written") << true << QByteArray("<!doctype x>") << 1 << 0;
    QTest::newRow("a plain answer") << true << QByteArray("\"1\"\r\n\"2\"\r\n") << 2 << 0;
}

void TestRegistryFetchSteps::australianDownloadUsesOnlyAnswersThatSucceeded()
{
    QFETCH(bool, ok);
    QFETCH(QByteArray, body);
    QFETCH(int, lines);
    QFETCH(int, warnings);
    CannedHttp http;
    http.answer.ok = ok;
    http.answer.status = ok ? 200 : 401;
    http.answer.body = body;
    FakePrompter prompter;
    RegistryDownloadRequest request;
    request.connection.host = QStringLiteral("au.example");
    request.dataSet = QStringLiteral("master");
    QCOMPARE(DownloadRegistryTextAU(http, request, prompter).size(), lines);
    QCOMPARE(prompter.texts(FakePrompter::Warning).size(), warnings);
    QCOMPARE(http.requests.size(), 1);
    QCOMPARE(http.requests[0].userAgent, QStringLiteral("MRVAReg Tollward"));
}

QTEST_GUILESS_MAIN(TestRegistryFetchSteps)
#include "tst_registryfetchsteps.moc"
