#include "benchsupport.h"

#include "ui_main.h"

#include "platform/application.h"
#include "platform/datagrid.h"
#include "platform/query.h"

#include <QKeyEvent>

#include <exception>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace bench;

namespace {

// ---- a keystroke in the grid beside a very long name -------------------------------------------------

constexpr double longNameMaxMs = 50;
constexpr int longNameLength = 1'000'000;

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
    // The longest paragraph held whole: words, and a run without a blank.
    ->Args({20'000, 1})
    ->Args({5'000, 0})
    ->Args({longNameLength, 1})
    ->Args({longNameLength, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
