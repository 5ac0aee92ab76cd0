/*
 * Fills the client sheet with demo data in a single transaction. A guard query decides whether to
 * go on. If it passes, the demo accounts' profile ids and a random source with a fixed seed go
 * into a plan built in memory, and the plan's arrays are then inserted table by table. The marker
 * row that makes later runs return early is committed together with the data.
 */
#include "sheet_seed.h"

#include "bulk_insert.h"
#include "change_feed_pause.h"
#include "sheet_demo_plan.h"
#include "telephony_sim/audio/seeded_random.h"

#include <stdexcept>

namespace zelmo::seed {
namespace {

// Changing it changes every generated row; existing databases keep what they have.
const QByteArray kSeed = QByteArrayLiteral("zelmo-demo-sheet-1");

// Runs before the transaction begins, so the schema and marker table remain even when seeding
// throws afterwards. Either a marker row or one existing year is enough to count as seeded.
bool alreadySeeded(gateway::PgConnection& db) {
    db.exec(QStringLiteral("create schema if not exists zelmo_meta; "
                           "create table if not exists zelmo_meta.demo_seed (step text primary key, calls integer, "
                           "done_at timestamptz not null default now())"));
    // A sheet somebody has started (a year added before the demo came) is left as it is.
    return db.exec(QStringLiteral("select 1 from zelmo_meta.demo_seed where step = 'sheet' "
                                  "union all select 1 from public.zelmo_years limit 1"))
               .rows() > 0;
}

QStringList ids(gateway::PgConnection& db, const QString& query) {
    const gateway::PgResult rows = db.exec(query);
    QStringList found;
    for (int i = 0; i < rows.rows(); ++i) {
        found << rows.text(i, 0);
    }
    return found;
}

SheetDemoStaff staffOf(gateway::PgConnection& db) {
    SheetDemoStaff staff;
    staff.agents = ids(db, QStringLiteral("select id from public.profiles where email in ('agent@zelmo.local', 'agent2@zelmo.local', "
                                          "'agent3@zelmo.local') order by email"));
    staff.editors = staff.agents + ids(db, QStringLiteral("select id from public.profiles where email in ('admin@zelmo.local', "
                                                          "'super-admin@zelmo.local') order by email"));
    const QStringList admin = ids(db, QStringLiteral("select id from public.profiles where email = 'admin@zelmo.local'"));
    // The accounts must all be there: three agents, and five editors because the two admins are
    // appended to the agents. With one admin missing the editors number four, and the run stops.
    if (staff.agents.size() != 3 || staff.editors.size() != 5 || admin.isEmpty()) {
        throw std::runtime_error("the demo accounts agent@, agent2@, agent3@, admin@ and super-admin@zelmo.local are missing "
                                 "(run backend/run start)");
    }
    staff.admin = admin.first();
    return staff;
}

}  // namespace

SheetOutcome SheetSeed::run(gateway::PgConnection& db, const QDateTime& now) {
    if (alreadySeeded(db)) {
        return {};
    }
    telsim::SeededRandom random(kSeed);
    // Accounts are looked up and the plan is built before "begin", so a missing account throws
    // with no transaction open and nothing inserted.
    const SheetDemoPlan plan = SheetDemoPlan::make(random, staffOf(db), now);

    SheetOutcome outcome;
    outcome.added = true;
    db.exec(QStringLiteral("begin"));
    // Names the same six tables that are filled below; a table added to the inserts belongs in
    // this list too.
    ChangeFeedPause feed(db, {QStringLiteral("zelmo_column_defs"), QStringLiteral("zelmo_years"), QStringLiteral("zelmo_months"),
                              QStringLiteral("zelmo_days"), QStringLiteral("zelmo_clients"), QStringLiteral("zelmo_row_history")});
    // Years go in before months, then days, rows and their history, so a record follows what it
    // belongs to.
    bulkInsert(db, QStringLiteral("public.zelmo_column_defs"), SheetDemoPlan::columnColumns(), plan.columns);
    bulkInsert(db, QStringLiteral("public.zelmo_years"), SheetDemoPlan::yearColumns(), plan.years);
    bulkInsert(db, QStringLiteral("public.zelmo_months"), SheetDemoPlan::monthColumns(), plan.months);
    outcome.days = bulkInsert(db, QStringLiteral("public.zelmo_days"), SheetDemoPlan::dayColumns(), plan.days);
    outcome.rows = bulkInsert(db, QStringLiteral("public.zelmo_clients"), SheetDemoPlan::rowColumns(), plan.rows);
    bulkInsert(db, QStringLiteral("public.zelmo_row_history"), SheetDemoPlan::historyColumns(), plan.history);
    // Inside the transaction, so a rollback removes the marker along with the data and the step
    // can run again.
    db.exec(QStringLiteral("insert into zelmo_meta.demo_seed (step) values ('sheet')"));
    feed.resume();
    db.exec(QStringLiteral("commit"));
    return outcome;
}

}  // namespace zelmo::seed
