// The leads screen against a local backend holding 100,000 more contacts and 10,000 more leads (see
// ListBenchBackend), signed in as the demo admin, offscreen:
//   backend/run start DIR; source DIR/env; leads_list_bench
// Targets (medians): the admin's list (500 rows with their embeds) refreshed and painted < 100 ms; a
// search keystroke read and painted < 100 ms; the lead table given 10,000 rows directly, built and
// painted < 50 ms; a scroll step, during which no row is built again. The parts of a refresh (the read
// through the gateway, the rows handed to the table and painted) are printed for reference.
#include "bench_app.h"
#include "bench_figures.h"
#include "list_bench_backend.h"

#include "core/utils/phone/phone.h"
#include "features/leads/data/lead_repository.h"
#include "features/leads/presentation/lead_table.h"
#include "features/leads/presentation/leads_screen.h"
#include "features/leads/application/leads_screen_providers.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_delegate.h"
#include "shared/widgets/data_table_model.h"

#include "base/clock.h"
#include "routing/route.h"
#include "routing/router.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace zelmo;
using namespace zelmo::bench;
using zelmo::testing::await;
using zelmo::testing::pumpUntil;

constexpr int kRuns = 15;
constexpr int kTableRows = 10'000;

void show(QWidget& window, QWidget* content) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    window.resize(1280, 800);
    window.show();
    frame();
}

// The two pages the leads screen's controls may lead to.
std::vector<routing::RouteNode> pages() {
    auto page = [](const QString& path) {
        return routing::Route{path, [](const routing::RouteState&) -> QWidget* { return new QWidget; }};
    };
    return {page(QStringLiteral("/")), page(QStringLiteral("/leads"))};
}

const routing::RouterOptions kAtLeads{.initialLocation = QStringLiteral("/leads")};

// Counts the settled answers of the listed leads (data or an error, not a load in progress).
class Settled {
public:
    explicit Settled(state::ProviderContainer& container)
        : m_subscription(container.listen(detail::leadsProvider, [this](const state::AsyncValue<std::vector<Lead>>& leads) {
              if (!leads.isLoading() && !leads.isRefreshing()) {
                  ++m_count;
                  m_rows = leads.hasValue() ? leads.valueOrNull()->size() : 0;
              }
          })) {}
    // Runs `change` and waits until the list has settled on its result.
    bool after(const std::function<void()>& change) {
        const int before = m_count;
        change();
        return pumpUntil([&] { return m_count > before; }, 10000);
    }
    std::size_t rows() const { return m_rows; }

private:
    int m_count = 0;
    std::size_t m_rows = 0;
    state::ProviderSubscription m_subscription;
};

void screen(ListBenchBackend& backend, BenchFigures& figures) {
    state::ProviderContainer& container = backend.container();
    routing::Router routes(pages(), kAtLeads);
    Settled settled(container);
    QWidget window;
    auto* leads = new LeadsScreen(container, routes, &window);
    show(window, leads);
    pumpUntil([&] { return settled.rows() > 0; }, 20000);
    frame();

    std::vector<double> refreshes;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Steady::now();
        const bool done = settled.after([&] { container.invalidate(detail::leadsProvider); });
        frame();
        window.repaint();
        refreshes.push_back(done ? msSince(start) : 1e9);
    }
    figures.add("admin's list refreshed -> painted (" + std::to_string(settled.rows()) + " rows)", refreshes, 100);

    // A name typed and cleared again, then a number: every keystroke reads and paints.
    const QStringList typed{QStringLiteral("J"),        QStringLiteral("Ju"),        QStringLiteral("Jun"),
                            QStringLiteral("June"),     QStringLiteral("June "),     QStringLiteral("June S"),
                            QStringLiteral("June Sa"),  QStringLiteral("June Sat"),  QStringLiteral("June Sato"),
                            QStringLiteral("447"),      QStringLiteral("4472"),      QStringLiteral("44720"),
                            QStringLiteral("447200"),   QStringLiteral("4472001"),   QStringLiteral("44720012")};
    std::vector<double> names;
    std::vector<double> numbers;
    std::vector<double> cleared;
    for (int round = 0; round < 2; ++round) {
        for (const QString& text : typed) {
            const auto start = Steady::now();
            const bool done = settled.after([&] { container.notifier(detail::searchProvider).set(text); });
            frame();
            window.repaint();
            (text.front().isDigit() ? numbers : names).push_back(done ? msSince(start) : 1e9);
        }
        const auto start = Steady::now();
        const bool done = settled.after([&] { container.notifier(detail::searchProvider).set(QString()); });
        frame();
        window.repaint();
        cleared.push_back(done ? msSince(start) : 1e9);
    }
    figures.add("search keystroke, a name (\"June Sato\" typed)", names, 100);
    figures.add("search keystroke, digits (\"44720012\" typed)", numbers, 100);
    figures.add("search cleared (all leads again)", cleared, 100);

    // Where a refresh goes: the read alone, then the rows into the table and painted.
    const LeadRepository repository(&backend.client());
    std::vector<double> reads;
    std::vector<Lead> page;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Steady::now();
        page = await(repository.leads());
        reads.push_back(msSince(start));
    }
    figures.add("  of which: the read (gateway, JSON, records)", reads);
    std::vector<double> painted;
    for (int i = 0; i < kRuns; ++i) {
        leads->table()->setLeads({});
        frame();
        const auto start = Steady::now();
        leads->table()->setLeads(page);
        frame();
        window.repaint();
        painted.push_back(msSince(start));
    }
    figures.add("  of which: 500 rows into the table and painted", painted);
}

