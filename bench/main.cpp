// tollward-bench: runs every registered case several times and prints one line
// per case, "BENCH <name> items=<n> ns_per_item=<median>".
//
// A case reports how many items one iteration handles with
//   state.counters["items"] = n;
// and the line gives the median wall time of an iteration divided by n.
#include <benchmark/benchmark.h>

#include <cstdio>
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
            // A case may add a figure to compare with (a peer's), as its label.
            const std::string beside = run.report_label.empty() ? std::string() : " " + run.report_label;
            std::printf("BENCH %s items=%.0f ns_per_item=%.1f%s\n", name.c_str(), items,
                        nsPerIteration / items, beside.c_str());
            std::fflush(stdout);
        }
    }

private:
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
    benchmark::Shutdown();
    return 0;
}
