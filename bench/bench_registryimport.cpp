// A registry download read from its file into the member table, as registry-import does it,
// at 100,000 and 1,000,000 members; beside it the figure of a general CSV reader of another
// project that reads the same file into a table of its own with one thread (bench/peer, run
// when node and the peer's package are there: `npm install` in bench/peer).
#include "RegistryLines.h"
#include "platform/Clock.h"
#include "platform/NullServices.h"
#include "registry/RegistryImport.h"
#include "registry/dmMRVAReg.h"
#include "util/mrvaUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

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

// The peer's median over its own runs, or why it was not run: never a failure of the bench.
QString peerFigure(const QString &csvFile, int members)
{
    const QString folder = QStringLiteral(TOLLWARD_BENCH_PEER_DIR);
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return QStringLiteral("peer=not-run (node not found)");
    if (!QFileInfo::exists(folder + QStringLiteral("/node_modules/@duckdb/node-api/package.json")))
        return QStringLiteral("peer=not-run (its package is not installed: npm install in bench/peer)");
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(node, {folder + QStringLiteral("/read_csv.mjs"), csvFile, QStringLiteral("5")});
    if (!process.waitForFinished(10 * 60 * 1000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("peer=not-run (it did not finish)");
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("PEER rows=(\\d+) ns_per_row=([0-9.]+)")).match(out);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !m.hasMatch()) {
        const QString err = QString::fromUtf8(process.readAllStandardError()).trimmed().section(u'\n', -1);
        return QStringLiteral("peer=not-run (it failed: %1)").arg(err.isEmpty() ? out.trimmed() : err);
    }
    if (m.captured(1).toInt() != members)
        return QStringLiteral("peer=not-run (it read %1 rows, not %2)").arg(m.captured(1)).arg(members);
    return QStringLiteral("peer_ns_per_item=%1 (DuckDB read_csv, one thread)").arg(m.captured(2));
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
    // Once per size: the peer's own runs take as long as these.
    static std::map<int, QString> peer;
    if (peer.find(members) == peer.end())
        peer[members] = peerFigure(file, members);
    state.SetLabel(peer[members].toStdString());
}
BENCHMARK(BM_ImportRegistryFile)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportRegistryFile)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace
