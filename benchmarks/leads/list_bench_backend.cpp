/*
 * Fills the local database over direct SQL, then signs the demo admin in through the provider
 * container, whose Supabase client is the one held here. start() has to return true before the
 * container is of use for measuring. It clears leftovers tagged with kSource, inserts contacts
 * before the leads that point at them, and signs in last, so the session begins with the data in
 * place. The destructor removes what start() seeded.
 */
#include "list_bench_backend.h"

#include "bench_backend.h"

#include "features/auth/application/session_controller.h"
#include "shared/providers/supabase_client_provider.h"

#include "state/override.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <cstdio>

namespace zelmo::bench {

// The override hands the container a bare pointer, so m_client has to be declared before
// m_container: it is then built first and destroyed last.
ListBenchBackend::ListBenchBackend(const char* program)
    : m_program(program), m_sql(program), m_client(BenchBackend::client()),
      m_container(std::make_unique<state::ProviderContainer>(
          std::vector<state::Override>{state::overrideWithValue(supabaseClientProvider, m_client.get())})) {}

ListBenchBackend::~ListBenchBackend() {
    // The container goes first, so nothing it holds is still alive while the rows are deleted.
    m_container.reset();
    if (m_seeded) {
        removeRows();
    }
}

void ListBenchBackend::removeRows() {
    const QString source = QString::fromLatin1(kSource);
    m_sql.run(QStringLiteral("delete from public.lead_batches where name = '%1'").arg(source));
    m_sql.run(QStringLiteral("delete from public.contacts where source = '%1'").arg(source));
}

bool ListBenchBackend::start() {
    if (!BenchBackend::available(m_program)) {
        return false;
    }
    if (!m_sql.ok()) {
        return false;
    }
    const QString source = QString::fromLatin1(kSource);
    removeRows();
    // Set before the first insert, so a run that fails later, at sign-in for instance, still has
    // its rows removed. The early returns above leave it false and the destructor then deletes
    // nothing.
    m_seeded = true;
    std::printf("seeding %d contacts and %d leads...\n", kContacts, kLeads);
    // Disabling a trigger is a lasting change to the table that affects every session, so both
    // have to be enabled again once the inserts are done.
    m_sql.run(QStringLiteral("alter table public.contacts disable trigger realtime_capture"));
    m_sql.run(QStringLiteral("alter table public.leads disable trigger realtime_capture"));
    // Names from ten first and ten last names and the row number, so that a name search matches a
    // tenth or a hundredth of them; 25 tags; every contact a company and an e-mail address.
    m_sql.run(QStringLiteral(
                  "insert into public.contacts (full_name, company, email, phone_primary, tags, source, created_at) "
                  "select (array['Ada','Ben','Cleo','Dev','Eli','Fay','Gus','Hana','Ivo','June'])[1 + g % 10] || ' ' || "
                  "(array['Stone','Rivera','Okafor','Lind','Marsh','Novak','Price','Quinn','Reyes','Sato'])[1 + (g / 10) % 10] "
                  "|| ' ' || g, 'Company ' || (g % 997), 'person' || g || '@example.com', '+1447' || (2000000 + g), "
                  "array['bench-' || (g % 25)], '%1', now() - make_interval(secs => g) "
                  "from generate_series(1, %2) g")
                  .arg(source)
                  .arg(kContacts));
    const QString batch = m_sql.run(QStringLiteral("insert into public.lead_batches (name, file_name, total_rows, imported_rows) "
                                                   "values ('%1', 'list-bench.xlsx', %2, %2) returning id")
                                        .arg(source)
                                        .arg(kLeads));
    // Contact g is g seconds old, so n equals g here and the newest kLeads contacts become leads.
    // Row 4 gets status 'callback' (4 % 7 = 4, fifth in the array), due 20 hours ago (4 - 24); row
    // 32 is also a callback, due 8 hours ahead. The test for callback_at must stay in step with
    // the position of 'callback' in the array.
    m_sql.run(QStringLiteral(
                  "insert into public.leads (batch_id, contact_id, assigned_agent_id, call_status, attempt_count, callback_at, "
                  "notes, extra_data, created_at) "
                  "select '%1', c.id, (array[(select id from public.profiles where email = 'agent@zelmo.local'), "
                  "(select id from public.profiles where email = 'agent2@zelmo.local')])[1 + c.n % 2], "
                  "(array['new','called','no_answer','voicemail','callback','booked','dnc'])[1 + c.n % 7], c.n % 4, "
                  "case when c.n % 7 = 4 then now() + make_interval(hours => (c.n % 48 - 24)::int) end, "
                  "case when c.n % 3 = 0 then 'Asked for prices' end, "
                  "json_build_object('Zip code', 10000 + c.n, 'Budget', 1000 + c.n % 9000, 'City', 'City ' || c.n % 50), "
                  "c.created_at "
                  "from (select id, created_at, row_number() over (order by created_at desc) as n from public.contacts "
                  "where source = '%2' order by created_at desc limit %3) c")
                  .arg(batch, source)
                  .arg(kLeads));
    m_sql.run(QStringLiteral("alter table public.contacts enable trigger realtime_capture"));
    m_sql.run(QStringLiteral("alter table public.leads enable trigger realtime_capture"));
    // Refreshes the planner's statistics after the bulk insert, so the timed queries are not
    // planned from the old table sizes.
    m_sql.run(QStringLiteral("analyze public.contacts"));
    m_sql.run(QStringLiteral("analyze public.leads"));
    std::printf("%s contacts, %s leads in the backend\n",
                qPrintable(m_sql.run(QStringLiteral("select count(*) from public.contacts"))),
                qPrintable(m_sql.run(QStringLiteral("select count(*) from public.leads"))));

    const QString admin = QString::fromLatin1(BenchBackend::kAdmin);
    testing::await(m_container->notifier(sessionControllerProvider).signIn(admin, BenchBackend::password(admin)));
    // The awaited sign-in alone is not taken as success: events are handled until the session
    // reads as active, for up to 10 seconds.
    if (!testing::pumpUntil([&] { return m_container->read(sessionControllerProvider).isActive(); }, 10000)) {
        std::fprintf(stderr, "%s: the admin could not sign in\n", m_program);
        return false;
    }
    return true;
}

}  // namespace zelmo::bench
