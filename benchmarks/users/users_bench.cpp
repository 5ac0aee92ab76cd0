// The users page with 2,000 accounts, signed in as the demo super admin, offscreen:
//   backend/run start DIR; source DIR/env; users_bench
// Targets (medians): one keystroke in the search, matching all 2,000 accounts, to the table rebuilt
// and painted < 100 ms (the read through the gateway, paged past its row cap, included); scrolling
// rebuilds no rows (the program fails when it does) and a scroll step < 8 ms. The accounts are
// inserted for the run (as the database owner) and deleted after it.
#include "bench_app.h"
#include "bench_backend.h"
#include "bench_figures.h"
#include "bench_session.h"
#include "owner_sql.h"

#include "features/users/presentation/users_screen.h"
#include "features/users/presentation/users_table.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/widgets/data_table_delegate.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/text_field.h"

#include "routing/route.h"
#include "routing/router.h"
#include "state/override.h"
#include "state/provider_container.h"

#include <QLineEdit>
#include <QTableView>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace zelmo;
using bench::BenchApp;
using bench::BenchBackend;
using bench::BenchFigures;
using bench::frame;
using bench::frameUntil;
using bench::msSince;
using bench::OwnerSql;
using bench::Steady;

constexpr const char* kProgram = "users_bench";
constexpr const char* kSuperAdmin = "super-admin@zelmo.local";
constexpr int kAccounts = 2000;
constexpr int kKeystrokes = 20;
// Both searches match every account the program adds and no other.
const QString kShorter = QStringLiteral("@users-bench.lo");
const QString kLonger = QStringLiteral("@users-bench.loc");

void removeAccounts(OwnerSql& sql) {
    sql.run(QStringLiteral("delete from auth.users where email like 'bench-%@users-bench.local'"));
}

void addAccounts(OwnerSql& sql) {
    sql.run(QStringLiteral(
        "with made as (insert into auth.users (email, encrypted_password) "
        "              select 'bench-' || n || '@users-bench.local', '!' from generate_series(1, %1) n "
        "              returning id, email) "
        "insert into public.profiles (id, full_name, email, role, extension, is_active, presence) "
        "select id, 'Bench User ' || split_part(split_part(email, '@', 1), '-', 2), email, "
        "       (array['agent', 'agent', 'admin', 'member'])[1 + abs(hashtext(email)) % 4], "
        "       (9000 + split_part(split_part(email, '@', 1), '-', 2)::integer)::text, "
        "       abs(hashtext(email)) % 9 <> 0, (array['offline', 'available', 'busy', 'away'])[1 + abs(hashtext(email)) % 4] "
        "  from made")
                .arg(kAccounts));
}

// Counts every change of the table's rows, so that a rebuild nobody asked for shows.
class RowChanges {
public:
    explicit RowChanges(const DataTableModel* model) {
        const auto counted = [this] { ++m_count; };
        QObject::connect(model, &DataTableModel::modelReset, model, counted);
        QObject::connect(model, &DataTableModel::layoutChanged, model, counted);
        QObject::connect(model, &DataTableModel::rowsInserted, model, counted);
        QObject::connect(model, &DataTableModel::rowsRemoved, model, counted);
        QObject::connect(model, &DataTableModel::rowsMoved, model, counted);
        QObject::connect(model, &DataTableModel::dataChanged, model, counted);
    }
    int count() const { return m_count; }

private:
    int m_count = 0;
};

}  // namespace

int main(int argc, char** argv) {
    BenchApp app(argc, argv);
    if (!BenchBackend::available(kProgram)) {
        return 1;
    }
    OwnerSql sql(kProgram);
    if (!sql.ok()) {
        return 1;
    }
    removeAccounts(sql);  // what an interrupted run left
    addAccounts(sql);
    const std::unique_ptr<supabase::SupabaseClient> backend = BenchBackend::client();
    int status = 0;
    {
        state::ProviderContainer container({state::overrideWithValue(supabaseClientProvider, backend.get())});
        if (!bench::signInAs(container, QString::fromLatin1(kSuperAdmin))) {
            std::fprintf(stderr, "%s: the super admin could not sign in\n", kProgram);
            removeAccounts(sql);
            return 1;
        }
        auto page = [](const QString& path) {
            return routing::Route{path, [](const routing::RouteState&) -> QWidget* { return new QWidget; }};
        };
        routing::Router router(std::vector<routing::RouteNode>{page(QStringLiteral("/")), page(QStringLiteral("/users"))},
                               routing::RouterOptions{.initialLocation = QStringLiteral("/users")});
        QWidget window;
        auto* screen = new UsersScreen(container, router, &window);
        bench::showAlone(window, screen);
        UsersTable* table = screen->table();
        QLineEdit* search = screen->searchField()->input();
        const auto listed = [table] { return table->page() == DataTable::Page::rows && table->model()->rowCount() == kAccounts; };

        search->setText(kShorter);
        if (!frameUntil(listed, 30000)) {
            std::fprintf(stderr, "%s: the search did not list the %d accounts (%d rows)\n", kProgram, kAccounts,
                         table->model()->rowCount());
            removeAccounts(sql);
            return 1;
        }
        std::printf("%s profiles in the backend, %d listed by the search\n",
                    qPrintable(sql.run(QStringLiteral("select count(*) from profiles"))), table->model()->rowCount());

        BenchFigures figures;
        std::vector<double> keystrokes;
        for (int i = 0; i < kKeystrokes; ++i) {
            frame();
            // A letter typed, then taken back: each is one keystroke and both still match every account.
            const QString next = i % 2 == 0 ? kLonger : kShorter;
            bool loading = false;
            const auto start = Steady::now();
            search->setText(next);
            const bool rebuilt = frameUntil([&] {
                loading = loading || table->page() == DataTable::Page::loading;
                return loading && listed();
            }, 10000);
            frame();
            keystrokes.push_back(rebuilt ? msSince(start) : 1e9);
        }
        figures.add("one keystroke to the rebuilt table (2,000 matches)", keystrokes, 100);

        const RowChanges changes(table->model());
        const std::vector<double> steps = bench::scrollSteps(*table->view(), DataTableDelegate::kRowHeight, 200);
        figures.add("scroll step (3 rows)", steps, 8);
        figures.print();
        std::printf("row changes while scrolling: %d\n", changes.count());
        status = changes.count() == 0 ? 0 : 1;
    }
    removeAccounts(sql);
    return status;
}
