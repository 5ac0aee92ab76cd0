/*
 * Keeps a set of calls in progress on show each time the demo starts. The planned calls are built
 * in memory first, then one transaction closes the previous start's live calls, inserts the new
 * ones and fills up today's count. Only after the commit are the same planned calls posted to the
 * control URL, so both sides know them by the same control id. The id prefix is what ties one
 * start to the next.
 */
#include "live_calls_seed.h"

#include "bulk_insert.h"
#include "call_factory.h"
#include "change_feed_pause.h"
#include "people_seed.h"
#include "telephony_sim/audio/seeded_random.h"

namespace zelmo::seed {
namespace {

// closeLeftovers finds the earlier calls by this prefix alone; after a change, live calls stored
// under the old one would stay open.
const QString kLivePrefix = QStringLiteral("demo-live-");

struct LiveCallShape {
    const char* status;
    const char* owner;  // e-mail; empty: nobody has it yet
    bool recorded;
    int startedAgo;     // seconds
};

// A status added here must also be in the list closeLeftovers searches, or such calls would be
// left open at the next start.
constexpr LiveCallShape kLive[] = {
    {"answered", "agent@zelmo.local", true, 420},       {"on_hold", "agent2@zelmo.local", true, 720},
    {"transferring", "agent3@zelmo.local", false, 240}, {"answered", "priya.patel@zelmo.local", false, 130},
    {"ringing", "agent4@zelmo.local", false, 20},       {"initiating", "admin@zelmo.local", false, 5},
    {"ringing", "", false, 40},                         {"answered", "super-admin@zelmo.local", false, 900},
};

// Ends the calls as of `now`, by whether they were answered. A call started at 9:53:00, answered
// at 9:53:10 and closed at 11:00:00 gets 4020 seconds of duration and 4010 of talk; an unanswered
// one becomes canceled with no talk time. greatest(0, ...) keeps both from going negative if the
// clock was set back.
int closeLeftovers(gateway::PgConnection& db, const QDateTime& now) {
    gateway::SqlParams params;
    const QString at = params.add(now.toUTC().toString(Qt::ISODateWithMs));
    const QString prefix = params.add(kLivePrefix + QLatin1Char('%'));
    return static_cast<int>(
        db.exec(QStringLiteral(
                    "update public.call_logs set "
                    "status = case when answered_at is null then 'canceled' else 'completed' end, "
                    "ended_at = %1::timestamptz, "
                    "duration_seconds = greatest(0, extract(epoch from %1::timestamptz - started_at))::integer, "
                    "talk_time_seconds = case when answered_at is null then 0 "
                    "  else greatest(0, extract(epoch from %1::timestamptz - answered_at))::integer end, "
                    "hangup_cause = case when answered_at is null then 'originator_cancel' else 'normal_clearing' end "
                    "where telnyx_call_control_id like %2 "
                    "and status in ('initiating', 'ringing', 'answered', 'on_hold', 'transferring')")
                    .arg(at, prefix),
                params)
            .affectedRows());
}

std::vector<SeededCall> liveCalls(telsim::SeededRandom& random, const SeedPeople& people, const QDateTime& now) {
    const CallFactory factory(people);
    std::vector<SeededCall> calls;
    for (const LiveCallShape& shape : kLive) {
        // An owner without a staff record is treated like an empty one: the call belongs to
        // nobody.
        const StaffMember* owner = shape.owner[0] ? people.byEmail(QLatin1String(shape.owner)) : nullptr;
        SeededCall call = factory.make(random, now.addSecs(-shape.startedAgo), owner ? owner->id : QString());
        call.controlId = kLivePrefix + random.uuid();
        call.status = QLatin1String(shape.status);
        const bool answered = call.status != QLatin1String("ringing") && call.status != QLatin1String("initiating");
        // The answer falls 4 to 15 seconds after the start. The latest answered call in kLive
        // began 130 seconds ago, so its answer is in the past; one begun only a few seconds ago
        // could get an answer time still to come.
        call.answeredAt = answered ? std::optional(call.startedAt.addSecs(random.between(4, 15))) : std::nullopt;
        // The factory may fill these in for a finished call; a live one has no end, cost or result
        // yet.
        call.endedAt.reset();
        call.durationSeconds.reset();
        call.talkSeconds.reset();
        call.cost.reset();
        call.hangupCause.clear();
        call.disposition.clear();
        call.notes.clear();
        call.recorded = shape.recorded;
        calls.push_back(std::move(call));
    }
    return calls;
}

// Counts every call in the table from that time on, not just demo ones.
int calledSince(gateway::PgConnection& db, const QDateTime& since) {
    gateway::SqlParams params;
    const QString from = params.add(since.toUTC().toString(Qt::ISODateWithMs));
    return static_cast<int>(
        db.exec(QStringLiteral("select count(*) from public.call_logs where started_at >= %1::timestamptz").arg(from), params)
            .integer(0, 0));
}

}  // namespace

QCoro::Task<LiveCallsOutcome> LiveCallsSeed::run(gateway::PgConnection& db, SeedHttp& http, QUrl control, QDateTime now, int today) {
    LiveCallsOutcome outcome;
    const SeedPeople people = PeopleSeed::load(db);
    const QDateTime midnight = now.toLocalTime().date().startOfDay();
    // Each start gets calls of its own.
    telsim::SeededRandom random(QByteArrayLiteral("zelmo-demo-live-") + now.toUTC().toString(Qt::ISODateWithMs).toUtf8());
    const std::vector<SeededCall> live = liveCalls(random, people, now);

    db.exec(QStringLiteral("begin"));
    // Calls also move their contacts' last contact time and their leads' attempts.
    ChangeFeedPause feed(db, {QStringLiteral("call_logs"), QStringLiteral("contacts"), QStringLiteral("leads")});
    // Must come before the insert: the new calls have the same prefix and open statuses, so the
    // update would close them too.
    outcome.closed = closeLeftovers(db, now);
    Json rows = Json::array();
    for (const SeededCall& call : live) {
        rows.push_back(call.row());
    }
    outcome.opened = static_cast<int>(bulkInsert(db, QStringLiteral("public.call_logs"), SeededCall::columns(), rows));
    // The live calls just inserted count as well if they began after midnight. With `today` at
    // 1200 and 300 calls found, 900 are added; with 1200 or more, none are added and none removed.
    const int missing = today - calledSince(db, midnight);
    if (missing > 0) {
        const CallFactory factory(people);
        Json todays = Json::array();
        for (const QString& owner : factory.owners(random, missing)) {
            todays.push_back(factory.make(random, CallFactory::timeOnDay(random, now, 0), owner).row());
        }
        outcome.addedToday = static_cast<int>(bulkInsert(db, QStringLiteral("public.call_logs"), SeededCall::columns(), todays));
    }
    feed.resume();
    db.exec(QStringLiteral("commit"));

    if (control.isValid() && !control.isEmpty()) {
        QUrl calls = control;
        calls.setPath(calls.path() + QStringLiteral("/demo_calls"));
        // Posting after the commit keeps no transaction open during the network waits. If a post
        // fails, the calls are already in the database and the next start closes them.
        for (const SeededCall& call : live) {
            const Json body{{"call_control_id", call.controlId.toStdString()},
                            {"status", call.status.toStdString()},
                            {"from", call.fromNumber.toStdString()},
                            {"to", call.toNumber.toStdString()}};
            SeedHttp::Headers headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
            QCoro::Task<QByteArray> opening = http.post(calls, std::move(headers), QByteArray::fromStdString(body.dump()));
            co_await std::move(opening);
        }
        outcome.standInKnowsThem = true;
    }
    co_return outcome;
}

}  // namespace zelmo::seed
