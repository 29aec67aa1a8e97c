// The register at 100,000 items: opening the list, one search keystroke, a keystroke in the grid beside a
// very long name, the grid's quick filter and find, start-up to the first window and the memory held
// afterwards; and items with camera-sized photos: the row move that fills the twelve slots, the viewer's
// first picture and the memory after many items. Each figure is printed with its limit and, where there
// is one, the raw pass it is compared with, measured in the same run.

#include "genphotos.h"
#include "genregister.h"

#include "ui_ImageShow.h"
#include "ui_main.h"

#include "platform/application.h"
#include "platform/database.h"
#include "platform/datagrid.h"
#include "platform/gridfilter.h"
#include "platform/imagebox.h"
#include "platform/messagebox.h"
#include "platform/pictures.h"
#include "platform/query.h"
#include "register/imageshow.h"
#include "register/main.h"
#include "store/funkcje.h"
#include "store/paths.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListView>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int itemCount = 100'000;

constexpr double listMaxMs = 100;
constexpr double listMaxRatio = 3;
constexpr double searchMaxRatio = 2;
constexpr double startupMaxMs = 300;
constexpr double residentMaxMb = 100;
constexpr double longNameMaxMs = 50;
constexpr double gridMaxMs = 100;
constexpr double gridMaxRatio = 3;
constexpr int longNameLength = 1'000'000;

// The statements as the program writes them, and the same reduced to the grid's three columns. The
// program's dataset reads only those columns, and SQLite fetches "SELECT *" noticeably slower than three
// columns, so the reduced statement is the raw pass's true floor; the ratio to both is reported.
struct Statements
{
    const char* program;
    const char* columns;
};
constexpr Statements listSql = {"SELECT * FROM tvr_data", "SELECT id, nazwa, is_active FROM tvr_data"};
constexpr Statements searchSql = {
    "SELECT * FROM tvr_data WHERE nazwa LIKE :wzorzec OR numer_ident LIKE :wzorzec",
    "SELECT id, nazwa, is_active FROM tvr_data WHERE nazwa LIKE :wzorzec OR numer_ident LIKE :wzorzec"};

constexpr std::string_view probeFlag = "--startup-probe";
constexpr std::string_view photoProbeFlag = "--photo-probe";

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The temporary home folder; main() points HOME at it before anything reads HOME.
QString benchHome;

QString benchDataDir()
{
    return benchHome + u"/zelt"_s;
}

// The 100,000-item register and the photo placeholder, made on first use and once per process.
QString preparedRegister()
{
    static const QString file = [] {
        const QString dataDir = benchDataDir();
        const QString databaseFile = dataDir + u"/zelt_rovan.db"_s;
        benchdata::generateRegister(databaseFile, itemCount);
        // With the placeholder in place start-up draws nothing; it logs to DataDir, which start-up resets.
        QDir().mkpath(dataDir + u"/foto"_s);
        DataDir = dataDir;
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

// The first message box the program raised since the last call, or an empty text.
QString takeBoxText()
{
    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    return shown.isEmpty() ? QString() : shown.first().text;
}

// After a step that reopens the list: false, with the benchmark skipped, when the program raised a
// message box or the grid was not drawn again.
bool listRedrawn(benchmark::State& state, bool painted)
{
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

// What the grid shows of each row, in display form.
struct GridRows
{
    std::vector<qint64> ids;
    std::vector<QString> names;
    std::vector<int> active; // -1 for NULL
};

int columnNamed(sqlite3_stmt* statement, std::string_view name)
{
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        if (name == sqlite3_column_name(statement, i))
            return i;
    }
    throw std::runtime_error("no column " + std::string(name));
}

// The least any list must do: prepare, step every row, read id, nazwa and is_active as the grid shows
// them. An empty pattern runs the statement without parameters.
int rawPass(sqlite3* db, const char* sql, const std::string& pattern)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    if (!pattern.empty())
        sqlite3_bind_text(statement, 1, pattern.data(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
    const int idColumn = columnNamed(statement, "id");
    const int nameColumn = columnNamed(statement, "nazwa");
    const int activeColumn = columnNamed(statement, "is_active");

    GridRows rows;
    int rc = 0;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        rows.ids.push_back(sqlite3_column_int64(statement, idColumn));
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, nameColumn));
        rows.names.push_back(QString::fromUtf8(name, sqlite3_column_bytes(statement, nameColumn)));
        rows.active.push_back(sqlite3_column_type(statement, activeColumn) == SQLITE_NULL
                                  ? -1
                                  : sqlite3_column_int(statement, activeColumn));
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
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

QWidget* gridViewport(TForm1* form)
{
    return form->ui->RxDBGrid1->viewport();
}

// The main window as a user gets it: created with its start-up sequence, shown and its list painted.
// Null, with the reason in *error, when any of that failed; *ms is the time it took.
std::unique_ptr<TForm1> startMainWindow(QString* error, double* ms = nullptr)
{
    const auto start = Clock::now();
    std::unique_ptr<TForm1> form(createForm<TForm1>());
    if (form->startupFailed()) {
        *error = form->startupFailure();
        return nullptr;
    }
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

// The name of an item, read through a connection of its own.
QString itemName(sqlite3* db, qint64 id)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT nazwa FROM tvr_data WHERE id = ?1", -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_bind_int64(statement, 1, id);
    QString name;
    if (sqlite3_step(statement) == SQLITE_ROW)
        name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                 sqlite3_column_bytes(statement, 0));
    sqlite3_finalize(statement);
    return name;
}

void renameItem(sqlite3* db, qint64 id, const QString& name)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "UPDATE tvr_data SET nazwa = ?1 WHERE id = ?2", -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    const QByteArray utf8 = name.toUtf8();
    sqlite3_bind_text(statement, 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 2, id);
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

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
void compareWithRaw(benchmark::State& state, Statements sql, const std::string& pattern, Limits limits,
                    Measure measure, const std::function<void(int)>& prepare = {})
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

void rawBenchmark(benchmark::State& state, const char* sql, const std::string& pattern)
{
    if (!ensureRegister(state))
        return;
    RawDatabase raw(preparedRegister());
    int rows = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        rows = rawPass(raw.handle(), sql, pattern);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["rows"] = rows;
}

// ---- generation -------------------------------------------------------------------------------------

void BM_GenerateRegister(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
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
    state.counters["items_per_s"] = benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GenerateRegister)->Arg(itemCount)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- opening the full list --------------------------------------------------------------------------

void BM_OpenList_RawSqlite(benchmark::State& state, const char* sql)
{
    rawBenchmark(state, sql, {});
}
BENCHMARK_CAPTURE(BM_OpenList_RawSqlite, star, listSql.program)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenList_RawSqlite, columns, listSql.columns)->UseManualTime()->Unit(benchmark::kMillisecond);

