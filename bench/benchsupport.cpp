/*
 * Holds what the benchmarks share. preparedRegister makes the generated 100,000-item register and
 * a photo placeholder once per process, and ensureRegister turns its failure into a skipped
 * benchmark. startMainWindow times the main window from creation until its grid viewport paints,
 * and fails on any message box recorded on the way. rawPass is the plain SQLite read of the grid's
 * three columns that the program's list is compared with. For memory, runProbeProcess starts this
 * executable again with a flag and an offscreen platform, HOME pointing at benchHome; in the
 * child, runProbe starts the window and hands it to the measuring callback.
 */
#include "benchsupport.h"

#include "genregister.h"

#include "ui_main.h"

#include "platform/application.h"
#include "platform/messagebox.h"
#include "store/funkcje.h"
#include "store/paths.h"

#include <QDir>
#include <QProcess>

#include <cstdio>
#include <exception>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// What the grid shows of each row, in display form.
struct GridRows
{
    // One entry is pushed to each vector per stepped row, so the three always have the same size.
    std::vector<qint64> ids;
    std::vector<QString> names;
    std::vector<int> active; // -1 for NULL
};

// Matches the name exactly by linear search and throws when it is absent. This is why any
// statement given to rawPass must yield id, nazwa and is_active, whether by name or through
// "SELECT *".
int columnNamed(sqlite3_stmt* statement, std::string_view name)
{
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        if (name == sqlite3_column_name(statement, i))
            return i;
    }
    throw std::runtime_error("no column " + std::string(name));
}

} // namespace

namespace bench {

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

QString benchHome;

QString benchDataDir()
{
    return benchHome + u"/zelt"_s;
}

QString preparedRegister()
{
    // The lambda runs on the first call only; later calls return the stored path. If it throws,
    // the static stays uninitialised and the next call runs it again.
    static const QString file = [] {
        const QString dataDir = benchDataDir();
        const QString databaseFile = dataDir + u"/zelt_rovan.db"_s;
        benchdata::generateRegister(databaseFile, itemCount);
        // With the placeholder in place start-up draws nothing; it logs to DataDir, which start-up resets.
        QDir().mkpath(dataDir + u"/foto"_s);
        DataDir = dataDir;
        // Writes a 1024x682 placeholder into the foto folder created just above.
        if (!GenerateNoPhotoImage(dataDir + u"/foto/nofo.png"_s, 1024, 682))
            throw std::runtime_error("cannot write the photo placeholder");
        return databaseFile;
    }();
    return file;
}

bool ensureRegister(benchmark::State& state)
{
    try {
        preparedRegister();
        return true;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return false;
    }
}

QString takeBoxText()
{
    // Takes every recorded box and keeps only the first text, so boxes after the first are
    // dropped.
    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    return shown.isEmpty() ? QString() : shown.first().text;
}

bool listRedrawn(benchmark::State& state, bool painted)
{
    // The box is checked before the paint, so when a box was raised its text is the reported
    // reason even if the list also failed to paint.
    if (const QString box = takeBoxText(); !box.isEmpty()) {
        state.SkipWithError(qPrintable(box));
        return false;
    }
    if (!painted) {
        state.SkipWithError("the list was not painted again");
        return false;
    }
    return true;
}

int rawPass(sqlite3* db, const char* sql, const std::string& pattern)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    // The pattern fills parameter 1. It is copied by SQLite because the caller's string need not
    // outlive the step.
    if (!pattern.empty())
        sqlite3_bind_text(statement, 1, pattern.data(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
    const int idColumn = columnNamed(statement, "id");
    const int nameColumn = columnNamed(statement, "nazwa");
    const int activeColumn = columnNamed(statement, "is_active");

    GridRows rows;
    int rc = 0;
    // Reads each row as the grid shows it: the id, the name decoded from UTF-8 by its byte length,
    // and is_active, which becomes -1 when the value is NULL.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        rows.ids.push_back(sqlite3_column_int64(statement, idColumn));
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, nameColumn));
        rows.names.push_back(QString::fromUtf8(name, sqlite3_column_bytes(statement, nameColumn)));
        rows.active.push_back(sqlite3_column_type(statement, activeColumn) == SQLITE_NULL
                                  ? -1
                                  : sqlite3_column_int(statement, activeColumn));
    }
    // The statement is finalised before rc is checked, so it is released on the error path as
    // well.
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    // Keeps the built names from being optimised away, so the pass really decodes every text.
    benchmark::DoNotOptimize(rows.names.data());
    return static_cast<int>(rows.ids.size());
}

