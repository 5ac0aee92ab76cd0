// Targets: 10,000 rows filled and the first frame painted under 40 ms; a scroll step under 4 ms; a
// refresh that changes 10 rows repaints those 10 rows only.
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_delegate.h"
#include "shared/widgets/data_table_model.h"

#include <QApplication>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

using namespace zelmo;

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kRows = 10'000;

// Counts the rows it paints, so a benchmark can tell what a change repainted.
class CountingDelegate : public DataTableDelegate {
public:
    using DataTableDelegate::DataTableDelegate;

    // Called once per cell, but the set keeps a row once: eight painted cells of row 5 add a
    // single entry. The count is therefore of rows, not of paint calls.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painted.insert(index.row());
        DataTableDelegate::paint(painter, option, index);
    }

    // Mutable because paint() is const. It grows until a benchmark clears it, so it has to be
    // cleared before the change to be observed.
    mutable QSet<int> painted;
};

// The order must match the cells built in row(). The fixed widths add up to 170 + 110 + 130 + 70 +
// 135 + 120 = 735, which leaves at most 545 of the window's 1280 pixels to Name and Email.
QList<DataColumn> columns() {
    return {
        DataColumn(QStringLiteral("Name"), CellKind::twoLine).share(2).sortOnClick(),
        DataColumn(QStringLiteral("Phone"), CellKind::phone).fixedWidth(170),
        DataColumn(QStringLiteral("Batch")).fixedWidth(110),
        DataColumn(QStringLiteral("Agent")).fixedWidth(130).sortOnClick(),
        DataColumn(QStringLiteral("Tries")).fixedWidth(70).align(Qt::AlignRight).sortOnClick(),
        DataColumn(QStringLiteral("Status"), CellKind::pill).fixedWidth(135),
        DataColumn(QStringLiteral("Email")),
        DataColumn(QStringLiteral("Last contact")).fixedWidth(120),
    };
}