// The item list's dataset alone, set up as the grid sets it.
void BM_OpenList_Query(benchmark::State& state)
{
    if (!ensureRegister(state))
        return;
    Connection connection(u"bench_list"_s);
    connection.setProtocol(u"sqlite"_s);
    connection.setDatabase(preparedRegister());
    Query query(&connection);
    query.setKeptFields({u"id"_s, u"nazwa"_s, u"is_active"_s}, u"id"_s);
    query.setSql(QString::fromUtf8(listSql.program));
    compareWithRaw(state, listSql, {}, {listMaxRatio, listMaxMs}, [&](int) {
        try {
            query.open();
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return -1;
        }
        return query.rowCount();
    });
}
BENCHMARK(BM_OpenList_Query)->UseManualTime()->Unit(benchmark::kMillisecond);

// The window's own list reopened: its grid model reset and the grid drawn again.
void BM_OpenList_Form(benchmark::State& state)
{
    if (!ensureRegister(state))
        return;
    const std::unique_ptr<TForm1> form = startMainWindow(state);
    if (!form)
        return;
    PaintWatch watch(gridViewport(form.get()));
    compareWithRaw(state, listSql, {}, {listMaxRatio, listMaxMs}, [&](int) {
        watch.arm();
        guarded([&] { form->ZQuery1->open(); });
        if (!listRedrawn(state, watch.wait(5s)))
            return -1;
        return form->ZQuery1->rowCount();
    });
}
BENCHMARK(BM_OpenList_Form)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- one search keystroke ---------------------------------------------------------------------------

// "Kross" is a bicycle brand on about 3% of the items; "Topstone" one bicycle model, well under 1%.

void BM_SearchKeystroke_RawSqlite(benchmark::State& state, const char* term, const char* sql)
{
    rawBenchmark(state, sql, likePattern(term));
}
BENCHMARK_CAPTURE(BM_SearchKeystroke_RawSqlite, Kross_star, "Kross", searchSql.program)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke_RawSqlite, Kross_columns, "Kross", searchSql.columns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke_RawSqlite, Topstone_star, "Topstone", searchSql.program)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke_RawSqlite, Topstone_columns, "Topstone", searchSql.columns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The search box's text set as typing sets it: the list is searched, reopened and drawn.
void BM_SearchKeystroke_Form(benchmark::State& state, const char* term)
{
    if (!ensureRegister(state))
        return;
    const std::unique_ptr<TForm1> form = startMainWindow(state);
    if (!form)
        return;
    // LIKE ignores ASCII case, so alternating the first letter's case changes the text on every
    // iteration, as a keystroke does, while the rows found stay the same.
    std::string variants[2] = {term, term};
    variants[1][0] = static_cast<char>(variants[1][0] ^ 0x20);
    PaintWatch watch(gridViewport(form.get()));
    QLineEdit* searchBox = form->ui->Edit1;
    std::string pattern = likePattern(variants[0]);
    compareWithRaw(state, searchSql, pattern, {searchMaxRatio, 0}, [&](int iteration) {
        watch.arm();
        searchBox->setText(QString::fromStdString(variants[iteration % 2]));
        const bool painted = watch.wait(5s);
        // The raw pass of the next iteration searches for this same variant.
        pattern = likePattern(variants[(iteration + 1) % 2]);
        if (!listRedrawn(state, painted))
            return -1;
        return form->ZQuery1->rowCount();
    });
    state.counters["hit_pct"] = 100.0 * form->ZQuery1->rowCount() / itemCount;
}
BENCHMARK_CAPTURE(BM_SearchKeystroke_Form, Kross, "Kross")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke_Form, Topstone, "Topstone")->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- a keystroke in the grid beside a very long name -------------------------------------------------

