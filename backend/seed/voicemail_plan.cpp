/*
 * Turns inbound voicemail calls into mailbox rows. A message's state follows from its index
 * through modulo rules, while ids and details come from the seeded random source, so adding or
 * moving a draw changes the values after it. make() leaves the stored audio unset; it has to be
 * filled in on the messages before rows() for the audio columns to hold anything but null.
 * preparedRows() then links the results held back for pending messages to the ids that make() gave
 * them.
 */
#include "voicemail_plan.h"

#include "demo_catalog.h"
#include "telephony_sim/audio/seeded_random.h"

#include <QStringList>

#include <algorithm>

namespace zelmo::seed {
namespace {

std::string iso(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

// The contact and assignee go into uuid columns, where PostgreSQL rejects an empty string but
// accepts null.
Json textOrNull(const QString& value) {
    return value.isEmpty() ? Json(nullptr) : Json(value.toStdString());
}

}  // namespace

VoicemailPlan VoicemailPlan::make(telsim::SeededRandom& random, const CallPlan& calls, std::size_t clipCount) {
    // Holds pointers into the call plan, which must stay unchanged while the messages are built.
    std::vector<const SeededCall*> left;
    for (const SeededCall& call : calls.calls) {
        if (call.status == QLatin1String("voicemail") && call.direction == QLatin1String("inbound")) {
            left.push_back(&call);
        }
    }
    // Newest first, so the cut at kMessages drops the oldest calls.
    std::sort(left.begin(), left.end(), [](const SeededCall* a, const SeededCall* b) { return a->startedAt > b->startedAt; });
    VoicemailPlan plan;
    for (std::size_t i = 0; i < left.size() && i < static_cast<std::size_t>(kMessages); ++i) {
        const SeededCall& call = *left[i];
        // The message is dated at the end of its call, so a voicemail call must have an end time.
        const QDateTime created = *call.endedAt;
        Message message;
        // Indexes 59 and 119 get no audio. The others cycle through the clips: with 5 clips, index
        // 7 takes clip 2. The count check also prevents a modulo by zero.
        if (i % 60 != 59 && clipCount > 0) {
            message.clip = i % clipCount;
        }
        // Of five messages in a row, the first two are unread and the other three read. The read
        // time is drawn just for read ones, 300 to 20000 seconds after the message.
        Json row{{"id", random.uuid().toStdString()},
                 {"from_number", call.fromNumber.toStdString()},
                 {"to_number", call.toNumber.toStdString()},
                 {"contact_id", textOrNull(call.contactId)},
                 {"assigned_to", textOrNull(call.userId)},
                 {"call_log_id", call.id.toStdString()},
                 {"created_at", iso(created)},
                 {"status", "new"},
                 {"is_read", i % 5 >= 2},
                 {"read_at", i % 5 >= 2 ? Json(iso(created.addSecs(random.between(300, 20000)))) : Json(nullptr)},
                 {"is_archived", false},
                 {"callback_required", false},
                 {"ai_action_items", Json::array()},
                 {"processing_status", "completed"}};
        // Drawn even for a failed message, which does not use it, so changing which messages fail
        // leaves the later random values as they were.
        const Json result = DemoCatalog::voicemailResult(random, i % 7 == 3);
        // Pending is tested first: index 87 meets both this rule and the failed one (87 % 8 is 7,
        // 87 % 25 is 12) and stays pending.
        if (i % 8 == 7) {
            row["processing_status"] = "pending";  // not processed yet
            message.prepared = result;
        } else if (i % 25 == 12) {
            row["processing_status"] = "failed";
            row["last_error"] = "Automatic analysis is not available on this server.";
        } else {
            for (const auto& [key, value] : result.items()) {
                row[key] = value;
            }
            // Set after the copy, which would otherwise overwrite it. Indexes 1, 5, 9 and so on
            // ask for a callback whatever the result says.
            row["callback_required"] = i % 4 == 1 || result["callback_required"].get<bool>();
        }
        if (i % 9 == 4 || i % 33 == 15) {
            row["status"] = "completed";
        }
        // Archiving replaces a completed status: index 94 meets both rules (94 % 9 is 4, 94 % 11
        // is 6) and ends as "archived". Indexes 15, 48, 81 and 114 keep "completed" while
        // archived, which gives the combined state.
        if (i % 11 == 6 || i % 33 == 15) {
            row["is_archived"] = true;
            row["archived_at"] = iso(created.addDays(1));
            if (i % 33 != 15) {
                row["status"] = "archived";
            }
        }
        message.row = std::move(row);
        plan.messages.push_back(std::move(message));
    }
    return plan;
}

// Adds the audio columns to copies, so the messages stay unchanged and rows() can be called again
// once more audio is stored.
Json VoicemailPlan::rows() const {
    Json rows = Json::array();
    for (const Message& message : messages) {
        Json row = message.row;
        row["storage_path"] = message.stored ? Json(message.stored->path.toStdString()) : Json(nullptr);
        row["duration_seconds"] = message.stored ? Json(message.stored->seconds) : Json(nullptr);
        row["content_type"] = message.stored ? Json(telsim::ToneAudio::contentType(message.stored->format).toStdString())
                                             : Json(nullptr);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Draws a fresh id per prepared result, so a second call gives the same results under other ids.
Json VoicemailPlan::preparedRows(telsim::SeededRandom& random) const {
    Json rows = Json::array();
    for (const Message& message : messages) {
        if (message.prepared) {
            rows.push_back(Json{{"id", random.uuid().toStdString()}, {"voicemail_id", message.row["id"]},
                                {"result", *message.prepared}});
        }
    }
    return rows;
}

// Pairs of column name and PostgreSQL type. The names must match the keys set in make() and
// rows(); some rows lack a few of them, such as last_error or archived_at.
const QStringList& VoicemailPlan::columns() {
    static const QStringList list{
        QStringLiteral("id uuid"),              QStringLiteral("from_number text"),
        QStringLiteral("to_number text"),       QStringLiteral("contact_id uuid"),
        QStringLiteral("assigned_to uuid"),     QStringLiteral("call_log_id uuid"),
        QStringLiteral("created_at timestamptz"), QStringLiteral("status text"),
        QStringLiteral("is_read boolean"),      QStringLiteral("read_at timestamptz"),
        QStringLiteral("is_archived boolean"),  QStringLiteral("archived_at timestamptz"),
        QStringLiteral("processing_status text"), QStringLiteral("last_error text"),
        QStringLiteral("transcription_text text"), QStringLiteral("transcription_confidence double precision"),
        QStringLiteral("ai_summary text"),      QStringLiteral("ai_category text"),
        QStringLiteral("ai_priority text"),     QStringLiteral("sentiment text"),
        QStringLiteral("callback_required boolean"), QStringLiteral("ai_action_items jsonb"),
        QStringLiteral("storage_path text"),    QStringLiteral("duration_seconds integer"),
        QStringLiteral("content_type text")};
    return list;
}

}  // namespace zelmo::seed
