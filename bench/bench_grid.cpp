#include "benchsupport.h"

#include "ui_main.h"

#include "platform/application.h"
#include "platform/datagrid.h"
#include "platform/gridfilter.h"
#include "platform/messagebox.h"
#include "platform/query.h"

#include <QListView>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace bench;

namespace {

// ---- the grid's quick filter and find -----------------------------------------------------------------

constexpr double gridMaxMs = 100;
constexpr double gridMaxRatio = 3;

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
    Query* list = form->ZQuery1.get();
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

} // namespace
