// The registry fetch against the fake registry server: both countries, the test data
// sets, the credentials, the Australian rollback with its cause, the New Zealand failures
// that keep the earlier New Zealand members, the HTML warning, a silent server, an
// untrusted one, an endless answer, a trickle, a page without records, and a cancel.
#include "FakePrompter.h"
#include "FixedClock.h"
#include "RegistryLines.h"
#include "RegistryServerProcess.h"
#include "platform/CurlHttp.h"
#include "platform/TollwardError.h"
#include "registry/RegistryDownload.h"
#include "registry/RegistryFetch.h"
#include "registry/RegistryListCheck.h"
#include "registry/dmMRVAReg.h"
#include "registry/dmMRVNZREG.h"
#include "util/mrvaUtils.h"
#include "util/mrvnzUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using registrylines::au;
using registrylines::auMember;
using registrylines::nz;

namespace {

const QString kUser = QStringLiteral("gate");
const QString kPassword = QStringLiteral("s3cr:t@x");

QString auFailureMessage()
{
    return QStringLiteral("No valid data returned from AU Registry website.\r\nThis is probably due to a security "
                          "access restriction\r\n - please contact ")
           + SupportEmail()
           + QStringLiteral(
               " NOW with precise details of \r\n this message along with a copy of your tollward.ini fule.");
}

// Australian members numbered from first; member `first` is a recent renewal that the
// fetch extends (today is 14/06/2025 on the fixed clock).
QStringList auMembers(int first, int count)
{
    QStringList lines{QStringLiteral("\"Member Number\",\"Last Name\"")};
    lines << au({{1, QString::number(first)}, {2, "Renewer"}, {16, "13/6/2025"}, {20, "4/6/2025"}, {29, "1/6/2025"}});
    for (int i = 1; i < count; ++i)
        lines << auMember(first + i, QStringLiteral("Member%1").arg(first + i), QStringLiteral("Au"));
    return lines;
}

QStringList nzMembers(int first, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << nz({{1, QString::number(first + i)}, {2, QStringLiteral("Kiwi%1").arg(i)}, {20, "1/5/2025"}},
                    QStringLiteral("nz comment"));
    return lines;
}

struct Rig {
    QTemporaryDir dir;
    FakePrompter prompter;
    FixedClock clock;
    CurlHttp http;
    TdmMRVNZ nzModule{prompter, clock, http};
    TdmMRVA auModule{prompter, clock, http};
    RegistryFetch fetch{auModule, nzModule, prompter, clock};
    QStringList statuses;
    int waits = 0;
    bool cancelAu = false; // the user cancels the Australian or the New Zealand download
    bool cancelNz = false;
    bool fetchedData = false;

    Rig()
    {
        fetch.SetStatusText = [this](const QString &text) { statuses << text; };
        // A cancel comes a little while into the download, once the server has the request.
        auModule.WhileWaiting = [this](const RegistryProgress &) { return ++waits < 10 || !cancelAu; };
        nzModule.WhileWaiting = [this](const RegistryProgress &) { return ++waits < 10 || !cancelNz; };
        // Small limits, so that no case waits long.
        for (RegistryConnection *c : {&auModule.Connection, &nzModule.Connection}) {
            c->caFile = RegistryServerProcess::certificate();
            c->limits.connectTimeoutSeconds = 5;
            c->limits.lowSpeedSeconds = 1;
            c->limits.totalSeconds = 10;
            c->limits.maxAnswerBytes = 64 * 1024;
        }
    }
    // Three bytes a second pass this low-speed limit; the time limit stops them.
    void letTrickle(int totalSeconds)
    {
        for (RegistryConnection *c : {&auModule.Connection, &nzModule.Connection}) {
            c->limits.lowSpeedBytesPerSecond = 1;
            c->limits.lowSpeedSeconds = 5;
            c->limits.totalSeconds = totalSeconds;
        }
    }
    QString write(const QString &name, const QStringList &lines)
    {
        const QString file = dir.filePath(name);
        WriteTextFileLines(file, lines);
        return file;
    }
    void open(const QString &auHost, const QString &nzHost)
    {
        auModule.Connection.host = auHost;
        nzModule.Connection.host = nzHost;
        const QString file = dir.filePath("MembersTollward.dat");
        auModule.SetRegistryFile(file);
        auModule.OpenRegistry(file, kUser, kPassword);
        prompter.clear();
    }
    int run(bool test = false) { return fetch.Run(test, fetchedData); }

