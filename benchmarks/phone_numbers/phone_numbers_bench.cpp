// Targets: 10,000 numbers into the table and the first frame painted under 100 ms; scrolling creates
// no widgets.
#include "features/phone_numbers/presentation/numbers_table.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_delegate.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace zelmo;

namespace {

using Steady = std::chrono::steady_clock;

// Measures a NumbersTable in a shown window in two ways: filling it with 10,000 made-up numbers
// through to a finished repaint, and moving its vertical scroll bar by three row heights at a
// time. Both benchmarks take their rows from numbers() and their window from Screen, and both hand
// over times they measured themselves, so building the rows and the window stays out of the
// figures.
constexpr int kNumbers = 10'000;

std::vector<OwnedNumber> numbers() {
    static const QString routings[] = {QStringLiteral("user"), QStringLiteral("ring_group"), QStringLiteral("forward"),
                                       QStringLiteral("voicemail")};
    static const QString statuses[] = {QStringLiteral("active"), QStringLiteral("pending"), QStringLiteral("active")};
    std::vector<OwnedNumber> list;
    list.reserve(kNumbers);
    for (int n = 0; n < kNumbers; ++n) {
        OwnedNumber number;
        number.id = QString::number(n);
        // The dashes end the place marker: without them QString would read "%1555" as marker 15.
        // They are removed once both values are in. For n = 1234 the area code is 200 + 534,
        // giving "+17345551234"; the last four digits are n itself, so no number repeats.
        number.phoneNumber = QStringLiteral("+1%1-555-%2").arg(200 + n % 700).arg(n % 10'000, 4, 10, QChar(u'0')).remove(QLatin1Char('-'));
        number.numberType = n % 9 == 0 ? QStringLiteral("toll_free") : QStringLiteral("local");
        number.supportsMms = n % 3 == 0;
        number.supportsSms = n % 5 != 0;
        if (n % 2 == 0) {
            number.assignedUserId = QStringLiteral("u%1").arg(n);
            number.assignedUserName = QStringLiteral("Agent %1").arg(n);
        }
        number.routingType = routings[n % 4];
        // Every eleventh number keeps the cost it was constructed with; the others cost 1, 1.5 or
        // 2.
        if (n % 11 != 0) {
            number.monthlyCost = 1 + (n % 3) * 0.5;
        }
        number.status = statuses[n % 3];
        list.push_back(std::move(number));
    }
    return list;
}

// A shown 1280 x 800 window holding an empty numbers table.
struct Screen {
    Screen() : table(new NumbersTable(nullptr, &window)) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(table);
        window.resize(1280, 800);
        window.show();
        QApplication::processEvents();
    }

    int widgets() const { return int(window.findChildren<QWidget*>().size()); }

    // Must stay declared before table: members are initialised in this order, and the table's
    // constructor needs a finished parent.
    QWidget window;
    NumbersTable* table;
};

double millisecondsSince(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

void BM_TenThousandNumbersShown(benchmark::State& state) {
    const std::vector<OwnedNumber> list = numbers();
    for (auto _ : state) {
        auto screen = std::make_unique<Screen>();
        const auto start = Steady::now();
        screen->table->setNumbers(list);
        QApplication::processEvents();
        // Paints before returning, so the frame falls inside the measured time.
        screen->window.repaint();
        state.SetIterationTime(millisecondsSince(start) / 1000);
        // Overwritten by each iteration, so the counter speaks for the last one.
        state.counters["under_100_ms"] = millisecondsSince(start) < 100 ? 1 : 0;
    }
}
BENCHMARK(BM_TenThousandNumbersShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ScrollStep(benchmark::State& state) {
    Screen screen;
    screen.table->setNumbers(numbers());
    QApplication::processEvents();
    QScrollBar* scroll = screen.table->table()->view()->verticalScrollBar();
    const int widgetsBefore = screen.widgets();
    // The position wraps at the scroll bar's maximum; qMax keeps the divisor above zero when there
    // is nothing to scroll.
    for (auto _ : state) {
        const auto start = Steady::now();
        // One notch of a mouse wheel: three rows.
        scroll->setValue((scroll->value() + 3 * DataTableDelegate::kRowHeight) % qMax(1, scroll->maximum()));
        QApplication::processEvents();
        state.SetIterationTime(millisecondsSince(start) / 1000);
    }
    state.counters["widgets_created"] = screen.widgets() - widgetsBefore;
}
BENCHMARK(BM_ScrollStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
