// The phone numbers page's table fed from a local backend holding 1,000 owned numbers (added for the
// run as the database owner and removed after it), signed in as the demo super admin, offscreen:
//   backend/run start DIR; source DIR/env; phone_numbers_gateway_bench
// Target (median): from the request to the painted table < 250 ms, the read through the gateway, the
// rows' reading and the table's first frame included.
#include "bench_app.h"
#include "bench_backend.h"
#include "bench_figures.h"
#include "bench_session.h"
#include "owner_sql.h"

#include "features/phone_numbers/data/phone_number_repository.h"
#include "features/phone_numbers/presentation/numbers_table.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"

#include "testing/await.h"

#include <QWidget>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace zelmo;
using bench::BenchBackend;
using bench::BenchFigures;
using bench::msSince;
using bench::OwnerSql;
using bench::Steady;

constexpr const char* kProgram = "phone_numbers_gateway_bench";
constexpr const char* kSuperAdmin = "super-admin@zelmo.local";
constexpr int kNumbers = 1000;
constexpr int kRuns = 15;

// The run's numbers are the only ones under +1555900….
void removeNumbers(OwnerSql& sql) {
    sql.run(QStringLiteral("delete from public.phone_numbers where phone_number like '+1555900%'"));
}

// Tops the account up to 1,000 numbers that are not released.
void addNumbers(OwnerSql& sql) {
    const int owned = sql.run(QStringLiteral("select count(*) from public.phone_numbers where status <> 'released'")).toInt();
    sql.run(QStringLiteral(
                "insert into public.phone_numbers (phone_number, number_type, supports_sms, supports_mms, monthly_cost) "
                "select '+1555900' || lpad(n::text, 4, '0'), (array['local', 'toll_free'])[1 + n % 2], n % 5 <> 0, "
                "       n % 3 = 0, 1 + (n % 3) * 0.5 "
                "  from generate_series(1, %1) n")
                .arg(qMax(0, kNumbers - owned)));
}

}  // namespace

int main(int argc, char** argv) {
    bench::BenchApp app(argc, argv);
    if (!BenchBackend::available(kProgram)) {
        return 1;
    }
    OwnerSql sql(kProgram);
    if (!sql.ok()) {
        return 1;
    }
    removeNumbers(sql);  // what an interrupted run left
    addNumbers(sql);
    int status = 0;
    {
        const std::unique_ptr<supabase::SupabaseClient> client = BenchBackend::signedInClient(QString::fromLatin1(kSuperAdmin));
        PhoneNumberRepository repository(*client);
        std::vector<double> samples;
        int shown = 0;
        for (int run = 0; run < kRuns; ++run) {
            QWidget window;
            auto* table = new NumbersTable(nullptr, &window);
            bench::showAlone(window, table);
            const auto start = Steady::now();
            table->setNumbers(testing::await(repository.owned()));
            bench::frame();
            window.repaint();
            samples.push_back(msSince(start));
            shown = table->table()->model()->rowCount();
        }
        std::printf("%d numbers shown\n", shown);
        BenchFigures figures;
        figures.add("1,000 owned numbers, request to painted table (ms)", samples, 250);
        figures.print();
        status = shown == kNumbers ? 0 : 1;
    }
    removeNumbers(sql);
    return status;
}
