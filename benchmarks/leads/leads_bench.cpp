// The lead import against a local backend, signed in as the demo admin, with the database revision
// channel open (offscreen):
//   backend/run start DIR; source DIR/env; leads_bench [--no-revision-channel]
// A 100,000 x 10 workbook (5% of the phones not dialable, 3% repeated, 2% on the do-not-call list)
// goes through every phase the import dialog runs: read, check (mapping and E.164 of every row), send
// (chunks), the batch's final update, and the error report. Targets: the whole under 30 s, progress
// at least once a second, no gap of the event loop over 100 ms. Then 5,000 rows row by row (a backend
// without the chunk procedure) for that path's rate. The rows, contacts and do-not-call numbers of the
// run are removed before and after it.
#include "bench_app.h"
#include "bench_backend.h"
#include "bench_figures.h"
#include "owner_sql.h"

#include "core/utils/phone/phone.h"
#include "core/utils/spreadsheet/spreadsheet_reader.h"
#include "features/leads/data/lead_error_report.h"
#include "features/leads/data/lead_repository.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/supabase_client_provider.h"
#include "xlsxwriter_workbook.h"

#include "state/override.h"
#include "state/provider_container.h"
#include "supabase/memory_session_store.h"
#include "supabase/network_transport.h"
#include "testing/await.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cstdio>

namespace {

using namespace zelmo;
using bench::BenchApp;
using bench::BenchBackend;
using bench::median;
using bench::msSince;
using bench::OwnerSql;
using bench::Steady;
using zelmo::testing::await;

constexpr const char* kProgram = "leads_bench";
constexpr int kRows = 100'000;
constexpr int kRowByRow = 5'000;
constexpr std::array<const char*, 10> kHeaders = {"Full Name", "Phone", "Email", "Company", "Zip code",
                                                  "Budget",    "City",  "Source", "Notes",  "Score"};
// Numbers of this run: +1448 (the workbook) and +1449 (the row-by-row rows), far from the demo data.
constexpr const char* kMark = "leads-bench ";

QString e164(const char* area, int row) { return QStringLiteral("+1%1%2").arg(QLatin1String(area)).arg(2000000 + row); }

// Row i's phone: 5% too short to dial, 3% the previous row's number again, the rest its own number
// (2% of those on the do-not-call list, see main).
QString phone(int row) {
    if (row % 20 == 7) {
        return QStringLiteral("555-%1").arg(row % 100);
    }
    const int percent = row % 100;
    return e164("448", percent == 3 || percent == 41 || percent == 77 ? row - 1 : row);
}

QByteArray workbook() {
    return zelmo::xlsx::testing::XlsxWriterWorkbook::build([](lxw_workbook* book) {
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Leads");
        for (std::size_t column = 0; column < kHeaders.size(); ++column) {
            worksheet_write_string(sheet, 0, lxw_col_t(column), kHeaders[column], nullptr);
        }
        for (int row = 0; row < kRows; ++row) {
            const lxw_row_t r = lxw_row_t(row + 1);
            const auto put = [&](int column, const QString& text) {
                worksheet_write_string(sheet, r, lxw_col_t(column), text.toUtf8().constData(), nullptr);
            };
            put(0, QStringLiteral("Lead %1").arg(row));
            put(1, phone(row));
            put(2, QStringLiteral("lead%1@example.com").arg(row));
            put(3, QStringLiteral("Company %1").arg(row % 997));
            put(4, QStringLiteral("%1").arg(10000 + row % 89999));
            worksheet_write_number(sheet, r, 5, 1000 + row % 9000, nullptr);
            put(6, QStringLiteral("City %1").arg(row % 50));
            put(7, QStringLiteral("Expo"));
            put(8, QStringLiteral("Asked for a call back %1").arg(row % 7));
            worksheet_write_number(sheet, r, 9, (row % 1000) / 10.0, nullptr);
        }
    });
}

// The batches, contacts and do-not-call numbers of a run.
void cleanUp(OwnerSql& sql) {
    sql.run(QStringLiteral("delete from lead_batches where name like '%1%%'").arg(QLatin1String(kMark)));
    sql.run(QStringLiteral("delete from contacts where phone_primary_e164 like '+1448%' or "
                           "phone_primary_e164 like '+1449%'"));
    sql.run(QStringLiteral("delete from dnc_list where phone_number like '+1448%'"));
}

// The real network, except that the chunk procedure is missing (an older backend).
class WithoutChunkProcedure final : public supabase::HttpTransport {
public:
    QCoro::Task<supabase::HttpResponse> send(supabase::HttpRequest request) override {
        if (request.url.path().endsWith(QLatin1String("/rpc/import_lead_rows"))) {
            supabase::HttpResponse missing;
            missing.status = 404;
            missing.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
            missing.body = R"({"code":"PGRST202","message":"Could not find the function"})";
            co_return missing;
        }
        QCoro::Task<supabase::HttpResponse> sending = m_network.send(std::move(request));
        co_return co_await std::move(sending);
    }

private:
    supabase::NetworkTransport m_network{Clock::system()};
};

// The demo admin signed in through a network without the chunk procedure.
std::unique_ptr<supabase::SupabaseClient> signedInWithoutChunkProcedure() {
    supabase::ClientOptions options;
    options.sessionStore = std::make_shared<supabase::MemorySessionStore>();
    options.transport = std::make_shared<WithoutChunkProcedure>();
    auto client = std::make_unique<supabase::SupabaseClient>(QUrl(qEnvironmentVariable("ZELMO_BACKEND_URL")),
                                                             qEnvironmentVariable("ZELMO_BACKEND_ANON_KEY"), options);
    const QString admin = QString::fromLatin1(BenchBackend::kAdmin);
    await(client->auth().signInWithPassword(admin, BenchBackend::password(admin)));
    return client;
}

// The longest wait between two turns of the event loop while it runs.
class LoopGaps {
public:
    LoopGaps() {
        m_tick.setInterval(5);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.restart());
        });
        m_since.start();
        m_tick.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_tick;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

