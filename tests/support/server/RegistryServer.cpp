// tollward-registry-server: a small HTTPS server that stands in for a registry server.
// It listens on 127.0.0.1, prints its port as its first line, and answers
// GET /export/LastRegistrations.php?nTrans=NAME with the file given for NAME, after
// checking the Basic credentials. --mode picks a failure case:
//   ok (default), refuse (401 always), html (an HTML page in front of the records),
//   empty (200 with no body), silent (reads the request and never answers),
//   split (the first record's last field broken over two lines, as a comment with a line
//   break arrives), maintenance (200 with an HTML page and no record), endless (200, the
//   data file's records over and over, without end), trickle (200, the data file at three
//   bytes a second), junk (200, 32 KB of random bytes and then the data file's records, as a
//   broken export or a proxy's garbage arrives).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <cctype>
#include <cstdio>
#include <memory>

namespace {

struct Options {
    QString user;
    QString password;
    QString mode = QStringLiteral("ok");
    QHash<QString, QString> dataFiles; // data set name -> file
};

QByteArray response(int status, const QByteArray &reason, const QByteArray &body, const QByteArray &extraHeaders = {})
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: text/plain; charset=utf-8\r\n"
           + extraHeaders + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
           + body;
}

// Breaks the last quoted field of the first record line (second character a digit) in
// the middle of its text.
QByteArray splitFirstRecord(const QByteArray &body)
{
    QList<QByteArray> lines = body.split('\n');
    for (QByteArray &line : lines) {
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        if (text.size() < 2 || !std::isdigit(static_cast<unsigned char>(text[1])) || !text.endsWith('"'))
            continue;
        const qsizetype start = text.lastIndexOf(",\"") + 2;
        const qsizetype length = text.size() - 1 - start;
        if (start < 2 || length < 2)
            continue;
        line = text.left(start + length / 2) + "\r\n" + text.mid(start + length / 2)
               + (line.endsWith('\r') ? "\r" : "");
        break;
    }
    return lines.join('\n');
}

// What the streaming modes send after their head: the body, in pieces, as the socket takes them.
struct Stream {
    enum Kind { None, Endless, Trickle } kind = None;
    QByteArray body;
};

QByteArray answer(const Options &options, const QByteArray &head, Stream *stream)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    QByteArray authorization;
    for (const QByteArray &line : lines)
        if (line.toLower().startsWith("authorization:"))
            authorization = line.mid(int(qstrlen("authorization:"))).trimmed();

    const QByteArray expected = "Basic " + (options.user.toUtf8() + ':' + options.password.toUtf8()).toBase64();
    const bool needsLogin = !options.user.isEmpty() || !options.password.isEmpty();
    if (options.mode == QLatin1String("refuse") || (needsLogin && authorization != expected)) {
        // A refusal comes with a page of its own, as web servers send one.
        return response(401, "Unauthorized", "<!DOCTYPE html><html><body>401 Unauthorized</body></html>\r\n",
                        "WWW-Authenticate: Basic realm=\"registry\"\r\n");
    }
    const QUrl url(QString::fromLatin1(requestLine.value(1)));
    const QString dataSet = QUrlQuery(url).queryItemValue(QStringLiteral("nTrans"));
    if (requestLine.value(0) != "GET" || url.path() != QLatin1String("/export/LastRegistrations.php")
        || !options.dataFiles.contains(dataSet))
        return response(404, "Not Found", "no such data set\r\n");
    if (options.mode == QLatin1String("empty"))
        return response(200, "OK", QByteArray());
    if (options.mode == QLatin1String("maintenance"))
        return response(200, "OK",
                        "<!DOCTYPE html>\r\n<html><head><title>Maintenance</title></head>\r\n<body><p>The "
                        "registry is down for maintenance. Please try again later.</p></body></html>\r\n");
    QFile file(options.dataFiles.value(dataSet));
    if (!file.open(QIODevice::ReadOnly))
        return response(500, "Internal Server Error", "data file missing\r\n");
    QByteArray body = file.readAll();
    if (options.mode == QLatin1String("html"))
        body.prepend("<!DOCTYPE html>\r\n<html><body>Partial export</body></html>\r\n");
    if (options.mode == QLatin1String("split"))
        body = splitFirstRecord(body);
    if (options.mode == QLatin1String("junk")) {
        QRandomGenerator random(20250614); // the same junk on every run
        QByteArray junk(32 * 1024, Qt::Uninitialized);
        for (char &c : junk)
            c = char(random.bounded(256));
        // A break of its own, so the records after the junk start on a line.
        body.prepend(junk + "\r\n");
    }
    if (options.mode == QLatin1String("endless") || options.mode == QLatin1String("trickle")) {
        stream->kind = options.mode == QLatin1String("endless") ? Stream::Endless : Stream::Trickle;
        stream->body = body;
        // The endless answer has no length: it would run until the connection closes.
        return stream->kind == Stream::Endless
                   ? QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n")
                   : response(200, "OK", body).chopped(body.size());
    }
    return response(200, "OK", body);
}

