// A registry download read from its file into the member table, as registry-import does it,
// at 100,000 and 1,000,000 members; beside it the figure of a general CSV reader of another
// project that reads the same file into a table of its own with one thread (bench/peer, run
// when node and the peer's package are there: `npm install` in bench/peer), once after each
// repetition of ours.
#include "RegistryLines.h"
#include "platform/Clock.h"
#include "platform/NullServices.h"
#include "registry/RegistryImport.h"
#include "registry/dmMRVAReg.h"
#include "util/mrvaUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <optional>

namespace {

// The generated download of each size, written once per run of the benchmarks.
const QString &downloadFile(int members)
{
    static QTemporaryDir dir;
    static std::map<int, QString> files;
    auto it = files.find(members);
    if (it != files.end())
        return it->second;
    const QString name = QDir(dir.path()).filePath(QStringLiteral("registry-%1.csv").arg(members));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(name));
    // A header naming every column goes first, for the peer; the import passes over it, as
    // over the short one the server writes.
    QByteArrayList lines = benchdata::registryDownloadLines(members);
    lines[0] = benchdata::registryHeaderLine();
    for (const QByteArray &line : lines)
        if (file.write(line) != line.size() || file.write("\r\n") != 2)
            qFatal("cannot write %s", qPrintable(name));
    file.close();
    return files.emplace(members, name).first->second;
}

// The peer, started once per file and kept warm between its runs, as ours is: one run of it
// in ns per member, or why there is none. Never a failure of the bench.
class Peer {
public:
    explicit Peer(const QString &csvFile, int members) : m_members(members)
    {
        const QString folder = QStringLiteral(TOLLWARD_BENCH_PEER_DIR);
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty()) {
            m_whyNot = QStringLiteral("node not found");
        } else if (!QFileInfo::exists(folder + QStringLiteral("/node_modules/@duckdb/node-api/package.json"))) {
            m_whyNot = QStringLiteral("its package is not installed: npm install in bench/peer");
        } else {
            m_process.setWorkingDirectory(folder);
            m_process.start(node, {folder + QStringLiteral("/read_csv.mjs"), csvFile, QStringLiteral("serve")});
            if (!m_process.waitForStarted())
                m_whyNot = QStringLiteral("node did not start");
        }
    }

    std::optional<double> run(QString &whyNot)
    {
        if (m_whyNot.isEmpty())
            ask();
        whyNot = m_whyNot;
        return m_whyNot.isEmpty() ? std::optional<double>(m_last) : std::nullopt;
    }

private:
    void ask()
    {
        m_process.write("run\n");
        QElapsedTimer waited;
        waited.start();
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running && waited.elapsed() < 10 * 60 * 1000)
            m_process.waitForReadyRead(1000);
        const QString out = QString::fromUtf8(m_process.readLine());
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("PEER rows=(\\d+) ns_per_row=([0-9.]+)")).match(out);
        if (!m.hasMatch()) {
            const QString err = QString::fromUtf8(m_process.readAllStandardError()).trimmed().section(u'\n', -1);
            m_whyNot = m_process.state() == QProcess::Running && err.isEmpty()
                           ? QStringLiteral("it did not answer")
                           : QStringLiteral("it failed: %1").arg(err.isEmpty() ? out.trimmed() : err);
            m_process.kill();
            m_process.waitForFinished();
        } else if (m.captured(1).toInt() != m_members) {
            m_whyNot = QStringLiteral("it read %1 rows, not %2").arg(m.captured(1)).arg(m_members);
        } else {
            m_last = m.captured(2).toDouble();
        }
    }

    QProcess m_process;
    int m_members;
    QString m_whyNot;
    double m_last = 0;
};

// Kept to the end of the program, which closes its input, and it ends.
Peer &peerOf(const QString &csvFile, int members)
{
    static std::map<int, Peer *> peers;
    Peer *&peer = peers[members];
    if (!peer)
        peer = new Peer(csvFile, members);
    return *peer;
}

void BM_ImportRegistryFile(benchmark::State &state)
{
    const int members = int(state.range(0));
    const QString &file = downloadFile(members);
    for (auto _ : state) {
        state.PauseTiming();
        QuietPrompter prompter;
        SystemClock clock;
        NoHttp http;
        auto registry = std::make_unique<TdmMRVA>(prompter, clock, http);
        registry->cdsMembers.CreateDataSet();
        state.ResumeTiming();
        RegistryLineImport import(registry->cdsMembers, *registry, prompter);
        registry->ImportRunning = true;
        ReadByteFileLines(file, [&import](const QByteArray &line) { import.addLine(line); });
        registry->ImportRunning = false;
        state.PauseTiming();
        if (import.count() != members)
            state.SkipWithError("not every member was imported");
        registry.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = members;
    // One run of the peer right after each repetition of ours, so that both medians are taken
    // over the same stretch of a shared machine's load.
    QString whyNot;
    if (const std::optional<double> peer = peerOf(file, members).run(whyNot)) {
        state.counters["peer_ns_per_item"] = *peer;
        state.SetLabel("(DuckDB read_csv, one thread, one run after each of ours)");
    } else
        state.SetLabel(QStringLiteral("peer=not-run (%1)").arg(whyNot).toStdString());
}
BENCHMARK(BM_ImportRegistryFile)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportRegistryFile)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace
