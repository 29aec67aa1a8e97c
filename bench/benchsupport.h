#pragma once

// What the benchmarks share: the prepared register, the raw SQLite pass they are compared with, the main
// window started as a user gets it, and the process's own memory.

#include "register/main.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bench {

constexpr int itemCount = 100'000;

// The statements as the program writes them, and the same reduced to the grid's three columns. The
// program's dataset reads only those columns, and SQLite fetches "SELECT *" noticeably slower than three
// columns, so the reduced statement is the raw pass's true floor; the ratio to both is reported.
struct Statements
{
    const char* program;
    const char* columns;
};
constexpr Statements listSql = {"SELECT * FROM tvr_data", "SELECT id, nazwa, is_active FROM tvr_data"};

constexpr std::string_view probeFlag = "--startup-probe";
constexpr std::string_view photoProbeFlag = "--photo-probe";

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to);

// The temporary home folder; main() points HOME at it before anything reads HOME.
extern QString benchHome;

QString benchDataDir();
// The 100,000-item register and the photo placeholder, made on first use and once per process.
QString preparedRegister();
bool ensureRegister(benchmark::State& state);
// The first message box the program raised since the last call, or an empty text.
QString takeBoxText();
// After a step that reopens the list: false, with the benchmark skipped, when the program raised a
// message box or the grid was not drawn again.
bool listRedrawn(benchmark::State& state, bool painted);

// ---- raw SQLite -------------------------------------------------------------------------------------

class RawDatabase
{
public:
    explicit RawDatabase(const QString& file, int flags = SQLITE_OPEN_READONLY)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(m_db);
            sqlite3_close(m_db);
            throw std::runtime_error(message);
        }
    }
    ~RawDatabase() { sqlite3_close(m_db); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// The least any list must do: prepare, step every row, read id, nazwa and is_active as the grid shows
// them. An empty pattern runs the statement without parameters.
int rawPass(sqlite3* db, const char* sql, const std::string& pattern);
std::string likePattern(std::string_view term);

// ---- the window -------------------------------------------------------------------------------------

// Notes the next paint of a widget: the grid has been drawn once the list's viewport painted.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    ~PaintWatch() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }

    void arm() { m_painted = false; }

    // Processes events until the widget painted; false when it did not within the limit.
    bool wait(std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        while (!m_painted) {
            if (Clock::now() > deadline)
                return false;
            QCoreApplication::processEvents();
        }
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    bool m_painted = false;
};

QWidget* gridViewport(TForm1* form);
// The main window as a user gets it: created with its start-up sequence, shown and its list painted.
// Null, with the reason in *error, when any of that failed; *ms is the time it took.
std::unique_ptr<TForm1> startMainWindow(QString* error, double* ms = nullptr);
std::unique_ptr<TForm1> startMainWindow(benchmark::State& state);

// ---- comparisons ------------------------------------------------------------------------------------

struct Limits
{
    double maxRatio;
    double maxMs; // 0: none
};

// Times measure() as the iteration and, untimed just before it, the raw passes it is compared with, so
// that all meet the same caches. measure() returns the rows it delivered, or -1 after SkipWithError;
// prepare(), when given, sets the iteration up before the raw passes, untimed as well.
template <typename Measure>
void compareWithRaw(benchmark::State& state, Statements sql, const std::string& pattern, Limits limits, Measure measure,
                    const std::function<void(int)>& prepare = {})
{
    RawDatabase raw(preparedRegister());
    double ownMs = 0;
    double rawMs = 0;
    double rawColumnsMs = 0;
    int rows = 0;
    int rawRows = 0;
    int iteration = 0;
    for (auto _ : state) {
        if (prepare)
            prepare(iteration);
        const auto rawStart = Clock::now();
        rawRows = rawPass(raw.handle(), sql.program, pattern);
        const auto rawMiddle = Clock::now();
        if (rawPass(raw.handle(), sql.columns, pattern) != rawRows) {
            state.SkipWithError("the raw passes differ");
            return;
        }
        const auto rawEnd = Clock::now();

        const auto start = Clock::now();
        rows = measure(iteration++);
        const auto end = Clock::now();
        if (rows < 0)
            return;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        ownMs += msBetween(start, end);
        rawMs += msBetween(rawStart, rawMiddle);
        rawColumnsMs += msBetween(rawMiddle, rawEnd);
    }
    if (rows != rawRows) {
        state.SkipWithError("the rows differ from the raw pass");
        return;
    }
    const double n = static_cast<double>(state.iterations());
    const double ratio = ownMs / rawMs;
    const double ratioColumns = ownMs / rawColumnsMs;
    state.counters["rows"] = rows;
    state.counters["ms"] = ownMs / n;
    state.counters["raw_ms"] = rawMs / n;
    state.counters["raw_cols_ms"] = rawColumnsMs / n;
    state.counters["ratio_to_raw"] = ratio;
    state.counters["ratio_to_raw_cols"] = ratioColumns;
    state.counters["max_ratio"] = limits.maxRatio;
    bool met = std::max(ratio, ratioColumns) <= limits.maxRatio;
    if (limits.maxMs > 0) {
        state.counters["max_ms"] = limits.maxMs;
        met = met && ownMs / n < limits.maxMs;
    }
    state.counters["target_met"] = met;
}

void rawBenchmark(benchmark::State& state, const char* sql, const std::string& pattern);

// ---- the process's own memory -----------------------------------------------------------------------

struct ProcessMemory
{
    long long rssKb = -1;
    long long peakKb = -1;
};

ProcessMemory ownMemory();

// Run as child processes, so that the memory is theirs alone and not what earlier benchmarks left behind.
int runStartupProbe(int argc, char** argv);
int runPhotoProbe(int argc, char** argv);

// The child's side: the application and the main window on the prepared home, then measure(form, start-up
// ms), whose value is the process's exit code; 1 when the window does not start.
int runProbe(int argc, char** argv, const std::function<int(TForm1&, double)>& measure);
// The parent's side: runs this executable with the flag on the prepared home and gives what it printed;
// none when it did not end well within the time.
std::optional<QByteArray> runProbeProcess(std::string_view flag, int timeoutMs);

} // namespace bench
