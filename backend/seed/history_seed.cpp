/*
 * Fills a database with demo history in three stages: people in a short transaction, audio uploads
 * with no transaction open, then everything else in one transaction that also writes the step's
 * mark. A run that finds the mark only extends the hold on the demo's unfinished analyses. One
 * random generator passes through all the planners in turn, so the order of those calls is part of
 * the result. The plans are built in memory first, and storeAudio fills in their stored-file
 * details before their rows are made.
 */
#include "history_seed.h"

#include "analysis_plan.h"
#include "booking_seed_catalog.h"
#include "bulk_insert.h"
#include "call_plan.h"
#include "change_feed_pause.h"
#include "people_seed.h"
#include "seed_step.h"
#include "voicemail_plan.h"
#include "telephony_sim/audio/seeded_random.h"

#include <optional>
#include <utility>
#include <vector>

namespace zelmo::seed {
namespace {

// Changing it changes every generated row; existing databases keep what they have.
const QByteArray kSeed = QByteArrayLiteral("zelmo-demo-history-1");

// Keeps the order of people.staff. That order matters for repeatable output, since the list goes
// to AnalysisPlan::make together with the random generator.
QStringList reviewersOf(const SeedPeople& people) {
    QStringList reviewers;
    for (const StaffMember& member : people.staff) {
        if (member.role == QLatin1String("super_admin") || member.role == QLatin1String("admin")) {
            reviewers.append(member.id);
        }
    }
    return reviewers;
}

// Uploads go out together (the network layer keeps a few connections busy); tasks start at once.
QCoro::Task<> storeAudio(SeedHttp& http, const StorageAccess& storage, CallPlan& calls, VoicemailPlan& voicemails,
                         AudioStore& voicemailAudio) {
    AudioStore recordingAudio(http, storage.backend, storage.serviceKey, "recording", {28, 35, 42, 50, 31, 46});
    // Each entry pairs a running upload with the address of the plan field its result goes into.
    // Those addresses point into calls.recordings and voicemails.messages, so neither container
    // may grow or be reordered before the last loop ends.
    std::vector<std::pair<std::optional<StoredAudio>*, QCoro::Task<StoredAudio>>> uploads;
    std::size_t next = 0;
    for (PlannedRecording& recording : calls.recordings) {
        // The counter moves only for recordings that are stored, so skipped ones leave no gap in
        // the rotation. With six clips, the seventh stored recording uses clip 0 again.
        if (recording.store) {
            uploads.emplace_back(&recording.stored,
                                 recordingAudio.store(QStringLiteral("call-recordings"), recording.callId + QLatin1Char('/') + recording.id,
                                                      next++ % recordingAudio.clipCount()));
        }
    }
    for (VoicemailPlan::Message& message : voicemails.messages) {
        // The plan has already picked the clip number, within the clipCount of the same
        // voicemailAudio object, so no modulo is needed here.
        if (message.clip) {
            uploads.emplace_back(&message.stored,
                                 voicemailAudio.store(QStringLiteral("voicemail-audio"),
                                                      QString::fromStdString(message.row["id"].get<std::string>()), *message.clip));
        }
    }
    for (auto& [target, upload] : uploads) {
        *target = co_await std::move(upload);
    }
}

// Moves the hold of the demo's analyses under way on by a day (nothing the worker or a user queued
// has an update time ahead of now). The touch trigger would set it to now, so it is off meanwhile.
void keepDemoAnalysesUnderWay(gateway::PgConnection& db, const QDateTime& now) {
    gateway::SqlParams params;
    const QString at = params.add(now.toUTC().toString(Qt::ISODateWithMs));
    const QString until = params.add(AnalysisPlan::heldUntil(now).toUTC().toString(Qt::ISODateWithMs));
    // PostgreSQL makes trigger changes transactional, so if the update fails, a rollback also
    // brings the trigger back. The alter statement's lock keeps other sessions from writing to the
    // table until the commit, so none of their updates slips past the disabled trigger.
    db.exec(QStringLiteral("begin"));
    db.exec(QStringLiteral("alter table public.conversation_ai_analysis disable trigger conversation_ai_analysis_touch"));
    // Only holds still ahead of now are extended. A row whose update time has already passed is
    // left as it is, even if its status is still queued.
    db.exec(QStringLiteral("update public.conversation_ai_analysis set updated_at = %2::timestamptz "
                           "where updated_at > %1::timestamptz and processing_status in ('queued', 'transcribing', 'analyzing')")
                .arg(at, until),
            params);
    db.exec(QStringLiteral("alter table public.conversation_ai_analysis enable trigger conversation_ai_analysis_touch"));
    db.exec(QStringLiteral("commit"));
}

}  // namespace

QCoro::Task<bool> HistorySeed::run(gateway::PgConnection& db, SeedHttp& http, StorageAccess storage, QDateTime now, int calls) {
    if (seedStepDone(db, QStringLiteral("history"))) {
        keepDemoAnalysesUnderWay(db, now);
        co_return false;
    }
    // The people, call, analysis and voicemail steps all draw from this one generator. An extra
    // draw in one of them shifts every value drawn after it, including the ids and choices of
    // later steps.
    telsim::SeededRandom random(kSeed);
    // The people are committed before the mark exists. If a later stage fails, they stay, and the
    // next run calls PeopleSeed::add again with those rows present and the same seed.
    db.exec(QStringLiteral("begin"));
    ChangeFeedPause peopleFeed(db, {QStringLiteral("profiles"), QStringLiteral("contacts"), QStringLiteral("dnc_list")});
    PeopleSeed::add(db, random, now);
    peopleFeed.resume();
    db.exec(QStringLiteral("commit"));

    // The plans work from the people as the database holds them, not from what add generated, so
    // the ids they use are those of stored rows.
    const SeedPeople people = PeopleSeed::load(db);
    CallPlan callPlan = CallPlan::make(random, people, now, calls);
    const AnalysisPlan analyses = AnalysisPlan::make(random, callPlan, reviewersOf(people), now);
    AudioStore voicemailAudio(http, storage.backend, storage.serviceKey, "voicemail", {9, 14, 21, 27, 33, 12, 18, 40});
    VoicemailPlan voicemails = VoicemailPlan::make(random, callPlan, voicemailAudio.clipCount());
    // The files first: the transaction below holds the call tables locked and should be short.
    QCoro::Task<> storing = storeAudio(http, storage, callPlan, voicemails, voicemailAudio);
    // A failed upload throws here, before the second transaction begins, so no row is written and
    // the step stays unmarked.
    co_await std::move(storing);

    db.exec(QStringLiteral("begin"));
    // Calls also move their contacts' last contact time.
    ChangeFeedPause feed(db, {QStringLiteral("booking_categories"), QStringLiteral("bookings"), QStringLiteral("call_logs"),
                              QStringLiteral("recordings"), QStringLiteral("voicemails"), QStringLiteral("contacts")});
    // The category is dated 30 days before the planned period starts: with kDays at 90, that is
    // 120 days before now.
    bulkInsert(db, QStringLiteral("public.booking_categories"), PastBookingCategory::columns(),
               Json::array({PastBookingCategory::row(now.addDays(-CallPlan::kDays - 30))}));
    bulkInsert(db, QStringLiteral("public.bookings"), BookingSeedColumns::bookings(), callPlan.bookings);
    bulkInsert(db, QStringLiteral("public.booking_status_history"), BookingSeedColumns::history(), callPlan.bookingHistory);
    bulkInsert(db, QStringLiteral("public.call_logs"), SeededCall::columns(), callPlan.callRows());
    // recordingRows, like voicemails.rows below, has to be called after storeAudio, which fills in
    // the stored audio that belongs to each entry.
    bulkInsert(db, QStringLiteral("public.recordings"), CallPlan::recordingColumns(), callPlan.recordingRows());
    bulkInsert(db, QStringLiteral("public.conversation_ai_analysis"), AnalysisPlan::analysisColumns(), analyses.analyses);
    bulkInsert(db, QStringLiteral("public.conversation_topics"), AnalysisPlan::topicColumns(), analyses.topics);
    bulkInsert(db, QStringLiteral("public.conversation_action_items"), AnalysisPlan::actionItemColumns(), analyses.actionItems);
    bulkInsert(db, QStringLiteral("internal.prepared_analyses"), AnalysisPlan::preparedColumns(), analyses.prepared);
    bulkInsert(db, QStringLiteral("public.voicemails"), VoicemailPlan::columns(), voicemails.rows());
    // Second insert into this table, for the voicemails this time. preparedRows makes the last
    // random draws of the run, so changing it leaves the values drawn earlier as they were.
    bulkInsert(db, QStringLiteral("internal.prepared_analyses"), AnalysisPlan::preparedColumns(), voicemails.preparedRows(random));
    gateway::SqlParams params;
    const QString count = params.add(QString::number(calls));
    // The mark commits or rolls back together with the rows above, so seedStepDone cannot find a
    // half-written history.
    db.exec(QStringLiteral("insert into zelmo_meta.demo_seed (step, calls) values ('history', %1::integer)").arg(count), params);
    feed.resume();
    db.exec(QStringLiteral("commit"));
    co_return true;
}

}  // namespace zelmo::seed
