// The server-side steps of automated processing: prepared results become analyses and processed
// voicemails; anything else fails with the fixed text. The gateway's worker takes the same steps on
// the same rows meanwhile, so each test prepares everything before a row is queued and checks where
// the steps end.
#include "call_records_fixture.h"

using zelmo::Json;
using zelmo::backend_tests::CallRecordsTest;

namespace {

// Adds helpers that queue an analysis, store a prepared result and drive a row to its end.
// Prepared rows must exist before the row is queued, or the worker could get there first and fail
// it.
class CallRecordsProcessingTest : public CallRecordsTest {
protected:
    // Steps the row until processing ends (at most the three steps it takes); the state it ends in.
    QString finish(const char* function, const QString& id) {
        // Starts empty so that at least one step runs, and stops early at a final state. If the
        // worker has already finished the row, the first call simply reports that state. A row
        // still unfinished after three steps returns its last state, which fails the caller's
        // comparison.
        QString state;
        for (int i = 0; i < 3 && state != QLatin1String("completed") && state != QLatin1String("failed"); ++i) {
            state = value(QStringLiteral("select internal.%1('%2')").arg(QLatin1String(function), id));
        }
        return state;
    }
    // A queued analysis of `callId`, already reviewed and with a stale topic, created in one statement.
    QString queuedAnalysis(const QString& callId, const char* status = "queued") {
        // The single statement makes the analysis and its topic visible together, so the worker
        // cannot process the analysis before the stale topic exists. The review state and
        // corrections are filled in so that a test can see them reset. The id is not tracked, as
        // the row goes with its call.
        return value(QStringLiteral("with a as (insert into conversation_ai_analysis (call_id, processing_status, review_status, human_corrections) "
                                    "values ('%1', '%2', 'corrected', '{}') returning id), "
                                    "t as (insert into conversation_topics (analysis_id, topic) select id, 'stale' from a) select id from a")
                         .arg(callId, QLatin1String(status)));
    }
    void prepare(const QString& column, const QString& id, const Json& result) {
        // The column decides what the result belongs to, a recording or a voicemail. Dollar
        // quoting lets the JSON contain single quotes.
        client.sql(QStringLiteral("insert into internal.prepared_analyses (%1, result) values ('%2', $j$%3$j$)")
                       .arg(column, id, QString::fromStdString(result.dump())));
    }
    // Both kinds of processing must store exactly this text in last_error, whatever the cause.
    static constexpr const char* kUnavailable = "Automatic analysis is not available on this server.";
};

TEST_F(CallRecordsProcessingTest, APreparedResultCompletesTheAnalysis) {
    const QString recorded = call(QStringLiteral("agent"));
    // The result is tied to the call's recording, while the analysis is tied to the call, so the
    // step has to find one through the other. One topic lacks a confidence, one item a status and
    // the other a priority, to show that partial entries are accepted.
    prepare(QStringLiteral("recording_id"), recording(recorded),
            {{"summary", "Asked for a quote"},
             {"priority", "high"},
             {"callback_required", true},
             {"callback_at", "2030-03-01T09:00:00Z"},
             {"topics", {{{"topic", "pricing"}, {"confidence", 0.8}}, {{"topic", "delivery"}}}},
             {"action_items", {{{"description", "Send quote"}, {"priority", "high"}}, {{"description", "Call back"}, {"status", "done"}}}}});
    const QString ai = queuedAnalysis(recorded);
    EXPECT_EQ(finish("advance_call_analysis", ai), "completed");
    EXPECT_EQ(value(QStringLiteral("select internal.advance_call_analysis('%1')").arg(ai)), "completed") << "a finished analysis stays";
    // Completion must also undo the earlier review: "corrected" returns to "pending" and the
    // corrections become null. The callback time is formatted in UTC, so the session's time zone
    // cannot shift the expected 09:00.
    EXPECT_EQ(backend.row(QStringLiteral("select processing_status, review_status, human_corrections, summary, priority, callback_required, "
                                         "to_char(callback_at at time zone 'UTC', 'HH24:MI') as callback, last_error "
                                         "from conversation_ai_analysis where id = '%1'")
                              .arg(ai)),
              (Json{{"processing_status", "completed"}, {"review_status", "pending"}, {"human_corrections", nullptr},
                    {"summary", "Asked for a quote"}, {"priority", "high"}, {"callback_required", true}, {"callback", "09:00"},
                    {"last_error", nullptr}}));
    // The stale topic is replaced.
    EXPECT_EQ(backend.row(QStringLiteral("select json_agg(topic order by topic) as topics from conversation_topics where analysis_id = '%1'").arg(ai))["topics"],
              (Json{"delivery", "pricing"}));
    // Missing fields are filled in: "Call back" had no priority and gets "normal", "Send quote"
    // had no status and gets "open". Sorting by description makes the order of the array fixed.
    EXPECT_EQ(backend.row(QStringLiteral("select json_agg(json_build_array(description, status, priority) order by description) as a "
                                         "from conversation_action_items where analysis_id = '%1'")
                              .arg(ai))["a"],
              (Json{{"Call back", "done", "normal"}, {"Send quote", "open", "high"}}));
}

TEST_F(CallRecordsProcessingTest, WithoutAUsablePreparedResultProcessingFails) {
    const QString malformedCall = call(QStringLiteral("agent"));
    // The prepared row exists, but "next week" cannot be read as a time, so it must end like a
    // call with no prepared result.
    prepare(QStringLiteral("recording_id"), recording(malformedCall), {{"callback_at", "next week"}});
    // Both analyses start at "analyzing", past the queued state. The first call has neither a
    // recording nor a prepared result, the second has a malformed one.
    for (const QString& id : {queuedAnalysis(call(QStringLiteral("agent")), "analyzing"), queuedAnalysis(malformedCall, "analyzing")}) {
        EXPECT_EQ(finish("advance_call_analysis", id), "failed");
        EXPECT_EQ(value(QStringLiteral("select last_error from conversation_ai_analysis where id = '%1'").arg(id)), kUnavailable);
    }
    const QString message = voicemail(QStringLiteral("agent"));
    // A new voicemail has not been queued, so the step must return its state unchanged. Only the
    // update below hands it to processing.
    EXPECT_EQ(value(QStringLiteral("select internal.advance_voicemail_processing('%1')").arg(message)), "pending") << "never asked: left alone";
    client.sql(QStringLiteral("update voicemails set processing_status = 'queued' where id = '%1'").arg(message));
    EXPECT_EQ(finish("advance_voicemail_processing", message), "failed");
    EXPECT_EQ(value(QStringLiteral("select last_error from voicemails where id = '%1'").arg(message)), kUnavailable);
}

TEST_F(CallRecordsProcessingTest, APreparedResultFillsTheVoicemail) {
    const QString message = voicemail(QStringLiteral("agent"));
    // Mixes an object with a plain string, and both must come back from the voicemail exactly as
    // prepared.
    const Json items = Json::array({{{"description", "Call back"}}, "Plain"});
    prepare(QStringLiteral("voicemail_id"), message,
            {{"transcription_text", "Call me back"},
             {"transcription_confidence", 0.42},
             {"ai_summary", "Wants a call"},
             {"ai_priority", "urgent"},
             {"callback_required", true},
             {"ai_action_items", items}});
    // Queued only after the result is stored, since the worker may take the row from this moment
    // on.
    client.sql(QStringLiteral("update voicemails set processing_status = 'queued' where id = '%1'").arg(message));
    EXPECT_EQ(finish("advance_voicemail_processing", message), "completed");
    // Reads the row itself, since the final state alone would not show that the prepared values
    // reached their columns. A null last_error confirms that no failure was recorded.
    EXPECT_EQ(backend.row(QStringLiteral("select transcription_text, transcription_confidence, ai_summary, ai_priority, callback_required, "
                                         "ai_action_items, last_error from voicemails where id = '%1'")
                              .arg(message)),
              (Json{{"transcription_text", "Call me back"}, {"transcription_confidence", 0.42}, {"ai_summary", "Wants a call"},
                    {"ai_priority", "urgent"}, {"callback_required", true}, {"ai_action_items", items}, {"last_error", nullptr}}));
}

}  // namespace
