/*
 * Builds the demo's call history in memory and turns it into rows for loading. make() generates
 * the calls first, then samples completed ones to carry bookings and recordings, and writes the
 * new ids back into those calls so that both sides refer to each other. It works through pointers
 * into its own vectors, so a vector must not grow while such pointers are in use. make() leaves
 * `stored` empty on each recording, and recordingRows() reports a file only where it has been
 * filled in by then.
 */
#include "call_plan.h"

#include "booking_seed_catalog.h"
#include "call_factory.h"
#include "telephony_sim/audio/seeded_random.h"
#include "telephony_sim/audio/tone_audio.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace zelmo::seed {
namespace {

// Converts to UTC first, so the text does not depend on the time zone the QDateTime carries.
std::string iso(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

// Amounts are written for a history of 8000 calls and scaled to the real count: 250 becomes 125
// for 4000 calls, and 0 for 10 calls. The callers therefore raise the result to at least 1.
int scaled(int count, int atEightThousand) {
    return static_cast<int>(std::lround(count * atEightThousand / 8000.0));
}

// Puts the items in random order, so that taking the first n afterwards gives a random sample.
// Empty and single-item lists are left as they are and use no draws.
template <typename T>
void shuffle(std::vector<T>& items, telsim::SeededRandom& random) {
    for (std::size_t i = items.size(); i > 1; --i) {
        std::swap(items[i - 1], items[random.next() % i]);
    }
}

// Confirmed bookings of the past promotion, each with its submission and its confirmation.
void addBookings(CallPlan& plan, telsim::SeededRandom& random, const SeedPeople& people, std::vector<SeededCall*> completed,
                 int count) {
    // If this account is missing, confirmed_by and the changed_by of the confirmation are written
    // as null.
    const StaffMember* confirmer = people.byEmail(QStringLiteral("admin@zelmo.local"));
    const Json confirmedBy = confirmer ? Json(confirmer->id.toStdString()) : Json(nullptr);
    // The count is an upper limit: a short list ends the loop early, and a call skipped below
    // still uses up its turn.
    for (int i = 0; i < count && i < static_cast<int>(completed.size()); ++i) {
        // A reference into plan.calls, so the bookingId set below ends up in the call's own row.
        SeededCall& call = *completed[static_cast<std::size_t>(i)];
        if (call.userId.isEmpty()) {
            continue;
        }
        const auto contact = std::find_if(people.contacts.begin(), people.contacts.end(),
                                          [&call](const ContactEntry& entry) { return entry.id == call.contactId; });
        call.bookingId = random.uuid();
        // Relies on the list holding completed calls only, since a call that was never closed has
        // no endedAt to read.
        const QDateTime submitted = *call.endedAt;
        const QDateTime confirmed = submitted.addSecs(3600L * random.between(2, 30));
        const QDateTime appointment = call.startedAt.addDays(random.between(1, 21));
        const std::string id = call.bookingId.toStdString();
        // The hour is padded to two digits, so 9 becomes "09:00:00". A contact that is not found
        // leaves a placeholder name and an empty number.
        plan.bookings.push_back(BookingSeedColumns::bookingRow(Json{
            {"id", id},
            {"category_id", PastBookingCategory::kId},
            {"agent_id", call.userId.toStdString()},
            {"name", contact != people.contacts.end() ? contact->name.toStdString() : std::string("Walk-in client")},
            {"number", contact != people.contacts.end() ? contact->phone.toStdString() : std::string()},
            {"schedule_date", appointment.date().toString(Qt::ISODate).toStdString()},
            {"schedule_time", QStringLiteral("%1:00:00").arg(random.between(9, 17), 2, 10, QLatin1Char('0')).toStdString()},
            {"booking_status", "confirmed"},
            {"email_status", "sent"},
            {"sms_status", "sent"},
            {"submitted_at", iso(submitted)},
            {"confirmed_by", confirmedBy},
            {"confirmed_at", iso(confirmed)},
            {"updated_at", iso(confirmed)}}));
        // The two history entries reuse the submitted and confirmed times of the booking row, so
        // the row and its history agree.
        plan.bookingHistory.push_back(Json{{"booking_id", id}, {"from_status", nullptr}, {"to_status", "pending"},
                                           {"note", "Submitted"}, {"changed_by", call.userId.toStdString()},
                                           {"created_at", iso(submitted)}});
        plan.bookingHistory.push_back(Json{{"booking_id", id}, {"from_status", "pending"}, {"to_status", "confirmed"},
                                           {"note", nullptr}, {"changed_by", confirmedBy}, {"created_at", iso(confirmed)}});
    }
}

}  // namespace

CallPlan CallPlan::make(telsim::SeededRandom& random, const SeedPeople& people, const QDateTime& now, int count) {
    CallPlan plan;
    const CallFactory factory(people);
    const std::vector<QString> owners = factory.owners(random, count);
    plan.calls.reserve(owners.size());
    for (const QString& owner : owners) {
        // The day offset starts at 1, so no call is placed on the current day.
        plan.calls.push_back(factory.make(random, CallFactory::timeOnDay(random, now, random.between(1, kDays)), owner));
    }

    // Bookings come of answered calls with a contact; recordings of answered calls that lasted.
    std::vector<SeededCall*> booked;
    std::vector<SeededCall*> recordable;
    // From here on pointers into plan.calls are kept, so no call may be added any more: a
    // reallocation would leave them dangling.
    for (SeededCall& call : plan.calls) {
        if (call.status == QLatin1String("completed") && !call.contactId.isEmpty()) {
            booked.push_back(&call);
        }
        // Calls without a talk time count as 0 and drop out.
        if (call.status == QLatin1String("completed") && call.talkSeconds.value_or(0) >= 30) {
            recordable.push_back(&call);
        }
    }
    shuffle(booked, random);
    addBookings(plan, random, people, booked, std::max(1, scaled(count, 250)));

    // Drawn independently of the bookings, so one call can have both a booking and a recording.
    shuffle(recordable, random);
    // For 8000 calls this aims at 2000 recordings and 50 pending ones, for 100 calls at 25 and 1.
    // Recordings take precedence: with only 20 suitable calls all 20 are recorded and none is
    // pending. As recorded never exceeds the list size, the subtraction below cannot wrap around.
    const std::size_t recorded = std::min(recordable.size(), static_cast<std::size_t>(std::max(1, scaled(count, 2000))));
    const std::size_t pending = std::min(recordable.size() - recorded, static_cast<std::size_t>(std::max(1, scaled(count, 50))));
    for (std::size_t i = 0; i < recorded + pending; ++i) {
        SeededCall& call = *recordable[i];
        // Set for pending calls too. What marks them as pending is that they get no recordingId.
        call.recorded = true;
        if (i >= recorded) {
            continue;  // the recording has not arrived yet
        }
        PlannedRecording recording;
        recording.id = random.uuid();
        recording.callId = call.id;
        // Takes the first twelve digits of the uuid and skips the dash at position 8:
        // 1a2b3c4d-5e6f-... gives demo-rec-1a2b3c4d5e6f.
        recording.providerId = QStringLiteral("demo-rec-") + recording.id.left(8) + recording.id.mid(9, 4);
        // The length is derived from the provider id and not from the call's talk time, so
        // providerId has to be set first.
        recording.seconds = static_cast<int>(telsim::ToneAudio::lengthFor(recording.providerId.toUtf8()).count());
        recording.createdAt = *call.endedAt;
        // Retention counts from the start of the call. As the history reaches back 120 days and
        // retention is 114, the oldest calls have recordings that are already expired.
        recording.expiresAt = call.startedAt.addDays(kRetentionDays);
        call.recordingId = recording.id;
        plan.recordings.push_back(std::move(recording));
    }
    // The latest few are in the bucket already.
    std::vector<PlannedRecording*> latest;
    // The pointers are collected only now that the list is complete, because push_back above may
    // move its elements.
    for (PlannedRecording& recording : plan.recordings) {
        latest.push_back(&recording);
    }
    std::sort(latest.begin(), latest.end(), [](const PlannedRecording* a, const PlannedRecording* b) { return a->createdAt > b->createdAt; });
    // Marks at most 30 recordings, whatever the size of the history. This only sets the flag and
    // stores nothing.
    for (std::size_t i = 0; i < latest.size() && i < 30; ++i) {
        latest[i]->store = true;
    }
    return plan;
}

Json CallPlan::callRows() const {
    Json rows = Json::array();
    for (const SeededCall& call : calls) {
        rows.push_back(call.row());
    }
    return rows;
}

// Whether a row names a file depends on `stored` alone, not on the store flag or the expiry date.
// Rows without one keep the planned duration and have null for path, size and format.
Json CallPlan::recordingRows() const {
    Json rows = Json::array();
    for (const PlannedRecording& recording : recordings) {
        // An expired recording's file has been swept: only its row is left.
        const bool kept = recording.stored.has_value();
        rows.push_back(Json{
            {"id", recording.id.toStdString()},
            {"call_log_id", recording.callId.toStdString()},
            {"storage_path", kept ? Json(recording.stored->path.toStdString()) : Json(nullptr)},
            {"file_size", kept ? Json(recording.stored->size) : Json(nullptr)},
            {"duration_seconds", kept ? recording.stored->seconds : recording.seconds},
            {"format", kept ? Json(telsim::ToneAudio::extension(recording.stored->format).toStdString()) : Json(nullptr)},
            {"expires_at", iso(recording.expiresAt)},
            {"created_at", iso(recording.createdAt)},
            {"provider_recording_id", recording.providerId.toStdString()}});
    }
    return rows;
}

// Each entry is a column name and its SQL type. The names have to match the keys written in
// recordingRows(), so change both together.
const QStringList& CallPlan::recordingColumns() {
    static const QStringList list{
        QStringLiteral("id uuid"),          QStringLiteral("call_log_id uuid"), QStringLiteral("storage_path text"),
        QStringLiteral("file_size bigint"), QStringLiteral("duration_seconds integer"), QStringLiteral("format text"),
        QStringLiteral("expires_at timestamptz"), QStringLiteral("created_at timestamptz"),
        QStringLiteral("provider_recording_id text")};
    return list;
}

}  // namespace zelmo::seed