// The same arguments give the same row, and `generation` alters nothing but the Tries cell, text
// and sort value together. Row 8 shows 8 % 7 = 1 at generation 0 and 4 at generation 3; its id
// stays "8", so it remains the same row with new content.
DataRow row(int n, int generation = 0) {
    static const QColor colors[] = {AppColors::success(), AppColors::warning(), AppColors::info(), AppColors::danger()};
    static const QString statuses[] = {QStringLiteral("Booked"), QStringLiteral("Callback"), QStringLiteral("New"),
                                       QStringLiteral("Do not call")};
    const int kind = n % 4;
    return {QString::number(n),
            {DataCell(QStringLiteral("Lead %1").arg(n)).withSecondary(QStringLiteral("Company %1").arg(n % 97)),
             DataCell(QStringLiteral("+1202555%1").arg(n % 10'000, 4, 10, QChar(u'0'))).markBlocked(kind == 3),
             DataCell(QStringLiteral("Batch %1").arg(n % 12)),
             DataCell(QStringLiteral("Agent %1").arg(n % 9)),
             DataCell(QString::number(n % 7 + generation)).sortBy(n % 7 + generation),
             DataCell(statuses[kind]).withColor(colors[kind]),
             DataCell(QStringLiteral("lead%1@example.com").arg(n)),
             DataCell(QStringLiteral("%1 days ago").arg(n % 30))}};
}

QList<DataRow> rows() {
    QList<DataRow> list;
    list.reserve(kRows);
    for (int n = 0; n < kRows; ++n) {
        list.append(row(n));
    }
    return list;
}

// A shown 1280 x 800 window holding an empty table.
struct Screen {
    // The counting delegate is in place before the window is shown, and the events of showing it
    // are handled here, so that cost stays out of the benchmarks' times.
    Screen() : table(new DataTable(columns(), &window)), delegate(new CountingDelegate(*table->model(), table)) {
        table->setDelegate(delegate);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(table);
        window.resize(1280, 800);
        window.show();
        QApplication::processEvents();
    }

    // Lets pending layouts and repaints happen, as the event loop would before the next frame.
    static void frame() { QApplication::processEvents(); }
    // Lets the first rows' deferred layout and its repaint end too, so that what follows starts clean.
    static void settle() {
        // Work done in one pass can queue more for the next, hence several passes.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
    }

    // Must stay the first member: members are initialised in declaration order, the table takes
    // the window as its parent and the delegate takes the table's model. The window deletes the
    // table, so the plain pointers need no delete.
    QWidget window;
    DataTable* table;
    CountingDelegate* delegate;
};

double millisecondsSince(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

void BM_FillAndFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        // A new screen for each iteration, so the table is filled from empty every time. Creating
        // it and building the rows both happen before the clock starts.
        auto screen = std::make_unique<Screen>();
        QList<DataRow> list = rows();
        const auto start = Steady::now();
        screen->table->setRows(std::move(list));
        Screen::frame();
        // Forces a whole paint within the measured time, even if the events just handled left
        // nothing to repaint.
        screen->window.repaint();
        // The library expects seconds: 35 ms is passed as 0.035.
        state.SetIterationTime(millisecondsSince(start) / 1000);
        state.counters["painted_rows"] = double(screen->delegate->painted.size());
    }
}
BENCHMARK(BM_FillAndFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The cost of making the test data alone, which the fill benchmark leaves out of its time.
void BM_BuildRows(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(rows());
    }
}
BENCHMARK(BM_BuildRows)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ScrollStep(benchmark::State& state) {
    Screen screen;
    screen.table->setRows(rows());
    Screen::frame();
    // The rows are set and laid out before the loop because each step is taken modulo the bar's
    // maximum, which must not be zero. The modulo carries the scroll back towards the top once a
    // step reaches the end.
    QScrollBar* scroll = screen.table->view()->verticalScrollBar();
    double painted = 0;
    int steps = 0;
    for (auto _ : state) {
        // Cleared before the clock starts, so the set holds this step's rows only and the clearing
        // is not timed.
        screen.delegate->painted.clear();
        const auto start = Steady::now();
        // One notch of a mouse wheel: three rows.
        scroll->setValue((scroll->value() + 3 * DataTableDelegate::kRowHeight) % scroll->maximum());
        Screen::frame();
        state.SetIterationTime(millisecondsSince(start) / 1000);
        painted += double(screen.delegate->painted.size());
        ++steps;
    }
    state.counters["painted_rows_per_step"] = painted / qMax(1, steps);
}
BENCHMARK(BM_ScrollStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_RefreshTenRows(benchmark::State& state) {
    Screen screen;
    screen.table->setRows(rows());
    Screen::settle();
    // Rows 3, 6, 9 and 12 lie between the changed ones and stay as they are, so a repaint of the
    // whole stretch from 1 to 14 would show up as extra rows.
    const QList<int> changed{1, 2, 4, 5, 7, 8, 10, 11, 13, 14};  // all on screen
    int generation = 0;
    double painted = 0;
    bool onlyChanged = true;
    for (auto _ : state) {
        QList<DataRow> next = rows();
        // Raised on every pass so that the ten rows differ from the previous refresh too; with a
        // fixed value, the second refresh would change nothing.
        ++generation;
        for (int n : changed) {
            next[n] = row(n, generation);
        }
        // Handles repaints still pending before the set is cleared, or they would be counted as
        // the refresh's own.
        Screen::frame();
        screen.delegate->painted.clear();
        const auto start = Steady::now();
        screen.table->setRows(std::move(next));
        // No forced repaint of the window here, unlike in the fill benchmark: it would paint every
        // visible row and hide what the refresh itself repainted.
        Screen::frame();
        state.SetIterationTime(millisecondsSince(start) / 1000);
        painted = double(screen.delegate->painted.size());
        // One mismatch in any iteration keeps this false to the end. The sets must be equal, so a
        // changed row left unpainted fails as well as an extra one; the row count above is just
        // the last iteration's.
        onlyChanged = onlyChanged && screen.delegate->painted == QSet<int>(changed.begin(), changed.end());
    }
    state.counters["repainted_rows"] = painted;
    state.counters["only_changed_rows"] = onlyChanged ? 1 : 0;
}
BENCHMARK(BM_RefreshTenRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
