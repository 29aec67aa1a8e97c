#include "benchsupport.h"

#include "ui_main.h"

#include "platform/application.h"
#include "platform/query.h"

#include <string>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace bench;

namespace {

// ---- one search keystroke ---------------------------------------------------------------------------

constexpr double searchMaxRatio = 2;

constexpr Statements searchSql = {
    "SELECT * FROM tvr_data WHERE nazwa LIKE :wzorzec OR numer_ident LIKE :wzorzec",
    "SELECT id, nazwa, is_active FROM tvr_data WHERE nazwa LIKE :wzorzec OR numer_ident LIKE :wzorzec"};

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

} // namespace
