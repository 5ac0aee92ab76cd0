/*
 * Reads the step marker, the two accounts and the active categories, builds the whole plan in
 * memory and only then opens the transaction that inserts it. Missing accounts therefore stop the
 * run before anything is written. Categories go in before bookings and bookings before history,
 * since the later rows refer to the ids of the earlier ones. The marker is written in the same
 * transaction, so it and the rows are committed together or not at all.
 */
#include "booking_seed.h"

#include "booking_demo_plan.h"
#include "booking_seed_catalog.h"
#include "bulk_insert.h"
#include "change_feed_pause.h"
#include "seed_step.h"
#include "telephony_sim/audio/seeded_random.h"

#include <stdexcept>

namespace zelmo::seed {
namespace {

// Changing it changes every generated row; existing databases keep what they have.
const QByteArray kSeed = QByteArrayLiteral("zelmo-demo-bookings-1");

// The order has an effect: the first three categories get the different template states, and
// bookings are dealt out in this sequence. The name settles equal sort orders.
QList<BookingDemoCategory> activeCategories(gateway::PgConnection& db) {
    const gateway::PgResult rows = db.exec(QStringLiteral(
        "select id, name from public.booking_categories where is_active order by sort_order desc, name desc"));
    QList<BookingDemoCategory> categories;
    for (int i = 0; i < rows.rows(); ++i) {
        categories.append({rows.text(i, 0), rows.text(i, 1)});
    }
    return categories;
}

}  // namespace

BookingsOutcome BookingSeed::run(gateway::PgConnection& db, const QDateTime& now) {
    if (seedStepDone(db, QStringLiteral("bookings"))) {
        return {};
    }
    // Two scalar subqueries always give one row; a missing account shows as a null column, so row
    // 0 can be read before the check.
    const gateway::PgResult staff = db.exec(QStringLiteral(
        "select (select id from public.profiles where email = 'agent@zelmo.local'), "
        "(select id from public.profiles where email = 'admin@zelmo.local')"));
    const QString agent = staff.text(0, 0);
    const QString admin = staff.text(0, 1);
    if (agent.isEmpty() || admin.isEmpty()) {
        throw std::runtime_error("the demo accounts agent@ and admin@zelmo.local are missing (run backend/run start)");
    }
    // With the fixed seed each run draws the same booking ids.
    telsim::SeededRandom random(kSeed);
    const BookingDemoPlan plan = BookingDemoPlan::make(random, agent, admin, activeCategories(db), now);

    BookingsOutcome outcome;
    outcome.added = true;
    db.exec(QStringLiteral("begin"));
    ChangeFeedPause feed(db, {QStringLiteral("booking_categories"), QStringLiteral("bookings"), QStringLiteral("email_templates"),
                              QStringLiteral("sms_templates"), QStringLiteral("smtp_settings")});
    bulkInsert(db, QStringLiteral("public.booking_categories"), PastBookingCategory::columns(),
               Json::array({PastBookingCategory::row(now.addDays(-150))}));
    // Counts the rows really inserted; those skipped for an existing key are left out.
    outcome.bookings = bulkInsert(db, QStringLiteral("public.bookings"), BookingSeedColumns::bookings(), plan.bookings);
    bulkInsert(db, QStringLiteral("public.booking_status_history"), BookingSeedColumns::history(), plan.history);
    outcome.templates = bulkInsert(db, QStringLiteral("public.email_templates"), BookingDemoPlan::emailTemplateColumns(),
                                   plan.emailTemplates) +
                        bulkInsert(db, QStringLiteral("public.sms_templates"), BookingDemoPlan::smsTemplateColumns(),
                                   plan.smsTemplates);
    // backend/run points the row at the local capture server (and keeps its sign-in, which needs the
    // password secret); the demo only adds where replies go.
    db.exec(QStringLiteral("update public.smtp_settings set reply_to = 'bookings@zelmo.local' where reply_to is null"));
    db.exec(QStringLiteral("insert into zelmo_meta.demo_seed (step) values ('bookings')"));
    // Comes before the commit so that the pause ends within the transaction that holds the rows.
    feed.resume();
    db.exec(QStringLiteral("commit"));
    return outcome;
}

}  // namespace zelmo::seed