// Keeps about a megabyte queued on the socket, refilled as it drains, until the client goes.
void streamEndlessly(QSslSocket *socket, const QByteArray &records)
{
    QByteArray chunk;
    while (chunk.size() < 64 * 1024)
        chunk += records.isEmpty() ? QByteArray(1024, 'x') : records;
    // bytesWritten comes as soon as a piece is encrypted, before it has left: what waits to
    // leave decides whether another piece goes in.
    const auto refill = [socket, chunk]() {
        if (socket->state() == QAbstractSocket::ConnectedState
            && socket->bytesToWrite() + socket->encryptedBytesToWrite() < (1 << 20))
            socket->write(chunk);
    };
    QObject::connect(socket, &QIODevice::bytesWritten, socket, refill);
    QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, refill);
    refill();
}

// Three bytes at once and then every second; the connection closes after the last.
void trickle(QTcpSocket *socket, const QByteArray &body)
{
    auto *timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    const auto next = [socket, body, sent, timer]() {
        if (*sent >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(body.mid(*sent, 3));
        *sent += 3;
    };
    QObject::connect(timer, &QTimer::timeout, socket, next);
    next();
    timer->start(1000);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("cert"), QStringLiteral("Certificate (PEM)."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("key"), QStringLiteral("Private key (PEM)."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("user"), QStringLiteral("Expected user name."), QStringLiteral("name")});
    parser.addOption({QStringLiteral("password"), QStringLiteral("Expected password."), QStringLiteral("text")});
    parser.addOption({QStringLiteral("data"), QStringLiteral("Data set file, NAME=FILE (repeatable)."),
                      QStringLiteral("name=file")});
    parser.addOption({QStringLiteral("mode"),
                      QStringLiteral("ok, refuse, html, empty, silent, split, maintenance, endless, "
                                     "trickle or junk."),
                      QStringLiteral("mode"), QStringLiteral("ok")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port (0: any free one)."), QStringLiteral("port"),
                      QStringLiteral("0")});
    parser.process(app);

    Options options;
    options.user = parser.value(QStringLiteral("user"));
    options.password = parser.value(QStringLiteral("password"));
    options.mode = parser.value(QStringLiteral("mode"));
    for (const QString &item : parser.values(QStringLiteral("data"))) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq > 0)
            options.dataFiles.insert(item.left(eq), item.mid(eq + 1));
    }

    QFile certFile(parser.value(QStringLiteral("cert")));
    QFile keyFile(parser.value(QStringLiteral("key")));
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "Cannot read the certificate or the key.\n";
        return 2;
    }
    if (!QSslSocket::supportsSsl()) {
        QTextStream(stderr) << "No TLS backend available.\n";
        return 2;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(&certFile, QSsl::Pem));
    config.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);

    QSslServer server;
    server.setSslConfiguration(config);
    server.setHandshakeTimeout(10000);
    if (!server.listen(QHostAddress::LocalHost, quint16(parser.value(QStringLiteral("port")).toUInt()))) {
        QTextStream(stderr) << "Cannot listen: " << server.errorString() << "\n";
        return 2;
    }
    std::printf("%u\n", unsigned(server.serverPort()));
    std::fflush(stdout);

    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&server, &options]() {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            auto *head = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, socket, [head]() { delete head; });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, head, &options]() {
                head->append(socket->readAll());
                if (!head->contains("\r\n\r\n") || head->isEmpty())
                    return;
                std::fprintf(stderr, "%s\n", head->left(head->indexOf("\r\n")).constData());
                if (options.mode == QLatin1String("silent"))
                    return; // the request stays unanswered
                Stream stream;
                socket->write(answer(options, *head, &stream));
                head->clear();
                if (stream.kind == Stream::Endless)
                    streamEndlessly(static_cast<QSslSocket *>(socket), stream.body);
                else if (stream.kind == Stream::Trickle)
                    trickle(socket, stream.body);
                else
                    socket->disconnectFromHost();
            });
        }
    });
    return app.exec();
}