    // Member numbers in the registry, and how many carry the New Zealand marker.
    QList<int> numbers(int *nzCount = nullptr)
    {
        TClientDataSet &t = auModule.cdsMembers;
        QList<int> result;
        int nzSeen = 0;
        for (t.First(); !t.Eof(); t.Next()) {
            result << t.FieldByName("Member Number").AsInteger();
            if (t.FieldByName("Indemnity Date").AsDateTime() == NzMemberMarker)
                ++nzSeen;
        }
        std::sort(result.begin(), result.end());
        if (nzCount)
            *nzCount = nzSeen;
        return result;
    }
    QDate expiryOf(int number)
    {
        TClientDataSet &t = auModule.cdsMembers;
        if (!t.Locate("Member Number", {number}))
            return QDate();
        return QDateFromDateTime(t.FieldByName("Expiry Month").AsDateTime());
    }
};

QList<int> range(int first, int count)
{
    QList<int> r;
    for (int i = 0; i < count; ++i)
        r << first + i;
    return r;
}

bool mentionsSecret(const FakePrompter &prompter, const QStringList &statuses)
{
    for (const auto &m : prompter.messages)
        if (m.text.contains(kPassword) || m.text.contains(kUser + QLatin1Char(':')))
            return true;
    for (const QString &s : statuses)
        if (s.contains(kPassword))
            return true;
    return false;
}

} // namespace

class TestFetch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void composedAddress_data();
    void composedAddress();
    void bothCountries_data();
    void bothCountries();
    void htmlPageIsWarnedAboutAndItsRecordsKept();
    void newZealandRecordOverTwoLines();
    void australianFailureRollsBack_data();
    void australianFailureRollsBack();
    void newZealandFailureKeepsEarlierMembers_data();
    void newZealandFailureKeepsEarlierMembers();
    void cancelEndsTheFetchAndKeepsTheRegistry_data();
    void cancelEndsTheFetchAndKeepsTheRegistry();
    void answerThatIsNoMemberListReplacesNothing_data();
    void answerThatIsNoMemberListReplacesNothing();
    void progressNamesBytesAndRecords();
};

void TestFetch::initTestCase()
{
    SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    QVERIFY2(QFile::exists(RegistryServerProcess::program()), qPrintable(RegistryServerProcess::program()));
}

void TestFetch::composedAddress_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("address");

    QTest::newRow("without credentials the host follows at once")
        << ""
        << ""
        << "https://reg.example/export/LastRegistrations.php?nTrans=";
    QTest::newRow("both are written as typed")
        << "gate"
        << "s3cr:t@x"
        << "https://gate:s3cr:t@x@reg.example/export/LastRegistrations.php?nTrans=";
    QTest::newRow("an empty password still gives the colon and the at sign")
        << "gate"
        << ""
        << "https://gate:@reg.example/export/LastRegistrations.php?nTrans=";
    QTest::newRow("a password alone gives an empty user name")
        << ""
        << "pw"
        << "https://:pw@reg.example/export/LastRegistrations.php?nTrans=";
}

void TestFetch::composedAddress()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, address);
    Rig rig;
    rig.auModule.Connection.host = QStringLiteral("reg.example");
    rig.nzModule.Connection.host = QStringLiteral("reg.example");
    const QString file = rig.dir.filePath("MembersTollward.dat");
    rig.auModule.SetRegistryFile(file);
    rig.auModule.OpenRegistry(file, user, password);
    QCOMPARE(rig.auModule.FetchAddress(), address);
    rig.nzModule.PrepareNzBuffer(rig.dir.filePath("nz.dat"), user, password);
    QCOMPARE(rig.nzModule.FetchAddress(), address);
}

