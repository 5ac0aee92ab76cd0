/*
 * Walks the planned recordings in order and turns them into four sets of rows: analyses, their
 * topics, their action items and prepared results. The first share of usable recordings gets an
 * analysis whose state depends on its position, the next share gets only a prepared result, and
 * then the walk stops. The counter `used` drives both the shares and the state cycle. Ids, delays
 * and choices all come from the one generator passed in, so adding, removing or reordering a draw
 * changes the values after it.
 */
#include "analysis_plan.h"

#include "demo_catalog.h"
#include "telephony_sim/audio/seeded_random.h"

#include <QStringList>

#include <cmath>

namespace zelmo::seed {
namespace {

// The states analyses cycle through: mostly finished, every state present even in a small seed.
struct State {
    const char* processing;
    const char* review;
};

// Picked by position modulo the fifteen entries, so the order matters. The first ten, the smallest
// number of analyses make aims for, already hold every processing status and every review status.
constexpr State kStates[] = {
    {"completed", "pending"},  {"completed", "reviewed"}, {"failed", "pending"},      {"queued", "pending"},
    {"completed", "corrected"}, {"transcribing", "pending"}, {"completed", "pending"}, {"analyzing", "pending"},
    {"completed", "reviewed"}, {"completed", "pending"},  {"failed", "pending"},      {"completed", "corrected"},
    {"completed", "pending"},  {"completed", "pending"},  {"completed", "reviewed"},
};

// make draws index 0 or 1, so a third text would need that range widened.
const char* const kFailures[] = {"Automatic analysis is not available on this server.",
                                 "The recording could not be transcribed: no speech was found."};

std::string iso(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

}  // namespace

AnalysisPlan AnalysisPlan::make(telsim::SeededRandom& random, const CallPlan& calls, const QStringList& reviewers,
                                const QDateTime& now) {
    AnalysisPlan plan;
    const int count = calls.calls.size();
    // The shares are 150 analyses and 100 prepared results per 8,000 calls, with floors of 10 and
    // 5. For 1,600 calls that is 30 and 20; for 400 calls 7.5 rounds to 8 and is raised to 10,
    // beside 5. They are upper limits, since the recordings may run out first.
    const std::size_t analysed = static_cast<std::size_t>(std::max(10L, std::lround(count * 150 / 8000.0)));
    const std::size_t preparedOnly = static_cast<std::size_t>(std::max(5L, std::lround(count * 100 / 8000.0)));
    std::size_t used = 0;
    for (const PlannedRecording& recording : calls.recordings) {
        if (recording.expired(now)) {
            continue;  // analysis needs a recording that is still there
        }
        // Drawn before the state is known, so a failed analysis takes its draws too, although it
        // uses nothing of the result.
        const Json result = DemoCatalog::callAnalysis(random, recording.createdAt);
        // With shares of 30 and 20, values of `used` from 30 to 49 get a prepared result only, and
        // the next usable recording ends the loop. Expired recordings are skipped without being
        // counted.
        if (used >= analysed) {
            if (used >= analysed + preparedOnly) {
                break;
            }
            plan.prepared.push_back(Json{{"id", random.uuid().toStdString()}, {"recording_id", recording.id.toStdString()},
                                         {"result", result}});
            ++used;
            continue;
        }
        const State& state = kStates[used % std::size(kStates)];
        const std::string processing = state.processing;
        const std::string id = random.uuid().toStdString();
        const QDateTime created = recording.createdAt.addSecs(random.between(60, 3600));
        // Queued, transcribing and analyzing all count as under way. Such a row gets an updated_at
        // one day after the run, while a finished or failed one keeps its creation time.
        const bool underWay = processing != "completed" && processing != "failed";
        Json row{{"id", id},
                 {"call_id", recording.callId.toStdString()},
                 {"processing_status", processing},
                 {"review_status", state.review},
                 {"callback_required", false},
                 {"created_at", iso(created)},
                 {"updated_at", iso(underWay ? heldUntil(now) : created)}};
        if (processing == "completed") {
            // The result's keys become row fields unchanged, so they have to match the names in
            // analysisColumns; callback_required may replace the false set above. Topics and
            // action items are lists with tables of their own and are tied to this row through
            // analysis_id.
            for (const auto& [key, value] : result.items()) {
                if (key != "topics" && key != "action_items") {
                    row[key] = value;
                }
            }
            for (const Json& topic : result["topics"]) {
                plan.topics.push_back(Json{{"id", random.uuid().toStdString()}, {"analysis_id", id},
                                           {"topic", topic["topic"]}, {"confidence", topic["confidence"]}});
            }
            for (const Json& item : result["action_items"]) {
                Json action = item;
                action["id"] = random.uuid().toStdString();
                action["analysis_id"] = id;
                plan.actionItems.push_back(std::move(action));
            }
            // An empty reviewer list has no index to draw, so both fields are then left out.
            // Otherwise the review falls between ten minutes and three days, eight hours and
            // twenty minutes after creation.
            if (std::string(state.review) != "pending" && !reviewers.isEmpty()) {
                row["reviewed_by"] = reviewers[random.between(0, static_cast<int>(reviewers.size()) - 1)].toStdString();
                row["reviewed_at"] = iso(created.addDays(random.between(0, 3)).addSecs(random.between(600, 30000)));
            }
            if (std::string(state.review) == "corrected") {
                // The corrected values replace the generated ones in the row and are also kept
                // together in human_corrections. This needs the result to hold a text summary and
                // an outcome.
                const Json corrections{{"summary", result["summary"].get<std::string>() + " Customer confirmed by e-mail."},
                                       {"disposition", "Callback Requested"},
                                       {"outcome", result["outcome"]},
                                       {"sentiment", "neutral"},
                                       {"priority", "high"}};
                for (const auto& [key, value] : corrections.items()) {
                    row[key] = value;
                }
                row["human_corrections"] = corrections;
            }
        } else if (processing == "failed") {
            row["last_error"] = kFailures[random.between(0, 1)];
        } else {
            // Shown under way; the worker finishes it with this result once it is no longer held.
            plan.prepared.push_back(Json{{"id", random.uuid().toStdString()}, {"recording_id", recording.id.toStdString()},
                                         {"result", result}});
        }
        plan.analyses.push_back(std::move(row));
        ++used;
    }
    return plan;
}

// Each entry is a column name followed by its SQL type. Rows carry only the fields their state
// calls for: last_error appears on failed ones alone, and transcript or summary only on completed
// ones.
const QStringList& AnalysisPlan::analysisColumns() {
    static const QStringList list{
        QStringLiteral("id uuid"),                 QStringLiteral("call_id uuid"),
        QStringLiteral("processing_status text"),  QStringLiteral("review_status text"),
        QStringLiteral("transcript text"),         QStringLiteral("detected_language text"),
        QStringLiteral("summary text"),            QStringLiteral("outcome text"),
        QStringLiteral("disposition text"),        QStringLiteral("primary_intent text"),
        QStringLiteral("sentiment text"),          QStringLiteral("priority text"),
        QStringLiteral("callback_required boolean"), QStringLiteral("callback_at timestamptz"),
        QStringLiteral("callback_reason text"),    QStringLiteral("next_best_action text"),
        QStringLiteral("last_error text"),         QStringLiteral("human_corrections jsonb"),
        QStringLiteral("reviewed_by uuid"),        QStringLiteral("reviewed_at timestamptz"),
        QStringLiteral("created_at timestamptz"),  QStringLiteral("updated_at timestamptz")};
    return list;
}

QDateTime AnalysisPlan::heldUntil(const QDateTime& now) { return now.addDays(1); }

const QStringList& AnalysisPlan::topicColumns() {
    static const QStringList list{QStringLiteral("id uuid"), QStringLiteral("analysis_id uuid"), QStringLiteral("topic text"),
                                  QStringLiteral("confidence double precision")};
    return list;
}

const QStringList& AnalysisPlan::actionItemColumns() {
    static const QStringList list{QStringLiteral("id uuid"),         QStringLiteral("analysis_id uuid"),
                                  QStringLiteral("description text"), QStringLiteral("status text"),
                                  QStringLiteral("priority text"),   QStringLiteral("due_at timestamptz")};
    return list;
}

// The rows made here name a recording and leave voicemail_id unset.
const QStringList& AnalysisPlan::preparedColumns() {
    static const QStringList list{QStringLiteral("id uuid"), QStringLiteral("recording_id uuid"),
                                  QStringLiteral("voicemail_id uuid"), QStringLiteral("result jsonb")};
    return list;
}

}  // namespace zelmo::seed