// 10,000 leads made up here, as the list would deliver them (the number judged as the row was read).
std::vector<Lead> manyLeads() {
    std::vector<Lead> leads;
    leads.reserve(kTableRows);
    const QDateTime now = QDateTime::currentDateTime();
    for (int n = 0; n < kTableRows; ++n) {
        Lead lead;
        lead.id = QStringLiteral("lead-%1").arg(n);
        lead.contactId = QStringLiteral("contact-%1").arg(n);
        lead.batchName = QStringLiteral("Expo list %1").arg(n % 3);
        if (n % 9 != 0) {
            lead.agentName = n % 2 ? QStringLiteral("Demo Agent") : QStringLiteral("Second Agent");
        }
        lead.callStatus = LeadCallStatus(LeadCallStatus::all()[std::size_t(n) % LeadCallStatus::all().size()]);
        lead.attemptCount = n % 4;
        if (lead.callStatus == LeadCallStatus::callback) {
            lead.callbackAt = now.addSecs((n % 48 - 24) * 3600);
        }
        if (n % 3 == 0) {
            lead.notes = QStringLiteral("Asked for prices");
        }
        lead.extraData = Json{{"Zip code", std::to_string(10000 + n)}, {"City", "City " + std::to_string(n % 50)}};
        lead.contactName = QStringLiteral("Lead person %1").arg(n);
        lead.contactPhone = QStringLiteral("+1447%1").arg(2000000 + n);
        lead.contactDialable = Phone::isDialable(lead.contactPhone);
        lead.contactCompany = QStringLiteral("Company %1").arg(n % 997);
        lead.contactIsDnc = n % 50 == 0;
        leads.push_back(std::move(lead));
    }
    return leads;
}

void table(ListBenchBackend& backend, BenchFigures& figures) {
    routing::Router routes(pages(), kAtLeads);
    const std::vector<Lead> leads = manyLeads();
    QWidget window;
    auto* table = new LeadTable(backend.container(), routes, LeadTable::Face{}, Clock::system());
    show(window, table);
    std::vector<double> built;
    for (int i = 0; i < 5; ++i) {
        table->setLeads({});
        frame();
        const auto start = Steady::now();
        table->setLeads(leads);
        frame();
        window.repaint();
        built.push_back(msSince(start));
    }
    figures.add("table given 10,000 leads, built and painted", built, 50);

    // A scroll step repaints the rows coming into view from the rows the model holds.
    int rebuilt = 0;
    DataTableModel* model = table->table()->model();
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++rebuilt; });
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++rebuilt; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++rebuilt; });
    const std::vector<double> steps = scrollSteps(*table->table()->view(), DataTableDelegate::kRowHeight, 200);
    figures.add("scroll step (3 rows) in 10,000, painted", steps, 8);
    std::printf("rows rebuilt or changed while scrolling: %d (expected 0)\n", rebuilt);
}

}  // namespace

int main(int argc, char** argv) {
    BenchApp app(argc, argv);
    ListBenchBackend backend("leads_list_bench");
    if (!backend.start()) {
        return 1;
    }
    BenchFigures figures;
    screen(backend, figures);
    table(backend, figures);
    figures.print();
    return 0;
}