std::vector<LeadImportRow> mapped(const SheetData& sheet) {
    const auto column = [&](QStringList aliases) { return SpreadsheetReader::guessColumn(sheet.headers, aliases); };
    const int phoneColumn = column({QStringLiteral("phone")});
    const int nameColumn = column({QStringLiteral("full name")});
    const int emailColumn = column({QStringLiteral("email")});
    const int companyColumn = column({QStringLiteral("company")});
    std::vector<LeadImportRow> rows;
    rows.reserve(std::size_t(sheet.rows.size()));
    for (const QStringList& cells : sheet.rows) {
        const auto cell = [&](int index) -> std::optional<QString> {
            if (index < 0 || index >= cells.size() || cells[index].trimmed().isEmpty()) {
                return std::nullopt;
            }
            return cells[index].trimmed();
        };
        LeadImportRow row;
        row.phone = cell(phoneColumn);
        row.fullName = cell(nameColumn);
        row.email = cell(emailColumn);
        row.company = cell(companyColumn);
        LeadImportRow::ExtraData extra;
        for (int index = 4; index < cells.size(); ++index) {
            if (const auto value = cell(index)) {
                extra.emplace_back(sheet.headers[index], *value);
            }
        }
        row.extraData = std::move(extra);
        row.phoneE164 = Phone::toE164(row.phone);
        rows.push_back(std::move(row));
    }
    return rows;
}