void TestFetch::bothCountries_data()
{
    QTest::addColumn<bool>("test");
    QTest::addColumn<int>("auCount");
    QTest::addColumn<int>("nzCount");
    QTest::addColumn<QString>("dataSet");

    // The live Australian set holds a header and a record whose comment runs over two lines.
    QTest::newRow("the live data sets") << false << 4 << 2 << "master";
    QTest::newRow("the TEST switch asks for the test data sets") << true << 1 << 1 << "masterTEST";
}

void TestFetch::bothCountries()
{
    QFETCH(bool, test);
    QFETCH(int, auCount);
    QFETCH(int, nzCount);
    QFETCH(QString, dataSet);
    const QString data = QStringLiteral(TOLLWARD_TEST_DATA "/registry/");
    RegistryServerProcess auServer, nzServer;
    QVERIFY(auServer.start({{"master", data + "au-master.txt"}, {"masterTEST", data + "au-masterTEST.txt"}}, "ok",
                           kUser, kPassword));
    QVERIFY(nzServer.start({{"master", data + "nz-master.txt"}, {"masterTEST", data + "nz-masterTEST.txt"}}, "ok",
                           kUser, kPassword));
    Rig rig;
    rig.open(auServer.host(), nzServer.host());
    const QString workingFolderBuffer = QDir::current().filePath(QString::fromLatin1(NzBufferFileName));

    QCOMPARE(rig.run(test), auCount + nzCount);
    QVERIFY2(rig.prompter.messages.isEmpty(), qPrintable(rig.prompter.messages.value(0).text));
    QVERIFY(rig.fetchedData);
    const QString done = QStringLiteral("Fetched %1 records (done!)").arg(auCount + nzCount);
    const QString dots = QStringLiteral("Updating from registry (time for a cuppa?)...");
    QCOMPARE(rig.statuses, (QStringList{dots, dots + "...", dots + "....", dots + ".....", dots + "......",
                                        dots + "........", done}));
    int nzSeen = 0;
    QCOMPARE(rig.numbers(&nzSeen).size(), auCount + nzCount);
    QCOMPARE(nzSeen, nzCount);
    QVERIFY(!QFile::exists(workingFolderBuffer));
    QVERIFY(!rig.nzModule.cdsMembers.Active());
    const QString request = QStringLiteral("GET /export/LastRegistrations.php?nTrans=%1 HTTP/1.1").arg(dataSet);
    QCOMPARE(auServer.requests(), QStringList{request});
    QCOMPARE(nzServer.requests(), QStringList{request});

    TClientDataSet &t = rig.auModule.cdsMembers;
    if (!test) {
        QVERIFY(t.Locate("Member Number", {1004}));
        QCOMPARE(t.FieldByName("Comment").AsString(), QStringLiteral("line one\r\nline two"));
        QVERIFY(t.Locate("Member Number", {5001})); // a New Zealand member as copied
        QCOMPARE(t.FieldByName("Comment").AsString(), QStringLiteral("first, with a comma"));
        QCOMPARE(t.FieldByName("Transaction Date").AsDateTime(), EncodeDate(2025, 5, 1));
        QCOMPARE(t.FieldByName("Use Email").Value(), QVariant(false));
        QVERIFY(t.FieldByName("Sub Class").IsNull());
        QCOMPARE(t.FieldByName("IndemnityExpiry").DisplayText(), QStringLiteral("      NZ"));
    }
}

void TestFetch::newZealandRecordOverTwoLines()
{
    const QString data = QStringLiteral(TOLLWARD_TEST_DATA "/registry/");
    RegistryServerProcess auServer, nzServer;
    QVERIFY(auServer.start({{"master", data + "au-master.txt"}}, "ok", kUser, kPassword));
    QVERIFY(nzServer.start({{"master", data + "nz-master.txt"}}, "split", kUser, kPassword));
    Rig rig;
    rig.open(auServer.host(), nzServer.host());
    QCOMPARE(rig.run(false), 4 + 2);
    QVERIFY2(rig.prompter.messages.isEmpty(), qPrintable(rig.prompter.messages.value(0).text));
    TClientDataSet &t = rig.auModule.cdsMembers;
    QVERIFY(t.Locate("Member Number", {5001}));
    // The break arrives inside the comment and stays there, joined by CR LF.
    QCOMPARE(t.FieldByName("Comment").AsString(), QStringLiteral("first, wi\r\nth a comma"));
}

