/*
 * Generates bookings with a believable past for the reports. run() first adds its categories and
 * then reads all active ones back, so that the bookings are shared out over old and new alike.
 * Each booking draws a stage, and the stage decides its timestamps, its notes and the history rows
 * that lead up to it. Everything is collected as JSON and inserted in bulk inside one transaction,
 * which also marks the step. The seed is fixed, but the current time and the accounts and
 * categories found also shape the rows.
 */
#include "report_bookings_seed.h"

#include "booking_seed_catalog.h"
#include "bulk_insert.h"
#include "change_feed_pause.h"
#include "demo_catalog.h"
#include "seed_step.h"
#include "telephony_sim/audio/seeded_random.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace zelmo::seed {
namespace {

// Changing it changes every generated row; existing databases keep what they have.
const QByteArray kSeed = QByteArrayLiteral("zelmo-demo-report-bookings-1");

struct Category {
    const char* name;
    const char* color;
};

constexpr std::array<Category, ReportBookingsSeed::kAddedCategories> kCategories{{
    {"Dental Checkup", "#0E7490"},
    {"Home Insurance", "#4338CA"},
    {"Solar Survey", "#CA8A04"},
    {"Car Service", "#475569"},
    {"Legal Consultation", "#9D174D"},
    {"Fitness Trial", "#15803D"},
    {"Travel Planning", "#0369A1"},
    {"Mortgage Review", "#7C2D12"},
}};

// Paired by position with the weights below, so a stage added or moved here needs the same change
// there.
constexpr std::array<const char*, 7> kStages{"pending", "calling", "voice_mail", "hangup", "confirmed", "rejected", "returned"};
// Most bookings end confirmed; the other stages share the rest.
constexpr std::array<int, 7> kStageWeights{8, 4, 5, 4, 55, 14, 10};

QStringList column(const gateway::PgResult& rows) {
    QStringList values;
    for (int i = 0; i < rows.rows(); ++i) {
        values.append(rows.text(i, 0));
    }
    return values;
}

// Subtracts the weights from the roll in turn until it drops below zero. A roll of 20 goes to 12,
// 8, 3 and -1, which is hangup; 21 to 75 give confirmed. The weights add up to 100, so the return
// after the loop is reached only if they are changed to a smaller sum.
const char* stageOf(telsim::SeededRandom& random) {
    int roll = random.between(0, 99);
    for (std::size_t i = 0; i < kStages.size(); ++i) {
        roll -= kStageWeights[i];
        if (roll < 0) {
            return kStages[i];
        }
    }
    return kStages.back();
}

std::string iso(const QDateTime& at) {
    return at.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

// A null `from` marks the first row of a booking, which has no earlier status, and a null `note`
// is stored as null rather than as empty text.
Json historyRow(const std::string& bookingId, const Json& from, const char* to, const char* note, const QString& by,
                const QDateTime& at) {
    return Json{{"booking_id", bookingId}, {"from_status", from}, {"to_status", to},
                {"note", note ? Json(note) : Json(nullptr)}, {"changed_by", by.toStdString()}, {"created_at", iso(at)}};
}

}  // namespace

ReportBookingsOutcome ReportBookingsSeed::run(gateway::PgConnection& db, const QDateTime& now) {
    if (seedStepDone(db, QStringLiteral("report_bookings"))) {
        return {};
    }
    // The sort order matters: agents and admins are picked by index below, so the same draw names
    // the same person only while the lists keep their order.
    const QStringList agents = column(db.exec(QStringLiteral(
        "select id from public.profiles where is_active and deleted_at is null and role = 'agent' order by email")));
    const QStringList admins = column(db.exec(QStringLiteral(
        "select id from public.profiles where is_active and deleted_at is null and role in ('admin', 'super_admin') order by email")));
    if (agents.isEmpty() || admins.isEmpty()) {
        throw std::runtime_error("the report bookings need the demo's agents and admins (run backend/run start)");
    }
    telsim::SeededRandom random(kSeed);
    Json categories = Json::array();
    for (std::size_t i = 0; i < kCategories.size(); ++i) {
        // Dated 120 days back, so each of these categories is older than the oldest booking, which
        // is under 90 days old. They sort from 10 to 17.
        categories.push_back(Json{{"id", random.uuid().toStdString()}, {"name", kCategories[i].name}, {"color", kCategories[i].color},
                                  {"is_active", true}, {"sort_order", 10 + int(i)}, {"created_at", iso(now.addDays(-kDays - 30))}});
    }

    ReportBookingsOutcome outcome;
    outcome.added = true;
    db.exec(QStringLiteral("begin"));
    ChangeFeedPause feed(db, {QStringLiteral("booking_categories"), QStringLiteral("bookings")});
    outcome.categories = bulkInsert(db, QStringLiteral("public.booking_categories"), PastBookingCategory::columns(), categories);
    // The ended promotion's bookings come from the history; the new ones go to the categories still offered.
    const QStringList inUse = column(db.exec(QStringLiteral("select id from public.booking_categories where is_active order by name")));

    const QStringList& first = DemoCatalog::firstNames();
    const QStringList& last = DemoCatalog::lastNames();
    Json bookings = Json::array();
    Json history = Json::array();
    for (int i = 0; i < kBookings; ++i) {
        const std::string id = random.uuid().toStdString();
        const QString agent = agents[random.between(0, int(agents.size()) - 1)];
        const QString admin = admins[random.between(0, int(admins.size()) - 1)];
        const char* stage = stageOf(random);
        // Between 30 minutes and 129540 minutes (an hour short of 90 days) before now.
        const QDateTime submitted = now.addSecs(-60LL * random.between(30, kDays * 24 * 60 - 60));
        // A decision comes 20 minutes to 6 hours after submission but not later than now: a
        // booking submitted 30 minutes ago that draws 200 minutes is decided now. Since submission
        // is at least 30 minutes old, the decision still falls at least 20 minutes after it.
        const QDateTime decided = std::min(now, submitted.addSecs(60LL * random.between(20, 6 * 60)));
        const QString name = first[random.between(0, int(first.size()) - 1)] + QLatin1Char(' ') + last[random.between(0, int(last.size()) - 1)];
        // Categories are dealt in turn, so with twelve in use each gets 360 / 12 = 30 bookings.
        // The division is sound because the categories inserted above are active, which keeps
        // inUse from being empty. Times run on the hour from 09:00 to 16:00.
        Json values{{"id", id},
                    {"category_id", inUse[i % inUse.size()].toStdString()},
                    {"agent_id", agent.toStdString()},
                    {"name", name.toStdString()},
                    {"number", QStringLiteral("(305) 555-%1").arg(1000 + i, 4, 10, QLatin1Char('0')).toStdString()},
                    {"schedule_date", submitted.date().addDays(random.between(1, 14)).toString(Qt::ISODate).toStdString()},
                    {"schedule_time", QStringLiteral("%1:00:00").arg(9 + i % 8, 2, 10, QLatin1Char('0')).toStdString()},
                    {"booking_status", stage},
                    {"submitted_at", iso(submitted)},
                    {"created_at", iso(submitted)},
                    {"updated_at", iso(std::string(stage) == "pending" ? submitted : decided)}};
        history.push_back(historyRow(id, nullptr, "pending", "Submitted", agent, submitted));
        // Rejected and returned bookings go straight from pending to their stage, with the same
        // text in the booking and its history. The others pass through calling first, so a
        // confirmed one has three history rows and a pending one just the first.
        const std::string reached(stage);
        if (reached == "rejected") {
            values["rejection_reason"] = "Client is outside the service area";
            history.push_back(historyRow(id, "pending", stage, "Client is outside the service area", admin, decided));
        } else if (reached == "returned") {
            values["return_note"] = "Please add the client's preferred time";
            history.push_back(historyRow(id, "pending", stage, "Please add the client's preferred time", admin, decided));
        } else if (reached != "pending") {
            // One minute before the decision keeps the rows in order, as the decision is at least
            // 20 minutes after submission.
            history.push_back(historyRow(id, "pending", "calling", nullptr, admin, decided.addSecs(-60)));
            if (reached != "calling") {
                history.push_back(historyRow(id, "calling", stage, nullptr, admin, decided));
            }
        }
        if (reached == "confirmed") {
            values["confirmed_by"] = admin.toStdString();
            values["confirmed_at"] = iso(decided);
            values["email_status"] = "sent";
            // This draw happens for confirmed bookings only, so changing the stage weights also
            // shifts every draw that follows.
            values["sms_status"] = random.chance(0.9) ? "sent" : "failed";
        }
        bookings.push_back(BookingSeedColumns::bookingRow(std::move(values)));
    }
    // The bookings go in before their history, whose rows refer to them by id.
    outcome.bookings = bulkInsert(db, QStringLiteral("public.bookings"), BookingSeedColumns::bookings(), bookings);
    bulkInsert(db, QStringLiteral("public.booking_status_history"), BookingSeedColumns::history(), history);
    // Marked within the same transaction as the rows, so a database has either both or neither;
    // the feed is resumed before the commit as well.
    db.exec(QStringLiteral("insert into zelmo_meta.demo_seed (step) values ('report_bookings')"));
    feed.resume();
    db.exec(QStringLiteral("commit"));
    return outcome;
}

}  // namespace zelmo::seed