// A name of the given length made of ordinary words, so that the text is laid out as a real one would be;
// or of the same words run together, a name without a single place to break a line at.
QString nameOfLength(int length, bool spaced)
{
    const QString words = spaced ? u"Rower górski Kross Hexagon 5.0 "_s : u"RowergórskiKrossHexagon5.0"_s;
    QString name;
    name.reserve(length);
    while (name.size() < length)
        name += words;
    name.truncate(length);
    return name;
}

// The first item is named with the given number of characters (0: its generated name), spaced or not, and
// the window started; each iteration is one arrow key in the grid, moving the current row on or off that item, and
// the grid drawn again. The first item's name is put back afterwards.
void BM_LongNameKeystroke(benchmark::State& state)
{
    if (!ensureRegister(state))
        return;
    const int length = static_cast<int>(state.range(0));
    const bool spaced = state.range(1) != 0;
    std::unique_ptr<RawDatabase> writer;
    QString original;
    try {
        writer = std::make_unique<RawDatabase>(preparedRegister(), SQLITE_OPEN_READWRITE);
        original = itemName(writer->handle(), 1);
        if (length > 0)
            renameItem(writer->handle(), 1, nameOfLength(length, spaced));
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    const auto restore = qScopeGuard([&] {
        try {
            renameItem(writer->handle(), 1, original);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "cannot put the first item's name back: %s\n", error.what());
        }
    });
    std::unique_ptr<TForm1> form = startMainWindow(state);
    if (!form)
        return;
    QTableView* grid = form->ui->RxDBGrid1;
    grid->setFocus();
    // The name column is current, so that each move draws the first item's name cell again.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &right);
    if (grid->currentIndex() != grid->model()->index(0, 1)) {
        state.SkipWithError("the name column did not become current");
        return;
    }
    const int nameLength = static_cast<int>(form->ZQuery1->value(0, u"nazwa"_s).toString().size());
    PaintWatch watch(grid->viewport());
    double totalMs = 0;
    int iteration = 0;
    for (auto _ : state) {
        watch.arm();
        const auto start = Clock::now();
        QKeyEvent press(QEvent::KeyPress, iteration++ % 2 == 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &press);
        const bool painted = watch.wait(60s);
        const auto end = Clock::now();
        if (!listRedrawn(state, painted))
            return;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        totalMs += msBetween(start, end);
    }
    const double ms = totalMs / static_cast<double>(state.iterations());
    state.counters["name_chars"] = nameLength;
    state.counters["ms"] = ms;
    state.counters["max_ms"] = longNameMaxMs;
    state.counters["target_met"] = ms < longNameMaxMs;
}
BENCHMARK(BM_LongNameKeystroke)
    ->ArgNames({"chars", "spaced"})
    ->Args({0, 1})
    ->Args({longNameLength, 1})
    ->Args({longNameLength, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- the grid's quick filter and find -----------------------------------------------------------------

// The quick filter shown on the window's grid, and one column's drop-down, its entries gathered once.
QuickFilterBox* quickFilterBox(TForm1* form, int column)
{
    DataGrid* grid = form->ui->RxDBGrid1;
    grid->setQuickFilterShown(true);
    QuickFilterBox* box = grid->filterHeader()->box(column);
    box->showPopup();
    box->hidePopup();
    return box;
}

// Opening a column's drop-down: its distinct values gathered from the 100,000 rows held, sorted, and the
// list shown and painted.
void BM_QuickFilterOpen(benchmark::State& state)
{
    if (!ensureRegister(state))
        return;
    const std::unique_ptr<TForm1> form = startMainWindow(state);
    if (!form)
        return;
    QuickFilterBox* box = quickFilterBox(form.get(), static_cast<int>(state.range(0)));
    QuickFilterPopup* popup = box->popup();
    PaintWatch watch(popup->list()->viewport());
    compareWithRaw(
        state, listSql, {}, {gridMaxRatio, gridMaxMs},
        [&](int) {
            watch.arm();
            guarded([&] { box->showPopup(); });
            if (!listRedrawn(state, watch.wait(5s)))
                return -1;
            return form->ZQuery1->unfilteredRowCount();
        },
        [&](int) {
            box->hidePopup();
            QCoreApplication::processEvents();
        });
    box->hidePopup();
    state.counters["entries"] = popup->entries()->rowCount();
}
BENCHMARK(BM_QuickFilterOpen)->ArgName("column")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Choosing one entry of a drop-down: the rows that pass worked out over the 100,000 held, the model reset
// and the grid painted again. Before each iteration, untimed, every value is let through again.
void BM_QuickFilterApply(benchmark::State& state, int column, int entry)
{
    if (!ensureRegister(state))
        return;
    const std::unique_ptr<TForm1> form = startMainWindow(state);
    if (!form)
        return;
    QuickFilterBox* box = quickFilterBox(form.get(), column);
    QuickFilterPopup* popup = box->popup();
    if (popup->entries()->rowCount() <= entry) {
        state.SkipWithError("the drop-down has too few entries");
        return;
    }
    PaintWatch watch(gridViewport(form.get()));
    int passing = 0;
    compareWithRaw(
        state, listSql, {}, {gridMaxRatio, gridMaxMs},
        [&](int) {
            watch.arm();
            emit popup->chosen(entry);
            if (!listRedrawn(state, watch.wait(5s)))
                return -1;
            passing = form->ZQuery1->rowCount();
            return form->ZQuery1->unfilteredRowCount();
        },
        [&](int) {
            emit popup->chosen(0);
            QCoreApplication::processEvents();
        });
    state.counters["passing"] = passing;
}
BENCHMARK_CAPTURE(BM_QuickFilterApply, name, 1, QuickFilterModel::fixedEntries + 100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuickFilterApply, not_empty, 2, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

// A find that wraps round: down from the middle of the list, past its end and on from the top. It either
// hits the row just above the one it started from (by id, the whole value) or finds nothing in the names
// (part of the value, any case) and says so in a box; both pass over every row.
void BM_FindWrapsAround(benchmark::State& state, bool hit)
{
    if (!ensureRegister(state))
        return;
    const std::unique_ptr<TForm1> form = startMainWindow(state);
    if (!form)
        return;
    DataGrid* grid = form->ui->RxDBGrid1;
    Query* list = form->ZQuery1;
    const int middle = list->rowCount() / 2;
    FindOptions options;
    if (hit) {
        options.column = 0;
        options.wholeValue = true;
        options.text = list->value(middle - 1, u"id"_s).toString();
    } else {
        options.column = 1;
        options.text = u"Żaglówka Omega"_s;
    }
    PaintWatch watch(gridViewport(form.get()));
    compareWithRaw(
        state, listSql, {}, {gridMaxRatio, gridMaxMs},
        [&](int) {
            watch.arm();
            bool found = false;
            guarded([&] { found = grid->find(options); });
            if (found != hit || list->currentRow() != (hit ? middle - 1 : middle)) {
                state.SkipWithError("the find did not end where it should");
                return -1;
            }
            if (hit && !watch.wait(5s)) {
                state.SkipWithError("the list was not painted again");
                return -1;
            }
            if (!hit && MessageBox::takeShown().size() != 1) {
                state.SkipWithError("no box said that nothing was found");
                return -1;
            }
            return list->unfilteredRowCount();
        },
        [&](int) {
            guarded([&] { list->setCurrentRow(middle); });
            QCoreApplication::processEvents();
        });
}
BENCHMARK_CAPTURE(BM_FindWrapsAround, hit, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindWrapsAround, no_hit, false)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- start-up to the first window -------------------------------------------------------------------

void BM_StartupToFirstWindow(benchmark::State& state)
{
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
        state.SetIterationTime(ms / 1000);
        totalMs += ms;
        form.reset(); // outside the measured time
    }
    const double ms = totalMs / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    state.counters["max_ms"] = startupMaxMs;
    state.counters["target_met"] = ms < startupMaxMs;
}
BENCHMARK(BM_StartupToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- resident memory after start-up -----------------------------------------------------------------

struct ProcessMemory
{
    long long rssKb = -1;
    long long peakKb = -1;
};

ProcessMemory ownMemory()
{
    ProcessMemory memory;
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

// Run as a child process, so that the memory is the start-up's alone and not what earlier benchmarks
// left behind: starts the window on the prepared home and prints its figures.
int runStartupProbe(int argc, char** argv)
{
    Application app(argc, argv);
    app.setApplicationName(u"zelt"_s);
    MessageBox::startRecording();
    QString error;
    double ms = 0;
    std::unique_ptr<TForm1> form = startMainWindow(&error, &ms);
    if (!form) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const ProcessMemory memory = ownMemory();
    std::printf("startup_ms=%.3f rss_kb=%lld peak_kb=%lld rows=%d\n", ms, memory.rssKb, memory.peakKb,
                form->ZQuery1->rowCount());
    std::fflush(stdout);
    return 0;
}

void BM_ResidentMemoryAfterStartup(benchmark::State& state)
{
    if (!ensureRegister(state))
        return;
    double rssMb = 0;
    double peakMb = 0;
    double startupMs = 0;
    int rows = 0;
    for (auto _ : state) {
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, benchHome);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        probe.setProcessEnvironment(environment);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QCoreApplication::applicationFilePath(), {QString::fromUtf8(probeFlag.data(), probeFlag.size())});
        if (!probe.waitForFinished(60'000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
            state.SkipWithError("the start-up probe failed");
            return;
        }
        long long rssKb = 0;
        long long peakKb = 0;
        const QByteArray output = probe.readAllStandardOutput();
        if (std::sscanf(output.constData(), "startup_ms=%lf rss_kb=%lld peak_kb=%lld rows=%d", &startupMs, &rssKb,
                        &peakKb, &rows)
            != 4) {
            state.SkipWithError("the start-up probe printed nothing usable");
            return;
        }
        state.SetIterationTime(startupMs / 1000);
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
BENCHMARK(BM_ResidentMemoryAfterStartup)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- items with camera-sized photos -----------------------------------------------------------------

// Far from the first rows, which start-up and the other benchmarks show, so that those fills find no
// photos. The first item's twelve files are linked into the next 99 items' folders: distinct paths, which
// is what the cache keys by.
constexpr qint64 photoItem = 50'001;
constexpr int photoItemCount = 100;
constexpr qint64 photoFreeItem = photoItem - 1; // a neighbour without photos
constexpr qint64 photo48Item = 60'001;
constexpr qint64 photo200Item = 60'002;
constexpr int viewerSlot = 1;       // a landscape photo without a tag
constexpr int turnedViewerSlot = 9; // stored landscape, turned upright by its tag

constexpr double firstMoveMaxRatio = 1.5;
constexpr double warmMoveMaxMs = 10;
constexpr double viewerMaxMs = 100;
constexpr double photosResidentMaxMb = 100;

QString benchFotoDir()
{
    return benchDataDir() + u"/foto"_s;
}

QString photoPath(qint64 item, const QString& name)
{
    return benchFotoDir() + u'/' + QString::number(item) + u'/' + name;
}

void generateOnce(qint64 firstItem, int items, const QList<benchdata::Photo>& photos)
{
    QList<qint64> ids;
    for (int i = 0; i < items; ++i)
        ids.append(firstItem + i);
    const auto start = Clock::now();
    benchdata::generatePhotos(preparedRegister(), benchFotoDir(), ids, photos);
    std::fprintf(stderr, "%lld photo files for %d items written in %.0f ms\n", static_cast<long long>(photos.size()),
                 items, msBetween(start, Clock::now()));
}

// The twelve 12-megapixel photos of items photoItem.., made on first use and once per process.
const QList<benchdata::Photo>& preparedPhotos()
{
    static const QList<benchdata::Photo> photos = [] {
        preparedRegister();
        QList<benchdata::Photo> twelve = benchdata::twelvePhotos();
        generateOnce(photoItem, photoItemCount, twelve);
        return twelve;
    }();
    return photos;
}

const benchdata::Photo photo48{u"IMG_4800.jpg"_s, QSize(8000, 6000)};
const benchdata::Photo photo200{u"IMG_20000.jpg"_s, QSize(16320, 12240)}; // 199.8 megapixels

// One photo in slot 1 of an item each: 48 and 200 megapixels, written only when a benchmark asks.
void prepareHugePhotos()
{
    static const bool done = [] {
        preparedRegister();
        generateOnce(photo48Item, 1, {photo48});
        generateOnce(photo200Item, 1, {photo200});
        return true;
    }();
    (void)done;
}

template <typename Prepare>
bool ensurePhotos(benchmark::State& state, Prepare prepare)
{
    if (!ensureRegister(state))
        return false;
    try {
        prepare();
        return true;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return false;
    }
}

// The list's row of an item: the list is in id order, so normally id - 1.
int rowOfItem(const TForm1& form, qint64 id)
{
    const Query* list = form.ZQuery1;
    const int guess = static_cast<int>(id - 1);
    if (guess >= 0 && guess < list->rowCount() && list->value(guess, u"id"_s).toLongLong() == id)
        return guess;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->value(row, u"id"_s).toLongLong() == id)
            return row;
    }
    return -1;
}

std::array<ImageBox*, 12> thumbnailsOf(const TForm1& form)
{
    const Ui::TForm1& ui = *form.ui;
    return {ui.Image2, ui.Image3, ui.Image4,  ui.Image5,  ui.Image6,  ui.Image7,
            ui.Image8, ui.Image9, ui.Image10, ui.Image11, ui.Image12, ui.Image13};
}

bool upright(const QImage& image, const benchdata::Photo& photo)
{
    const QSize shown = photo.turn.testFlag(QImageIOHandler::TransformationRotate90) ? photo.stored.transposed()
                                                                                      : photo.stored;
    return !image.isNull() && (image.width() > image.height()) == (shown.width() > shown.height());
}

// What the slots show after a fill of photos given for slots 1..: empty when each slot names its photo,
// else what is wrong; *turnedRight counts the slots whose picture stands as its photo's tag says.
QString slotsShowing(const TForm1& form, const QList<benchdata::Photo>& photos, int* turnedRight = nullptr)
{
    if (const QString box = takeBoxText(); !box.isEmpty())
        return u"message box: "_s + box;
    const std::array<ImageBox*, 12> boxes = thumbnailsOf(form);
    int right = 0;
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const ImageBox* box = boxes[static_cast<std::size_t>(i)];
        if (box->hint() != photos[i].name || !box->hasImage())
            return u"slot %1 shows \"%2\", not \"%3\""_s.arg(i + 1).arg(box->hint(), photos[i].name);
        right += upright(box->image(), photos[i]);
    }
    if (turnedRight)
        *turnedRight = static_cast<int>(right);
    return {};
}

// The window started and moved onto an item once, so that the row moves measured go back and forth.
struct PhotoWindow
{
    std::unique_ptr<TForm1> form;
    int photoRow = -1;
    int freeRow = -1;
};

PhotoWindow startPhotoWindow(benchmark::State& state, qint64 item)
{
    PhotoWindow window;
    window.form = startMainWindow(state);
    if (!window.form)
        return window;
    window.photoRow = rowOfItem(*window.form, item);
    window.freeRow = rowOfItem(*window.form, photoFreeItem);
    if (window.photoRow < 0 || window.freeRow < 0) {
        state.SkipWithError("the photo items are not in the list");
        window.form.reset();
    }
    return window;
}

// The files of photos as the fill finds them for an item.
QList<PictureJob> decodeJobs(qint64 item, const QList<benchdata::Photo>& photos)
{
    QList<PictureJob> jobs;
    for (const benchdata::Photo& photo : photos)
        jobs.append({photoPath(item, photo.name), {}, {}});
    return jobs;
}

enum class Forget { ItemPhotos, WholeCache };

// First time onto an item: the row move, which runs the fill, against decoding the same files at
// thumbnail size side by side (decodeAll with a cache of its own), both run in every iteration. With
// ItemPhotos only the item's photos leave the program's cache, as on a first visit during a session; with
// WholeCache the cache is emptied, so the fill also decodes the placeholder again.
void firstMove(benchmark::State& state, qint64 item, const QList<benchdata::Photo>& photos, Forget forget)
{
    const PhotoWindow window = startPhotoWindow(state, item);
    if (!window.form)
        return;
    Query* list = window.form->ZQuery1;
    const QSize size = thumbnailsOf(*window.form)[0]->decodeSize();
    double moveMs = 0;
    double decodeMs = 0;
    int turnedRight = 0;
    for (auto _ : state) {
        list->setCurrentRow(window.freeRow);
        if (forget == Forget::WholeCache) {
            pictureCache().clear();
        } else {
            for (const benchdata::Photo& photo : photos)
                pictureCache().forget(photoPath(item, photo.name));
        }

        QList<PictureJob> jobs = decodeJobs(item, photos);
        PictureCache fresh(256 * 1024 * 1024);
        const auto decodeStart = Clock::now();
        decodeAll(jobs, size, fresh);
        const auto decodeEnd = Clock::now();
        for (const PictureJob& job : jobs) {
            if (job.image.isNull()) {
                state.SkipWithError(qPrintable(job.error));
                return;
            }
        }

        const auto start = Clock::now();
        list->setCurrentRow(window.photoRow);
        const auto end = Clock::now();
        if (const QString wrong = slotsShowing(*window.form, photos, &turnedRight); !wrong.isEmpty()) {
            state.SkipWithError(qPrintable(wrong));
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        moveMs += msBetween(start, end);
        decodeMs += msBetween(decodeStart, decodeEnd);
    }
    const double n = static_cast<double>(state.iterations());
    const double ratio = moveMs / decodeMs;
    state.counters["photos"] = static_cast<double>(photos.size());
    state.counters["upright"] = turnedRight;
    state.counters["ms"] = moveMs / n;
    state.counters["decode_ms"] = decodeMs / n;
    state.counters["ratio_to_decode"] = ratio;
    state.counters["max_ratio"] = firstMoveMaxRatio;
    state.counters["target_met"] = ratio <= firstMoveMaxRatio;
}

void BM_PhotoMove_FirstTime(benchmark::State& state, Forget forget)
{
    if (!ensurePhotos(state, preparedPhotos))
        return;
    firstMove(state, photoItem, preparedPhotos(), forget);
}
BENCHMARK_CAPTURE(BM_PhotoMove_FirstTime, item_photos, Forget::ItemPhotos)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PhotoMove_FirstTime, whole_cache, Forget::WholeCache)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Back onto the item whose thumbnails are cached: each iteration moves off it, untimed, and back. Beside
// it, untimed: the fill alone run again on the item (fill_ms; the rest of the move is the grid's), the
// fill's decodeAll over the twelve cached photos (pool_ms), and the same twelve cache look-ups made one
// after the other on this thread (lookup_ms).
void BM_PhotoMove_Back(benchmark::State& state)
{
    if (!ensurePhotos(state, preparedPhotos))
        return;
    const QList<benchdata::Photo>& photos = preparedPhotos();
    const PhotoWindow window = startPhotoWindow(state, photoItem);
    if (!window.form)
        return;
    Query* list = window.form->ZQuery1;
    list->setCurrentRow(window.photoRow);
    const QSize size = thumbnailsOf(*window.form)[0]->decodeSize();
    double totalMs = 0;
    double fillMs = 0;
    double poolMs = 0;
    double lookupMs = 0;
    int turnedRight = 0;
    for (auto _ : state) {
        list->setCurrentRow(window.freeRow);
        const auto start = Clock::now();
        list->setCurrentRow(window.photoRow);
        const auto end = Clock::now();
        if (const QString wrong = slotsShowing(*window.form, photos, &turnedRight); !wrong.isEmpty()) {
            state.SkipWithError(qPrintable(wrong));
            return;
        }
        const auto fillStart = Clock::now();
        guarded([&] { window.form->WypelnijZdjecia(); });
        const auto fillEnd = Clock::now();
        if (const QString wrong = slotsShowing(*window.form, photos); !wrong.isEmpty()) {
            state.SkipWithError(qPrintable(wrong));
            return;
        }

        QList<PictureJob> jobs = decodeJobs(photoItem, photos);
        const auto poolStart = Clock::now();
        decodeAll(jobs, size, pictureCache());
        const auto poolEnd = Clock::now();
        qsizetype pixels = 0;
        for (const PictureJob& job : jobs)
            pixels += pictureCache().fitted(job.path, size).width();
        const auto lookupEnd = Clock::now();
        benchmark::DoNotOptimize(pixels);

        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        totalMs += msBetween(start, end);
        fillMs += msBetween(fillStart, fillEnd);
        poolMs += msBetween(poolStart, poolEnd);
        lookupMs += msBetween(poolEnd, lookupEnd);
    }
    const double ms = totalMs / static_cast<double>(state.iterations());
    state.counters["upright"] = turnedRight;
    state.counters["fill_ms"] = fillMs / static_cast<double>(state.iterations());
    state.counters["pool_ms"] = poolMs / static_cast<double>(state.iterations());
    state.counters["lookup_ms"] = lookupMs / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    state.counters["max_ms"] = warmMoveMaxMs;
    state.counters["target_met"] = ms < warmMoveMaxMs;
}
BENCHMARK(BM_PhotoMove_Back)->UseManualTime()->Unit(benchmark::kMillisecond);

// The slot of a 48 or 200 megapixel photo, first time: the move against decoding that one file.
void BM_PhotoMove_HugePhoto(benchmark::State& state, qint64 item, const benchdata::Photo* photo)
{
    if (!ensurePhotos(state, prepareHugePhotos))
        return;
    firstMove(state, item, {*photo}, Forget::ItemPhotos);
    state.counters["megapixels"] = photo->stored.width() * photo->stored.height() / 1e6;
    state.counters["file_mb"] = static_cast<double>(QFileInfo(photoPath(item, photo->name)).size()) / (1024 * 1024);
}
BENCHMARK_CAPTURE(BM_PhotoMove_HugePhoto, 48mp, photo48Item, &photo48)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PhotoMove_HugePhoto, 200mp, photo200Item, &photo200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- the photo viewer's first picture ---------------------------------------------------------------

struct ViewerCase
{
    qint64 item;
    int slot;
    const benchdata::Photo* photo; // null: the slot's photo of the twelve
    bool hasTarget;
};

// The viewer as the photo menu opens it: constructed, then Init with the item and slot, which decodes the
// photo at the viewer's size; the photo's pictures leave the cache before each iteration. Beside it,
// untimed, the same file decoded alone at that size (decodeFitted). The main window stands on the item.
void BM_ViewerFirstPicture(benchmark::State& state, ViewerCase shown)
{
    const bool twelve = shown.photo == nullptr;
    if (twelve ? !ensurePhotos(state, preparedPhotos) : !ensurePhotos(state, prepareHugePhotos))
        return;
    const benchdata::Photo photo = twelve ? preparedPhotos()[shown.slot - 1] : *shown.photo;
    const QString path = photoPath(shown.item, photo.name);
    const PhotoWindow window = startPhotoWindow(state, shown.item);
    if (!window.form)
        return;
    // The viewer reads through the main window, which the program's main() makes Form1; the window's
    // destructor clears it again.
    Form1 = window.form.get();
    window.form->ZQuery1->setCurrentRow(window.photoRow);
    if (const QString box = takeBoxText(); !box.isEmpty()) {
        state.SkipWithError(qPrintable(box));
        return;
    }
    double totalMs = 0;
    double decodeMs = 0;
    QSize picture;
    for (auto _ : state) {
        pictureCache().forget(path);
        std::optional<TImageShowForm> viewer;
        const auto start = Clock::now();
        viewer.emplace();
        viewer->Init(shown.item, shown.slot);
        const auto end = Clock::now();
        if (const QString box = takeBoxText(); !box.isEmpty()) {
            state.SkipWithError(qPrintable(box));
            return;
        }
        const ImageBox* box = viewer->ui->Image1;
        if (!upright(box->image(), photo)) {
            state.SkipWithError("the viewer does not show the photo upright");
            return;
        }
        picture = box->image().size();
        const QSize size = box->decodeSize();
        viewer.reset();

        const auto decodeStart = Clock::now();
        const QImage alone = decodeFitted(path, size);
        const auto decodeEnd = Clock::now();
        benchmark::DoNotOptimize(alone.constBits());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        totalMs += msBetween(start, end);
        decodeMs += msBetween(decodeStart, decodeEnd);
    }
    const double n = static_cast<double>(state.iterations());
    const double ms = totalMs / n;
    state.counters["megapixels"] = photo.stored.width() * photo.stored.height() / 1e6;
    state.counters["shown_w"] = picture.width();
    state.counters["shown_h"] = picture.height();
    state.counters["ms"] = ms;
    state.counters["decode_ms"] = decodeMs / n;
    if (shown.hasTarget) {
        state.counters["max_ms"] = viewerMaxMs;
        state.counters["target_met"] = ms < viewerMaxMs;
    }
}
BENCHMARK_CAPTURE(BM_ViewerFirstPicture, 12mp, ViewerCase{photoItem, viewerSlot, nullptr, true})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewerFirstPicture, 12mp_turned, ViewerCase{photoItem, turnedViewerSlot, nullptr, true})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewerFirstPicture, 48mp, ViewerCase{photo48Item, 1, &photo48, true})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewerFirstPicture, 200mp, ViewerCase{photo200Item, 1, &photo200, false})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- resident memory after many items with photos ---------------------------------------------------