void TestFetch::htmlPageIsWarnedAboutAndItsRecordsKept()
{
    Rig rig;
    const QString auFile = rig.write("au.txt", auMembers(100, 3));
    const QString nzFile = rig.write("nz.txt", nzMembers(500, 1));
    RegistryServerProcess auServer, nzServer;
    QVERIFY(auServer.start({{"master", auFile}}, "html", kUser, kPassword));
    QVERIFY(nzServer.start({{"master", nzFile}}, "ok", kUser, kPassword));
    rig.open(auServer.host(), nzServer.host());
    QCOMPARE(rig.run(), 4);
    QCOMPARE(rig.prompter.texts(FakePrompter::Warning),
             QStringList{QStringLiteral("Warning: at least some Registry records have been omitted.\r\n\r\nPlease "
                                        "advise the Tollward team of this NOW - ")
                         + SupportEmail()});
    QCOMPARE(rig.prompter.count(), 1);
}

void TestFetch::australianFailureRollsBack_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<QString>("cause"); // how the message's last line begins
    QTest::addColumn<bool>("warned");

    QTest::newRow("credentials refused") << "refuse" << true << false << "HTTP 401 Unauthorized" << false;
    QTest::newRow("an empty answer") << "empty" << true << false << "The answer held no member records" << false;
    QTest::newRow("a page without records")
        << "maintenance" << true << false << "The answer held no member records" << true;
    QTest::newRow("a server that does not answer")
        << "silent" << true << false << "Timed out after 1 s without data" << false;
    QTest::newRow("a trickling server") << "trickle" << true << false << "Too slow: under 1024 bytes a second for 1 s"
                                        << false;
    QTest::newRow("an answer without end") << "endless" << true << false << "The answer is larger than 64 KB" << false;
    QTest::newRow("a certificate that is not trusted")
        << "ok" << false << false << "Certificate not trusted: " << false;
    QTest::newRow("a server that cannot be reached")
        << "ok" << true << true << "Failed to connect to 127.0.0.1 port " << false;
}

