#include "history_search_bench.h"

#include "bench_backend.h"
#include "bench_session.h"
#include "owner_sql.h"

#include "features/sms/presentation/sms_history_providers.h"
#include "features/sms/presentation/sms_history_reader.h"
#include "features/sms/presentation/sms_history_screen.h"
#include "features/sms/presentation/sms_history_table.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/text_field.h"

#include "routing/route.h"
#include "routing/router.h"
#include "state/override.h"
#include "state/provider_container.h"
#include "state/provider_subscription.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QUuid>

#include <cstdio>
#include <memory>
#include <vector>

namespace zelmo::bench {
namespace {

using testing::await;

constexpr int kRows = 100'000;
// The keystrokes timed: the last ones of the search text.
constexpr int kKeystrokes = 13;

// Whether the table lists the outcome of searching `typed`: rows, the first of them a match.
bool filledFor(const SmsHistoryScreen& page, const QString& typed) {
    const DataTable& table = *page.table()->table();
    return table.page() == DataTable::Page::rows && table.model()->rowCount() > 0 &&
           table.model()->row(0).cells[SmsHistoryTable::kMessageColumn].text.contains(typed);
}

}  // namespace

HistorySearchBench::~HistorySearchBench() {
    if (m_thread.isEmpty()) {
        return;
    }
    // Removed the way they came, so that later runs find the table as it was.
    m_sql.run(QStringLiteral("do $$ begin set local session_replication_role = replica; "
                             "delete from public.sms_logs where thread_id = '%1'::uuid; end $$")
                  .arg(m_thread));
    m_sql.run(QStringLiteral("delete from public.sms_threads where id = '%1'::uuid").arg(m_thread));
    m_sql.run(QStringLiteral("vacuum analyze public.sms_logs"));
}

void HistorySearchBench::run(BenchFigures& figures) {
    // A number of the bench's own, so that its conversation is told apart from every other.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString contact = QStringLiteral("+1415") + QString::number(2'000'000 + QUuid::createUuid().data1 % 7'000'000);
    m_thread = m_sql.run(QStringLiteral("insert into public.sms_threads (our_number, contact_number) values "
                                        "('+14155550901', '%1') returning id")
                             .arg(contact));
    if (m_thread.isEmpty()) {
        return;
    }
    // In one statement with the triggers off: these rows only need to be there.
    m_sql.run(QStringLiteral(
                  "do $$ begin set local session_replication_role = replica; "
                  "insert into public.sms_logs (thread_id, direction, from_number, to_number, body, status, created_at) "
                  "select '%1'::uuid, case when i % 3 = 0 then 'inbound' else 'outbound' end, '+14155550901', '%2', "
                  "'bulk %3 message number ' || i || ' about the trip', "
                  "case when i % 7 = 0 then 'delivery_failed' else 'delivered' end, now() - make_interval(secs => i) "
                  "from generate_series(1, %4) i; end $$")
                  .arg(m_thread, contact, tag)
                  .arg(kRows));
    m_sql.run(QStringLiteral("vacuum analyze public.sms_logs"));
    std::printf("%s messages in the backend during the search\n",
                qPrintable(m_sql.run(QStringLiteral("select count(*) from public.sms_logs"))));

    const std::unique_ptr<supabase::SupabaseClient> backend = BenchBackend::client();
    state::ProviderContainer container(
        std::vector<state::Override>{state::overrideWithValue(supabaseClientProvider, backend.get())});
    if (!signInAs(container, QString::fromLatin1(BenchBackend::kAdmin))) {
        std::fprintf(stderr, "history search: the admin could not sign in\n");
        return;
    }
    auto page = [](const QString& path) {
        return routing::Route{path, [](const routing::RouteState&) -> QWidget* { return new QWidget; }};
    };
    routing::Router router(std::vector<routing::RouteNode>{page(QStringLiteral("/")), page(QStringLiteral("/sms-history"))},
                           routing::RouterOptions{.initialLocation = QStringLiteral("/sms-history")});
    QWidget window;
    auto* screen = new SmsHistoryScreen(container, router, &window);
    showAlone(window, screen);
    if (!testing::pumpUntil([&] { return screen->table()->table()->page() == DataTable::Page::rows; }, 20000)) {
        std::fprintf(stderr, "history search: the page did not fill\n");
        return;
    }

    // Each list the page is given; a keystroke is done once the list it asked for has been shown.
    int lists = 0;
    const state::ProviderSubscription counting = container.listen(
        smsHistoryProvider, [&lists](const state::AsyncValue<std::vector<SmsMessage>>& listed) { lists += listed.hasValue(); },
        false);
    const QString typed = QStringLiteral("bulk ") + tag + QStringLiteral(" message number 4242 about");
    std::vector<double> keystrokes;
    for (qsizetype n = typed.size() - kKeystrokes + 1; n <= typed.size(); ++n) {
        const QString text = typed.left(n);
        const int before = lists;
        const auto start = Steady::now();
        screen->searchField()->setText(text);
        // Waits without spinning: the gateway and the database share the machine.
        const bool filled = testing::pumpUntil([&] { return lists > before && filledFor(*screen, text); }, 20000);
        frame();
        keystrokes.push_back(filled ? msSince(start) : 1e9);
    }
    const int found = screen->table()->table()->model()->rowCount();
    figures.add("history: search keystroke to filled table (last finds " + std::to_string(found) + ")", keystrokes, 150);

    // The same searches read without the page: what of a keystroke is the backend's.
    const SmsHistoryReader reader(backend.get());
    std::vector<double> reads;
    for (qsizetype n = typed.size() - kKeystrokes + 1; n <= typed.size(); ++n) {
        const auto start = Steady::now();
        await(reader.messages(SmsHistoryFilter::all, typed.left(n)));
        reads.push_back(msSince(start));
    }
    figures.add("  of which the read through the gateway", reads);
}

}  // namespace zelmo::bench