std::string likePattern(std::string_view term)
{
    std::string pattern;
    pattern.reserve(term.size() + 2);
    pattern += '%';
    pattern += term;
    pattern += '%';
    return pattern;
}

QWidget* gridViewport(TForm1* form)
{
    return form->ui->RxDBGrid1->viewport();
}

std::unique_ptr<TForm1> startMainWindow(QString* error, double* ms)
{
    // The timed span covers creating the form with its start-up sequence, showing it, and waiting
    // for the first paint of the list.
    const auto start = Clock::now();
    std::unique_ptr<TForm1> form(createForm<TForm1>());
    if (form->startupFailed()) {
        *error = form->startupFailure();
        return nullptr;
    }
    // The filter is installed before show(), because otherwise the first paint could happen before
    // the watch is in place.
    PaintWatch watch(gridViewport(form.get()));
    form->show();
    const bool painted = watch.wait(10s);
    const auto end = Clock::now();

    if (const QString box = takeBoxText(); !box.isEmpty()) {
        *error = u"message box: "_s + box;
        return nullptr;
    }
    if (!painted) {
        *error = u"the list was not painted within 10 s"_s;
        return nullptr;
    }
    // ms may be null, as in the overload taking the benchmark state. On every failure path it is
    // left untouched.
    if (ms)
        *ms = msBetween(start, end);
    return form;
}

std::unique_ptr<TForm1> startMainWindow(benchmark::State& state)
{
    QString error;
    std::unique_ptr<TForm1> form = startMainWindow(&error);
    if (!form)
        state.SkipWithError(qPrintable(error));
    return form;
}

void rawBenchmark(benchmark::State& state, const char* sql, const std::string& pattern)
{
    if (!ensureRegister(state))
        return;
    // Opened only after ensureRegister has succeeded, because the file must already exist for the
    // read-only open.
    RawDatabase raw(preparedRegister());
    int rows = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        rows = rawPass(raw.handle(), sql, pattern);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["rows"] = rows;
}

ProcessMemory ownMemory()
{
    ProcessMemory memory;
    // VmRSS is the current resident set and VmHWM its peak. Both stay -1 where the file cannot be
    // opened or a line is missing.
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            long long kb = 0;
            if (std::sscanf(line, "VmRSS: %lld kB", &kb) == 1)
                memory.rssKb = kb;
            else if (std::sscanf(line, "VmHWM: %lld kB", &kb) == 1)
                memory.peakKb = kb;
        }
        std::fclose(status);
    }
    return memory;
}

int runProbe(int argc, char** argv, const std::function<int(TForm1&, double)>& measure)
{
    Application app(argc, argv);
    app.setApplicationName(u"zelt"_s);
    // Recording starts before the window is made, so any box raised during start-up is seen by
    // takeBoxText.
    MessageBox::startRecording();
    QString error;
    double ms = 0;
    std::unique_ptr<TForm1> form = startMainWindow(&error, &ms);
    if (!form) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const int status = measure(*form, ms);
    std::fflush(stdout);
    return status;
}

std::optional<QByteArray> runProbeProcess(std::string_view flag, int timeoutMs)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child inherits the parent's environment except for HOME, which is set to the prepared
    // home, and the platform, which is set to offscreen so that no display is needed.
    environment.insert(u"HOME"_s, benchHome);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    probe.setProcessEnvironment(environment);
    // The child's stderr goes straight to the parent's, so its failure text shows up; only stdout
    // is returned.
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QCoreApplication::applicationFilePath(), {QString::fromUtf8(flag.data(), qsizetype(flag.size()))});
    // A timeout, a crash or a non-zero exit code all give nullopt. Only stdout from a clean exit
    // with status 0 is returned.
    if (!probe.waitForFinished(timeoutMs) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return std::nullopt;
    return probe.readAllStandardOutput();
}

} // namespace bench
