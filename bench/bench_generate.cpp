/*
 * Times building a register of itemCount items in a fresh temporary folder over a single
 * iteration, and reports items per second from the manually measured time.
 */
#include "benchsupport.h"

#include "genregister.h"

#include <QTemporaryDir>

#include <exception>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace bench;

namespace {

// ---- generation -------------------------------------------------------------------------------------

void BM_GenerateRegister(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // A new folder each iteration, so every register is written from scratch; making and
        // removing the folder stay outside the timed span.
        QTemporaryDir folder;
        const auto start = Clock::now();
        try {
            benchdata::generateRegister(folder.filePath(u"zelt_rovan.db"_s), count);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["items_per_s"] = benchmark::Counter(
        static_cast<double>(count) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GenerateRegister)->Arg(itemCount)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