void TestFetch::australianFailureRollsBack()
{
    QFETCH(QString, mode);
    QFETCH(bool, trusted);
    QFETCH(bool, serverDown);
    QFETCH(QString, cause);
    QFETCH(bool, warned);
    Rig rig;
    const QString auFile = rig.write("au.txt", auMembers(100, 12));
    const QString nzFirst = rig.write("nz1.txt", nzMembers(500, 3));
    const QString nzSecond = rig.write("nz2.txt", nzMembers(600, 2));
    RegistryServerProcess auServer, nzServer, auFailing, nzServer2;
    QVERIFY(auServer.start({{"master", auFile}}, "ok", kUser, kPassword));
    QVERIFY(nzServer.start({{"master", nzFirst}}, "ok", kUser, kPassword));
    rig.open(auServer.host(), nzServer.host());

    // A first fetch brings 12 + 3; the renewal is extended.
    QCOMPARE(rig.run(), 15);
    QCOMPARE(rig.expiryOf(100), QDate(2025, 7, 14));

    QVERIFY(auFailing.start({{"master", auFile}}, mode, kUser, kPassword));
    QVERIFY(nzServer2.start({{"master", nzSecond}}, "ok", kUser, kPassword));
    if (serverDown)
        auFailing.stop();
    rig.auModule.Connection.host = auFailing.host();
    if (!trusted)
        rig.auModule.Connection.caFile.clear();
    rig.nzModule.Connection.host = nzServer2.host();
    rig.fetchedData = false;
    rig.statuses.clear();

    QCOMPARE(rig.run(), 2);
    // The message as written, and the cause on a line of its own.
    const QStringList errors = rig.prompter.texts(FakePrompter::Error);
    QCOMPARE(errors.size(), 1);
    const QString error = errors[0];
    QVERIFY2(error.startsWith(auFailureMessage() + QStringLiteral("\r\n") + cause), qPrintable(error));
    QVERIFY2(!error.mid(auFailureMessage().size() + 2).contains(QLatin1Char('\n')), qPrintable(error));
    QCOMPARE(rig.prompter.texts(FakePrompter::Warning).size(), warned ? 1 : 0);
    QCOMPARE(rig.prompter.count(), warned ? 2 : 1);
    QVERIFY(!mentionsSecret(rig.prompter, rig.statuses));
    // The 12 of the first fetch return without their extension and without the first
    // fetch's New Zealand members; this fetch's New Zealand members are appended.
    int nzSeen = 0;
    QCOMPARE(rig.numbers(&nzSeen), range(100, 12) + range(600, 2));
    QCOMPARE(nzSeen, 2);
    QCOMPARE(rig.expiryOf(100), QDate(2025, 7, 14)); // extended again by this fetch
    QVERIFY(rig.fetchedData);
    // The status says what is missing, not "done".
    const QString missing = QStringLiteral("Fetched 2 records - NOT complete: Australian members not updated (");
    QVERIFY2(rig.statuses.last().startsWith(missing + cause), qPrintable(rig.statuses.last()));
    QVERIFY(rig.fetch.Missing().size() == 1 && !rig.fetch.Refused());
    if (mode == QLatin1String("silent"))
        QVERIFY(rig.waits > 0);
}

void TestFetch::newZealandFailureKeepsEarlierMembers_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<int>("totalSeconds");
    QTest::addColumn<QString>("messagePart");
    QTest::addColumn<int>("requests");

    const QString open = QStringLiteral(") when trying to open URL: 127.0.0.1:");
    QTest::newRow("credentials refused, tried twice")
        << "refuse" << true << false << 10 << "Error 401 (401/Unauthorized" + open << 2;
    QTest::newRow("a server that does not answer, tried once")
        << "silent" << true << false << 10 << "Error 28 (28/Timed out after 1 s without data" + open << 1;
    QTest::newRow("a trickling server, tried once")
        << "trickle" << true << false << 10 << "Error 28 (28/Too slow: under 1024 bytes a second for 1 s" + open << 1;
    QTest::newRow("a trickle past the time limit, tried once")
        << "trickle" << true << false << 1 << "Error 28 (28/Timed out: the download took longer than 1 s" + open << 1;
    QTest::newRow("an answer without end, tried once")
        << "endless" << true << false << 10 << "Error 63 (63/The answer is larger than 64 KB" + open << 1;
    QTest::newRow("a certificate that is not trusted")
        << "ok" << false << false << 10 << "Error 60 (60/Certificate not trusted: " << 0;
    QTest::newRow("a server that cannot be reached") << "ok" << true << true << 10 << "Error 7 (7/" << 0;
    QTest::newRow("an empty answer") << "empty" << true << false << 10 << " returned zero lines - " << 1;
    QTest::newRow("a page without records")
        << "maintenance" << true << false << 10
        << "/export/LastRegistrations.php?nTrans=master returned no member records - is the New Zealand "
           "registry website down for maintenance, and are the Windows firewall"
        << 1;
}