void line(const char* name, double value, const char* unit, const char* target = "") {
    std::printf("  %-38s %12.1f %-6s %s\n", name, value, unit, target);
}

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
    cleanUp(sql);
    const QStringList agentIds = sql.run(QStringLiteral("select string_agg(id::text, ' ' order by email) from profiles "
                                                        "where email in ('agent@zelmo.local', 'agent2@zelmo.local')"))
                                     .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const std::vector<QString> agents(agentIds.begin(), agentIds.end());
    sql.run(QStringLiteral("insert into dnc_list (phone_number, reason, source) select '+1448' || (2000000 + g)::text, "
                              "'bench', 'bench' from generate_series(11, %1, 50) g")
                   .arg(kRows - 1));

    // Written before the revision channel opens: the writer holds the event loop for seconds.
    std::printf("writing the workbook...\n");
    const QByteArray bytes = workbook();
    std::printf("%lld KB workbook, %d rows x %zu columns\n", static_cast<long long>(bytes.size() / 1024), kRows,
                kHeaders.size());

    const auto admin = BenchBackend::signedInClient();
    state::ProviderContainer container({state::overrideWithValue(supabaseClientProvider, admin.get())});
    // "--no-revision-channel" leaves it closed, to see what the change feed costs the import.
    const bool channel = !QCoreApplication::arguments().contains(QStringLiteral("--no-revision-channel"));
    int revisions = 0;
    std::optional<state::ProviderSubscription> revisionFeed;
    if (channel) {
        revisionFeed.emplace(container.listen(
            databaseRevisionProvider, [&](const state::AsyncValue<int>&) { ++revisions; }, true));
    }

    // Reading and checking run on worker threads in the import dialog; here they run inline and are
    // timed on their own, and the event loop's gaps are measured while the rows are sent.
    QElapsedTimer total;
    total.start();
    QElapsedTimer phase;
    phase.start();
    const SheetData sheet = SpreadsheetReader::read(bytes, QStringLiteral("leads.xlsx"));
    const double readMs = phase.restart();
    std::vector<LeadImportRow> rows = mapped(sheet);
    const double checkMs = phase.restart();

    std::vector<qint64> progressAt;
    const LeadRepository repository(admin.get());
    LoopGaps gaps;
    LeadImportResult result = await(
        repository.import(agents, QString::fromLatin1(kMark) + QStringLiteral("workbook"), std::nullopt,
                          {{QStringLiteral("phone"), 1}}, QStringLiteral("leads.xlsx"), std::move(rows),
                          [&](int, int) { progressAt.push_back(phase.elapsed()); }),
        600000);
    const double importMs = phase.elapsed();
    const double sendMs = progressAt.empty() ? importMs : double(progressAt.back());
    phase.restart();
    QTemporaryDir folder;
    QFile report(folder.filePath(LeadErrorReport::fileName(result) + QStringLiteral(".csv")));
    report.open(QIODevice::WriteOnly);
    report.write(LeadErrorReport::csv(result).bytes());
    report.close();
    const double reportMs = phase.elapsed();
    const double totalMs = total.elapsed();
    qint64 longestProgressGap = 0;
    for (std::size_t i = 0; i < progressAt.size(); ++i) {
        longestProgressGap = std::max(longestProgressGap, progressAt[i] - (i == 0 ? 0 : progressAt[i - 1]));
    }

    std::printf("imported %d, already in batch %d, on DNC %d, errors %zu%s\n", result.imported, result.duplicates,
                result.dnc, result.errors.size(), result.batchUpdateFailure ? " (final update FAILED)" : "");
    line("read (workbook to rows)", readMs, "ms");
    line("check (mapping, E.164 of every row)", checkMs, "ms", "(one thread)");
    line("send (chunks)", sendMs, "ms");
    line("final batch update", importMs - sendMs, "ms");
    line("error report written", reportMs, "ms");
    line("file chosen -> report written", totalMs, "ms", "< 30,000");
    line("rows per second (send)", kRows / (sendMs / 1000.0), "rows/s");
    line("longest wait for progress", double(longestProgressGap), "ms", "< 1,000");
    line("longest event-loop gap while sending", double(gaps.longestMs()), "ms", "< 100");
    line("peak memory (VmHWM)", [] {
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& text : status.readAll().split('\n')) {
            if (text.startsWith("VmHWM:")) {
                return text.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
            }
        }
        return 0.0;
    }(), "MB");
    line("database revisions seen", revisions, "");

    // With the batch's 90,000 leads (and their contacts) in place: the admin's list and a search, as
    // the leads screen reads them (painting is the table's own figure).
    const auto medianMs = [](const std::function<void()>& read) {
        std::vector<double> samples;
        for (int run = 0; run < 9; ++run) {
            const auto start = Steady::now();
            read();
            samples.push_back(msSince(start));
        }
        return median(std::move(samples));
    };
    line("admin's list (500 rows, embeds)", medianMs([&] { await(repository.leads()); }), "ms", "< 100 (painted)");
    line("lead search, a name", medianMs([&] {
        await(repository.leads(std::nullopt, std::nullopt, std::nullopt, false, QStringLiteral("Lead 4242")));
    }), "ms", "< 100");
    line("lead search, five digits", medianMs([&] {
        await(repository.leads(std::nullopt, std::nullopt, std::nullopt, false, QStringLiteral("004-24")));
    }), "ms", "< 100");

    std::vector<LeadImportRow> small;
    for (int row = 0; row < kRowByRow; ++row) {
        LeadImportRow lead;
        lead.phone = e164("449", row);
        lead.fullName = QStringLiteral("Row %1").arg(row);
        small.push_back(std::move(lead));
    }
    const auto oldBackend = signedInWithoutChunkProcedure();
    phase.restart();
    const LeadImportResult perRow =
        await(LeadRepository(oldBackend.get())
                  .import(agents, QString::fromLatin1(kMark) + QStringLiteral("row by row"), std::nullopt, {},
                          QStringLiteral("rows.csv"), std::move(small)),
              600000);
    const double perRowMs = phase.elapsed();
    std::printf("row by row: imported %d of %d\n", perRow.imported, kRowByRow);
    line("row-by-row rate", kRowByRow / (perRowMs / 1000.0), "rows/s");

    cleanUp(sql);
    return 0;
}