// Run as a child process, as the start-up probe: starts the window, then visits the photo items one
// after the other, each a row move that fills its twelve slots, and prints its figures.
int runPhotoProbe(int argc, char** argv)
{
    Application app(argc, argv);
    app.setApplicationName(u"zelt"_s);
    MessageBox::startRecording();
    QString error;
    std::unique_ptr<TForm1> form = startMainWindow(&error);
    if (!form) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const ProcessMemory before = ownMemory();
    const QList<benchdata::Photo> photos = benchdata::twelvePhotos();
    ProcessMemory half;
    const auto start = Clock::now();
    for (int i = 0; i < photoItemCount; ++i) {
        if (i == photoItemCount / 2)
            half = ownMemory(); // whether the figure still climbs once the cache is full
        const int row = rowOfItem(*form, photoItem + i);
        if (row < 0) {
            std::fprintf(stderr, "item %lld is not in the list\n", static_cast<long long>(photoItem + i));
            return 1;
        }
        form->ZQuery1->setCurrentRow(row);
        if (const QString wrong = slotsShowing(*form, photos); !wrong.isEmpty()) {
            std::fprintf(stderr, "item %lld: %s\n", static_cast<long long>(photoItem + i), qPrintable(wrong));
            return 1;
        }
    }
    const double ms = msBetween(start, Clock::now());
    // What the window holds afterwards, with its pending repaints done.
    QCoreApplication::processEvents();
    const ProcessMemory after = ownMemory();
    std::printf("visit_ms=%.3f rss_kb=%lld peak_kb=%lld startup_rss_kb=%lld half_rss_kb=%lld cache_kb=%lld "
                "items=%d\n",
                ms / photoItemCount, after.rssKb, after.peakKb, before.rssKb, half.rssKb,
                static_cast<long long>(pictureCache().bytes() / 1024), photoItemCount);
    std::fflush(stdout);
    return 0;
}