void TestFetch::newZealandFailureKeepsEarlierMembers()
{
    QFETCH(QString, mode);
    QFETCH(bool, trusted);
    QFETCH(bool, serverDown);
    QFETCH(int, totalSeconds);
    QFETCH(QString, messagePart);
    QFETCH(int, requests);
    Rig rig;
    const QString auFirst = rig.write("au1.txt", auMembers(100, 5));
    const QString auSecond = rig.write("au2.txt", auMembers(200, 4));
    const QString nzFile = rig.write("nz.txt", nzMembers(500, 3));
    RegistryServerProcess auServer, nzServer, auServer2, nzFailing;
    QVERIFY(auServer.start({{"master", auFirst}}, "ok", kUser, kPassword));
    QVERIFY(nzServer.start({{"master", nzFile}}, "ok", kUser, kPassword));
    rig.open(auServer.host(), nzServer.host());
    QCOMPARE(rig.run(), 8);

    QVERIFY(auServer2.start({{"master", auSecond}}, "ok", kUser, kPassword));
    QVERIFY(nzFailing.start({{"master", nzFile}}, mode, kUser, kPassword));
    if (serverDown)
        nzFailing.stop();
    rig.auModule.Connection.host = auServer2.host();
    rig.nzModule.Connection.host = nzFailing.host();
    if (!trusted)
        rig.nzModule.Connection.caFile.clear();
    if (totalSeconds != 10)
        rig.letTrickle(totalSeconds);
    rig.fetchedData = false;
    rig.statuses.clear();

    QString message;
    try {
        rig.run();
    } catch (const TollwardError &e) {
        message = e.message();
    }
    QVERIFY2(message.contains(messagePart), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("correctly configured?")), qPrintable(message));
    QVERIFY(!message.contains(kPassword));
    QVERIFY(!message.contains(kUser + QLatin1Char(':')));
    QVERIFY(rig.prompter.messages.isEmpty());
    // This fetch's Australian members, and the New Zealand members the registry held.
    int nzSeen = 0;
    QCOMPARE(rig.numbers(&nzSeen), range(200, 4) + range(500, 3));
    QCOMPARE(nzSeen, 3);
    QVERIFY(!rig.fetchedData); // left as it was
    QVERIFY(rig.statuses.last().endsWith(QStringLiteral("......")));
    QCOMPARE(rig.nzModule.cdsMembers.RecordCount(), 0);
    QCOMPARE(nzFailing.requests().size(), requests);
}

void TestFetch::cancelEndsTheFetchAndKeepsTheRegistry_data()
{
    QTest::addColumn<bool>("duringAustralian");
    QTest::addColumn<QList<int>>("members");
    QTest::addColumn<int>("nzRequests");
    QTest::addColumn<QString>("message");

    QTest::newRow("during the Australian download everything stays")
        << true << range(100, 5) + range(500, 3) << 0
        << "The registry fetch was cancelled: the registry is as it was before.";
    QTest::newRow("during the New Zealand download its members stay")
        << false << range(200, 4) + range(500, 3) << 1
        << "The registry fetch was cancelled: the Australian members were updated, the New Zealand members "
           "are as they were before.";
}

void TestFetch::cancelEndsTheFetchAndKeepsTheRegistry()
{
    QFETCH(bool, duringAustralian);
    QFETCH(QList<int>, members);
    QFETCH(int, nzRequests);
    QFETCH(QString, message);
    Rig rig;
    const QString auFirst = rig.write("au1.txt", auMembers(100, 5));
    const QString auSecond = rig.write("au2.txt", auMembers(200, 4));
    const QString nzFirst = rig.write("nz1.txt", nzMembers(500, 3));
    const QString nzSecond = rig.write("nz2.txt", nzMembers(600, 2));
    RegistryServerProcess auServer, nzServer, auServer2, nzServer2;
    QVERIFY(auServer.start({{"master", auFirst}}, "ok", kUser, kPassword));
    QVERIFY(nzServer.start({{"master", nzFirst}}, "ok", kUser, kPassword));
    rig.open(auServer.host(), nzServer.host());
    QCOMPARE(rig.run(), 8);
    QCOMPARE(rig.expiryOf(100), QDate(2025, 7, 14));
    rig.prompter.clear();
    rig.statuses.clear();

    // The download being cancelled trickles, so it is still running when the cancel comes.
    QVERIFY(auServer2.start({{"master", auSecond}}, duringAustralian ? "trickle" : "ok", kUser, kPassword));
    QVERIFY(nzServer2.start({{"master", nzSecond}}, duringAustralian ? "ok" : "trickle", kUser, kPassword));
    rig.auModule.Connection.host = auServer2.host();
    rig.nzModule.Connection.host = nzServer2.host();
    rig.letTrickle(10);
    rig.waits = 0;
    rig.cancelAu = duringAustralian;
    rig.cancelNz = !duringAustralian;
    rig.fetchedData = false;

    bool cancelled = false;
    try {
        rig.run();
    } catch (const FetchCancelled &) {
        cancelled = true;
    }
    QVERIFY(cancelled);
    // Said once, plainly, and not as an error.
    QCOMPARE(rig.prompter.texts(FakePrompter::Information), QStringList{message});
    QCOMPARE(rig.prompter.count(), 1);
    QCOMPARE(rig.statuses.last(), message);
    QVERIFY(!mentionsSecret(rig.prompter, rig.statuses));
    int nzSeen = 0;
    QCOMPARE(rig.numbers(&nzSeen), members);
    QCOMPARE(nzSeen, 3);
    // The renewal keeps its extension.
    QCOMPARE(rig.expiryOf(duringAustralian ? 100 : 200), QDate(2025, 7, 14));
    QVERIFY(!rig.fetchedData);                         // left as it was
    QCOMPARE(nzServer2.requests().size(), nzRequests); // no retry after a cancel
}

