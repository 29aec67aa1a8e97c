/*
 * Measures opening the item list in three ways: raw SQLite on the list's SQL in two forms, the
 * Query alone on its own connection, and the main window's list reopened until its grid repaints.
 * The last two run through compareWithRaw with listMaxRatio and listMaxMs as their limits.
 */
#include "benchsupport.h"

#include "platform/application.h"
#include "platform/database.h"
#include "platform/query.h"

#include <exception>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace bench;

namespace {

// ---- opening the full list --------------------------------------------------------------------------

constexpr double listMaxMs = 100;
constexpr double listMaxRatio = 3;

// The raw pass alone, run once for listSql.program and once for listSql.columns, as the two
// captures below choose.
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
        // A failed open ends the benchmark with the error text, and the pass returns -1 instead of
        // a row count.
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
        // Armed before the reopen, so only a paint after it counts; with no paint within 5 s the
        // pass returns -1.
        watch.arm();
        guarded([&] { form->ZQuery1->open(); });
        if (!listRedrawn(state, watch.wait(5s)))
            return -1;
        return form->ZQuery1->rowCount();
    });
}
BENCHMARK(BM_OpenList_Form)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