void BM_ResidentMemoryAfterPhotos(benchmark::State& state)
{
    if (!ensurePhotos(state, preparedPhotos))
        return;
    double visitMs = 0;
    long long rssKb = 0;
    long long peakKb = 0;
    long long startupKb = 0;
    long long halfKb = 0;
    long long cacheKb = 0;
    int items = 0;
    for (auto _ : state) {
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, benchHome);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        probe.setProcessEnvironment(environment);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QCoreApplication::applicationFilePath(),
                    {QString::fromUtf8(photoProbeFlag.data(), photoProbeFlag.size())});
        if (!probe.waitForFinished(600'000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
            state.SkipWithError("the photo probe failed");
            return;
        }
        const QByteArray output = probe.readAllStandardOutput();
        if (std::sscanf(output.constData(),
                        "visit_ms=%lf rss_kb=%lld peak_kb=%lld startup_rss_kb=%lld half_rss_kb=%lld cache_kb=%lld "
                        "items=%d",
                        &visitMs, &rssKb, &peakKb, &startupKb, &halfKb, &cacheKb, &items)
            != 7) {
            state.SkipWithError("the photo probe printed nothing usable");
            return;
        }
        state.SetIterationTime(visitMs * items / 1000);
    }
    const double rssMb = static_cast<double>(rssKb) / 1024;
    state.counters["items"] = items;
    state.counters["visit_ms"] = visitMs;
    state.counters["startup_rss_mb"] = static_cast<double>(startupKb) / 1024;
    state.counters["half_rss_mb"] = static_cast<double>(halfKb) / 1024;
    state.counters["cache_mb"] = static_cast<double>(cacheKb) / 1024;
    state.counters["rss_mb"] = rssMb;
    state.counters["peak_mb"] = static_cast<double>(peakKb) / 1024;
    state.counters["max_mb"] = photosResidentMaxMb;
    state.counters["target_met"] = rssMb < photosResidentMaxMb;
}
BENCHMARK(BM_ResidentMemoryAfterPhotos)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2 && argv[1] == probeFlag)
        return runStartupProbe(argc, argv);
    if (argc == 2 && argv[1] == photoProbeFlag)
        return runPhotoProbe(argc, argv);

    benchmark::Initialize(&argc, argv);

    // The program reads HOME for its data folder; the real one is never touched.
    QTemporaryDir home(QDir::tempPath() + u"/zelt-bench-XXXXXX"_s);
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary home folder\n");
        return 1;
    }
    benchHome = home.path();
    qputenv("HOME", QFile::encodeName(benchHome));

    Application app(argc, argv);
    app.setApplicationName(u"zelt"_s);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // A box would wait for an answer nobody gives; recorded, it ends the benchmark with its text.
    MessageBox::startRecording();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