void TestFetch::answerThatIsNoMemberListReplacesNothing_data()
{
    QTest::addColumn<bool>("australian"); // which country's second answer is wrong
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("count");  // members in that country's second answer
    QTest::addColumn<int>("answer"); // -1: no question is asked; else the steward's answer
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("said"); // the warning, or the question when one is asked

    const QString tooFewAu = QStringLiteral(
        "The Australian registry's answer holds 40 members, fewer than half of the 120 Australian members the "
        "registry holds now.");
    QTest::newRow("junk in front of a few Australian records is refused")
        << true << "junk" << 12 << -1 << false << "The Australian registry's answer does not look like a member list: ";
    QTest::newRow("an Australian list under half the members is refused")
        << true << "ok" << 40 << -1 << false << tooFewAu + "\r\nNothing was replaced";
    QTest::newRow("the steward takes the smaller Australian list") << true << "ok" << 40 << 1 << true << tooFewAu;
    QTest::newRow("the steward keeps the Australian members") << true << "ok" << 40 << 0 << false << tooFewAu;
    QTest::newRow("a New Zealand list under half the members is refused")
        << false << "ok" << 40 << -1 << false
        << "The New Zealand registry's answer holds 40 members, fewer than half of the 120 New Zealand members "
           "the registry holds now.\r\nNothing was replaced";
    QTest::newRow("junk in front of New Zealand records is refused")
        << false << "junk" << 12 << -1 << false
        << "The New Zealand registry's answer does not look like a member list: ";
}

