// tollward-bench: runs every registered case several times and prints one line
// per case, "BENCH <name> items=<n> ns_per_item=<median>".
//
// A case reports how many items one iteration handles with
//   state.counters["items"] = n;
// and the line gives the median wall time of an iteration divided by n.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class BenchLineReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context &) override { return true; }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            double items = 1;
            auto it = run.counters.find("items");
            if (it != run.counters.end() && it->second.value > 0)
                items = it->second.value;
            const double nsPerIteration = run.GetAdjustedRealTime() * multiplier(run.time_unit);
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            // A case may add a figure to compare with (a peer's), as its label, or as counters
            // named "peer_..." whose medians are printed.
            std::string beside;
            for (const auto &[counter, value] : run.counters)
                if (counter.rfind("peer_", 0) == 0)
                    beside += " " + counter + "=" + formatted(value.value);
            if (!run.report_label.empty())
                beside += " " + run.report_label;
            std::printf("BENCH %s items=%.0f ns_per_item=%.1f%s\n", name.c_str(), items, nsPerIteration / items,
                        beside.c_str());
            std::fflush(stdout);
            medians[name] = nsPerIteration;
        }
    }

    // Per case, the median wall time of an iteration (ns).
    std::map<std::string, double> medians;

private:
    static std::string formatted(double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", value);
        return text;
    }

    static double multiplier(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        case benchmark::kNanosecond: return 1;
        }
        return 1;
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Medians over repeated runs: the machines are shared and noisy.
    std::vector<char *> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=7";
    args.push_back(repetitions.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    BenchLineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A case "<name>PythonPeer" does the work of case <name> in Python: how the two compare.
    const std::string peer = "PythonPeer";
    for (const auto &[name, ns] : reporter.medians) {
        if (name.size() <= peer.size() || name.compare(name.size() - peer.size(), peer.size(), peer) != 0)
            continue;
        const auto ours = reporter.medians.find(name.substr(0, name.size() - peer.size()));
        if (ours == reporter.medians.end() || ours->second <= 0)
            continue;
        std::printf("PEER %s python_ms=%.1f ours_ms=%.1f ours_faster=%.2fx\n", ours->first.c_str(), ns / 1e6,
                    ours->second / 1e6, ns / ours->second);
    }
    benchmark::Shutdown();
    return 0;
}
