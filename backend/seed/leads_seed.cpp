/*
 * Writes the demo's contacts, their timelines and the lead lists, once per database. The contact
 * plan is made first because its ids, joined with the seeded contacts already in the database,
 * form the pool the lead plan is built from. All planning is done in memory, so a missing demo
 * account stops the step before a transaction is open. The rows and the step's marker then go in
 * together in one transaction.
 */
#include "leads_seed.h"

#include "bulk_insert.h"
#include "change_feed_pause.h"
#include "contact_demo_plan.h"
#include "lead_demo_plan.h"
#include "seed_step.h"
#include "telephony_sim/audio/seeded_random.h"

#include <stdexcept>

namespace zelmo::seed {
namespace {

// Changing it changes every generated row; existing databases keep what they have.
const QByteArray kSeed = QByteArrayLiteral("zelmo-demo-leads-1");

// Each subselect gives null for an unknown e-mail, so there is still one row, and a missing
// account shows as an empty id.
LeadDemoStaff staffOf(gateway::PgConnection& db) {
    const gateway::PgResult rows = db.exec(QStringLiteral(
        "select (select id from public.profiles where email = 'agent@zelmo.local'), "
        "(select id from public.profiles where email = 'agent2@zelmo.local'), "
        "(select id from public.profiles where email = 'admin@zelmo.local')"));
    const LeadDemoStaff staff{rows.text(0, 0), rows.text(0, 1), rows.text(0, 2)};
    if (staff.agent.isEmpty() || staff.agent2.isEmpty() || staff.admin.isEmpty()) {
        throw std::runtime_error("the demo accounts agent@, agent2@ and admin@zelmo.local are missing (run backend/run start)");
    }
    return staff;
}

// The contacts leads are made of: the demo contacts with a number, then the history's contacts; and
// which of them are on the do-not-call list.
void leadPool(gateway::PgConnection& db, const ContactDemoPlan& contacts, QStringList& pool, QStringList& dnc) {
    // The plan's ids have no rows yet; run inserts these contacts before the leads made from them.
    pool = contacts.dncIds + contacts.callableIds;
    dnc = contacts.dncIds;
    // Without a fixed order the same seed could give different leads for the same contacts.
    const gateway::PgResult rows = db.exec(QStringLiteral(
        "select id, is_dnc or status = 'dnc' from public.contacts where source = 'seed' and phone_primary_e164 is not null order by id"));
    for (int i = 0; i < rows.rows(); ++i) {
        pool << rows.text(i, 0);
        if (rows.boolean(i, 1)) {
            dnc << rows.text(i, 0);
        }
    }
}

}  // namespace

LeadsOutcome LeadsSeed::run(gateway::PgConnection& db, const QDateTime& now) {
    if (seedStepDone(db, QStringLiteral("leads"))) {
        return {};
    }
    // Both plans take their numbers from this one generator in turn, so drawing more or fewer in
    // the contact plan also changes the leads.
    telsim::SeededRandom random(kSeed);
    const LeadDemoStaff staff = staffOf(db);
    const ContactDemoPlan contacts = ContactDemoPlan::make(random, staff, now);
    QStringList pool;
    QStringList dnc;
    leadPool(db, contacts, pool, dnc);
    const LeadDemoPlan leads = LeadDemoPlan::make(random, staff, pool, dnc, now);

    LeadsOutcome outcome;
    outcome.added = true;
    db.exec(QStringLiteral("begin"));
    ChangeFeedPause feed(db, {QStringLiteral("contacts"), QStringLiteral("contact_notes"), QStringLiteral("dnc_list"),
                              QStringLiteral("call_logs"), QStringLiteral("sms_logs"), QStringLiteral("booking_categories"),
                              QStringLiteral("lead_batches"), QStringLiteral("leads")});
    outcome.contacts = bulkInsert(db, QStringLiteral("public.contacts"), ContactDemoPlan::contactColumns(), contacts.contacts);
    bulkInsert(db, QStringLiteral("public.contact_notes"), ContactDemoPlan::noteColumns(), contacts.notes);
    bulkInsert(db, QStringLiteral("public.call_logs"), ContactDemoPlan::callColumns(), contacts.calls);
    bulkInsert(db, QStringLiteral("public.sms_logs"), ContactDemoPlan::messageColumns(), contacts.messages);
    bulkInsert(db, QStringLiteral("public.booking_categories"), LeadDemoPlan::categoryColumns(), leads.categories);
    bulkInsert(db, QStringLiteral("public.lead_batches"), LeadDemoPlan::batchColumns(), leads.batches);
    outcome.leads = bulkInsert(db, QStringLiteral("public.leads"), LeadDemoPlan::leadColumns(), leads.leads);
    // The marker commits with the rows: a run that fails halfway leaves neither, and the next one
    // starts the step afresh.
    db.exec(QStringLiteral("insert into zelmo_meta.demo_seed (step) values ('leads')"));
    feed.resume();
    db.exec(QStringLiteral("commit"));
    return outcome;
}

}  // namespace zelmo::seed