void TestFetch::answerThatIsNoMemberListReplacesNothing()
{
    QFETCH(bool, australian);
    QFETCH(QString, mode);
    QFETCH(int, count);
    QFETCH(int, answer);
    QFETCH(bool, taken);
    QFETCH(QString, said);
    Rig rig;
    for (RegistryConnection *c : {&rig.auModule.Connection, &rig.nzModule.Connection})
        c->limits.maxAnswerBytes = 1 << 20;
    const QString auFirst = rig.write("au1.txt", auMembers(1000, 120));
    const QString nzFirst = rig.write("nz1.txt", nzMembers(5000, 120));
    const QString auSecond = rig.write("au2.txt", auMembers(2000, australian ? count : 120));
    const QString nzSecond = rig.write("nz2.txt", nzMembers(6000, australian ? 120 : count));
    RegistryServerProcess auServer, nzServer, auServer2, nzServer2;
    QVERIFY(auServer.start({{"master", auFirst}}, "ok", kUser, kPassword));
    QVERIFY(nzServer.start({{"master", nzFirst}}, "ok", kUser, kPassword));
    rig.open(auServer.host(), nzServer.host());
    QCOMPARE(rig.run(), 240);

    QVERIFY(auServer2.start({{"master", auSecond}}, australian ? mode : "ok", kUser, kPassword));
    QVERIFY(nzServer2.start({{"master", nzSecond}}, australian ? "ok" : mode, kUser, kPassword));
    rig.auModule.Connection.host = auServer2.host();
    rig.nzModule.Connection.host = nzServer2.host();
    rig.prompter.clear();
    rig.statuses.clear();
    QList<RegistryKind> asked;
    if (answer >= 0) {
        rig.prompter.answers = {answer == 1};
        rig.fetch.ConfirmSmallerList = [&asked, &rig](const MemberListCheck &check, RegistryKind country) {
            asked << country;
            return rig.prompter.question(MemberListQuestion(check, country));
        };
    }

    rig.run();
    // Said once: as a question when the steward was asked, otherwise as a warning.
    QCOMPARE(rig.prompter.count(), 1);
    const FakePrompter::Message message = rig.prompter.messages[0];
    QCOMPARE(message.kind, answer >= 0 ? FakePrompter::Question : FakePrompter::Warning);
    QVERIFY2(message.text.startsWith(said), qPrintable(message.text));
    QCOMPARE(asked.size(), answer >= 0 ? 1 : 0);
    const QList<int> auNow = taken || !australian ? range(2000, 120) : range(1000, 120);
    const QList<int> auTaken = australian && taken ? range(2000, count) : auNow;
    const QList<int> nzNow = australian ? range(6000, 120) : range(5000, 120);
    int nzSeen = 0;
    QCOMPARE(rig.numbers(&nzSeen), auTaken + nzNow);
    QCOMPARE(nzSeen, 120);
    QCOMPARE(rig.fetch.Refused(), !taken);
    if (taken) {
        QCOMPARE(rig.statuses.last(), QStringLiteral("Fetched %1 records (done!)").arg(count + 120));
    } else {
        const QString missing = australian ? QStringLiteral("Australian") : QStringLiteral("New Zealand");
        QVERIFY2(rig.statuses.last().contains(QStringLiteral(" - NOT complete: ") + missing
                                              + QStringLiteral(" members not updated (the answer was refused: ")),
                 qPrintable(rig.statuses.last()));
    }
    QVERIFY(rig.fetchedData); // the other country came
}

void TestFetch::progressNamesBytesAndRecords()
{
    Rig rig;
    const QString auFile = rig.write("au.txt", auMembers(100, 600));
    const QString nzFile = rig.write("nz.txt", nzMembers(500, 3));
    for (RegistryConnection *c : {&rig.auModule.Connection, &rig.nzModule.Connection})
        c->limits.maxAnswerBytes = 1 << 20;
    RegistryServerProcess auServer, nzServer;
    QVERIFY(auServer.start({{"master", auFile}}, "ok", kUser, kPassword));
    QVERIFY(nzServer.start({{"master", nzFile}}, "ok", kUser, kPassword));
    rig.open(auServer.host(), nzServer.host());
    QList<RegistryProgress> seen;
    rig.auModule.WhileWaiting = [&seen](const RegistryProgress &p) {
        seen << p;
        return true;
    };
    QCOMPARE(rig.run(), 603);
    const qint64 size = QFileInfo(auFile).size();
    bool announced = false, storedAll = false;
    int lastRecords = 0;
    for (const RegistryProgress &p : std::as_const(seen)) {
        QCOMPARE(p.country, RegistryKind::Australia);
        if (!p.storing) {
            QVERIFY(p.received <= size);
            QVERIFY(p.records >= lastRecords); // records are counted as they arrive
            lastRecords = p.records;
            announced = announced || p.total == size;
        } else {
            QCOMPARE(p.lineCount, 601); // the header and the members
            storedAll = storedAll || p.linesStored == p.lineCount;
        }
    }
    QVERIFY(announced);
    QVERIFY(storedAll);
    QVERIFY(lastRecords > 0 && lastRecords <= 600);
}

QTEST_GUILESS_MAIN(TestFetch)
#include "tst_fetch.moc"
