/*
 * Measures how long the main window takes to go from creation to the first paint of its list, and
 * how much memory a process holds once it has got that far. Each figure is held against a fixed
 * limit and reported as the target_met counter. The start-up time is measured in this process and
 * averaged over the library's iterations. The memory is measured in a child run of this same
 * executable: runStartupProbe is the child's side and prints one line, which
 * BM_ResidentMemoryAfterStartup reads back with a matching format.
 */
#include "benchsupport.h"

#include "ui_main.h"

#include "platform/application.h"
#include "platform/messagebox.h"
#include "platform/query.h"

#include <QProcess>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace bench;

namespace {

// ---- start-up to the first window -------------------------------------------------------------------

constexpr double startupMaxMs = 300;
// target_met is 1 only when the child's resident set, converted to MB, is strictly below this.
constexpr double residentMaxMb = 100;

void BM_StartupToFirstWindow(benchmark::State& state)
{
    // On failure the benchmark has already been skipped with the reason, so it only returns.
    if (!ensureRegister(state))
        return;
    double totalMs = 0;
    for (auto _ : state) {
        QString error;
        double ms = 0;
        std::unique_ptr<TForm1> form = startMainWindow(&error, &ms);
        if (!form) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        // The library expects seconds, so 250 ms becomes 0.25. With UseManualTime this value, not
        // the loop's wall time, is the figure reported.
        state.SetIterationTime(ms / 1000);
        totalMs += ms;
        form.reset(); // outside the measured time
    }
    // For example, three runs of 250, 260 and 270 ms average 260 ms, which is below 300, so
    // target_met is 1.
    const double ms = totalMs / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    state.counters["max_ms"] = startupMaxMs;
    state.counters["target_met"] = ms < startupMaxMs;
}
BENCHMARK(BM_StartupToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// ---- resident memory after start-up -----------------------------------------------------------------

// Run as a child process, so that the memory is the start-up's alone and not what earlier benchmarks
// left behind: starts the window on the prepared home and prints its figures.
int bench::runStartupProbe(int argc, char** argv)
{
    return runProbe(argc, argv, [](TForm1& form, double ms) {
        const ProcessMemory memory = ownMemory();
        // The parent parses this line with the sscanf format in BM_ResidentMemoryAfterStartup, so
        // the two must change together.
        std::printf("startup_ms=%.3f rss_kb=%lld peak_kb=%lld rows=%d\n", ms, memory.rssKb, memory.peakKb,
                    form.ZQuery1->rowCount());
        return 0;
    });
}

namespace {

void BM_ResidentMemoryAfterStartup(benchmark::State& state)
{
    if (!ensureRegister(state))
        return;
    double rssMb = 0;
    double peakMb = 0;
    double startupMs = 0;
    int rows = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> output = runProbeProcess(probeFlag, 60'000);
        if (!output) {
            state.SkipWithError("the start-up probe failed");
            return;
        }
        long long rssKb = 0;
        long long peakKb = 0;
        // All four fields must be read. A line that lacks any of them skips the benchmark.
        if (std::sscanf(output->constData(), "startup_ms=%lf rss_kb=%lld peak_kb=%lld rows=%d", &startupMs, &rssKb,
                        &peakKb, &rows)
            != 4) {
            state.SkipWithError("the start-up probe printed nothing usable");
            return;
        }
        state.SetIterationTime(startupMs / 1000);
        // kB are converted to MB by dividing by 1024, so 87040 kB gives 85 MB, which is under the
        // limit.
        rssMb = static_cast<double>(rssKb) / 1024;
        peakMb = static_cast<double>(peakKb) / 1024;
    }
    state.counters["rows"] = rows;
    state.counters["rss_mb"] = rssMb;
    state.counters["peak_mb"] = peakMb;
    state.counters["max_mb"] = residentMaxMb;
    state.counters["startup_ms"] = startupMs;
    state.counters["target_met"] = rssMb < residentMaxMb;
}
// There is a single iteration because each one starts a whole process. The reported time is the
// child's own start-up figure, not the time the launch took.
BENCHMARK(BM_ResidentMemoryAfterStartup)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
