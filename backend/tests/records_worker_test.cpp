// The analysis worker and the recordings' retention sweep on the test database, on a manual clock.
#include "records_gateway.h"

#include "records/analysis_worker.h"
#include "records/retention_sweep.h"
#include "scheduler/job_scheduler.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUuid>

#include <memory>

using zelmo::Json;
using zelmo::backend_tests::RecordsGateway;
using zelmo::gateway::AnalysisWorker;
using zelmo::gateway::JobScheduler;
using namespace std::chrono_literals;

namespace {

// The worker's interval on the manual clock. Advancing by one step moves a job one state on, so
// the tests count states in steps.
constexpr auto kStep = 100ms;

class RecordsWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RecordsGateway::available()) {
            GTEST_SKIP() << "backend not running";
        }
        // Comes after the skip check because the worker needs the open database.
        startWorker();
    }

    // A fresh worker, as after a gateway restart: it knows nothing but the rows.
    void startWorker() {
        // The old scheduler goes first, since the worker its job was set up by is replaced in the
        // next statement.
        scheduler.reset();
        // Settled at once: the test's steps follow each other within milliseconds. (The test backend's
        // own worker leaves jobs alone until they have stood still for half its step.)
        worker = std::make_unique<AnalysisWorker>(r.db, 0ms);
        // Runs on the fixture's clock, so jobs run when a test advances it and not with real time.
        // Messages passed to the callback are dropped.
        scheduler = std::make_unique<JobScheduler>(r.clock, [](const QString&) {});
        worker->schedule(*scheduler, kStep);
    }
    // An analysis asked for a recorded call; with `result`, the result prepared for its recording.
    QString queuedAnalysis(const Json& result) {
        const QString call = r.callLog(QStringLiteral("agent"));
        const QString recording = r.recording(call);
        // A null Json, as from Json(), means that no result is prepared; that job is expected to
        // fail at its last step.
        if (!result.is_null()) {
            r.owner.sql(QStringLiteral("insert into internal.prepared_analyses (recording_id, result) values ('%1', '%2')")
                            .arg(recording, QString::fromStdString(result.dump())));
        }
        // Inserted last, so a worker that finds the job also finds its prepared result.
        return r.value(QStringLiteral("insert into conversation_ai_analysis (call_id) values ('%1') returning id").arg(call));
    }
    // The column may be any SQL expression over the row, which lets a test check several columns
    // with one comparison.
    QString analysis(const QString& id, const QString& column) const {
        return r.value(QStringLiteral("select %1 from conversation_ai_analysis where id = '%2'").arg(column, id));
    }

    // Declared first and so destroyed last: the scheduler goes before the worker, and both before
    // the database and clock they were given.
    RecordsGateway r;
    std::unique_ptr<AnalysisWorker> worker;
    std::unique_ptr<JobScheduler> scheduler;
};

TEST_F(RecordsWorkerTest, AnalysesStepThroughTheirStatesToThePreparedResultOrAFailure) {
    // The second action item leaves out its priority on purpose; the check on the stored items
    // expects "normal" for it.
    const Json prepared{{"transcript", "Agent: hello"}, {"summary", "Wants a callback"}, {"sentiment", "positive"},
                        {"callback_required", true}, {"callback_at", "2030-01-02T10:00:00Z"},
                        {"topics", {{{"topic", "pricing"}, {"confidence", 0.9}}, {{"topic", "delivery"}, {"confidence", 0.4}}}},
                        {"action_items", {{{"description", "Call back"}, {"priority", "high"}}, {{"description", "Send quote"}}}}};
    const QString ready = queuedAnalysis(prepared);
    const QString unprepared = queuedAnalysis(Json());

    // Both jobs pass through the same two states, one per step. Whether a result is prepared makes
    // no difference before the third step.
    for (const char* state : {"transcribing", "analyzing"}) {
        r.clock.advance(kStep);
        EXPECT_EQ(analysis(ready, QStringLiteral("processing_status")), QLatin1String(state));
        EXPECT_EQ(analysis(unprepared, QStringLiteral("processing_status")), QLatin1String(state));
    }
    r.clock.advance(kStep);
    // concat_ws leaves out NULL columns, so a missing value shortens the text and fails the
    // comparison. The boolean prints as "t".
    EXPECT_EQ(analysis(ready, QStringLiteral("concat_ws('|', processing_status, summary, sentiment, callback_required)")),
              QStringLiteral("completed|Wants a callback|positive|t"));
    // Sorted in SQL because rows come back in no promised order; "delivery" therefore precedes
    // "pricing" although it was given second.
    EXPECT_EQ(r.value(QStringLiteral("select string_agg(topic, ',' order by topic) from conversation_topics where analysis_id = '%1'").arg(ready)),
              QStringLiteral("delivery,pricing"));
    EXPECT_EQ(r.value(QStringLiteral("select string_agg(description || ':' || priority, ',' order by description) "
                                     "from conversation_action_items where analysis_id = '%1'")
                          .arg(ready)),
              QStringLiteral("Call back:high,Send quote:normal"));
    // Joining with || gives NULL if either side is NULL, so this also fails when the job has no
    // error text.
    EXPECT_EQ(analysis(unprepared, QStringLiteral("processing_status || ': ' || last_error")),
              QStringLiteral("failed: Automatic analysis is not available on this server."));

    // Finished jobs stay as they are.
    r.clock.advance(kStep * 3);
    EXPECT_EQ(analysis(ready, QStringLiteral("processing_status")), "completed");
    EXPECT_EQ(analysis(unprepared, QStringLiteral("processing_status")), "failed");
}

TEST_F(RecordsWorkerTest, JobsInterruptedByARestartResumeWhereTheyStood) {
    const QString job = queuedAnalysis(Json{{"summary", "Resumed"}});
    // A voicemail is queued by its own status column, whereas a call's analysis has a row in a
    // separate table.
    const QString message = r.voicemail(QStringLiteral("agent"), QStringLiteral("processing_status = 'queued'"));
    // Keyed by voicemail_id here, while queuedAnalysis uses recording_id. The action items mix an
    // object with a plain string to see that both forms are accepted.
    r.owner.sql(QStringLiteral("insert into internal.prepared_analyses (voicemail_id, result) values ('%1', '%2')")
                    .arg(message, QString::fromStdString(Json{{"transcription_text", "Please call me"},
                                                              {"transcription_confidence", 0.42},
                                                              {"ai_priority", "high"},
                                                              {"ai_action_items", {{{"description", "Call back"}}, "plain"}}}
                                                             .dump())));
    const QString untouched = r.voicemail(QStringLiteral("agent"));  // never asked for: "pending"

    // Two steps in one advance: after 100 ms the job is transcribing, after 200 ms analyzing.
    r.clock.advance(kStep * 2);
    EXPECT_EQ(analysis(job, QStringLiteral("processing_status")), "analyzing");
    startWorker();  // the gateway restarts mid-analysis
    // One step is enough only if the new worker goes on from "analyzing"; starting over would
    // leave the job at "transcribing".
    r.clock.advance(kStep);
    EXPECT_EQ(analysis(job, QStringLiteral("processing_status || ' ' || summary")), "completed Resumed");
    // The final 2 is the number of action items, so neither the object nor the plain string was
    // dropped.
    EXPECT_EQ(r.value(QStringLiteral("select concat_ws('|', processing_status, transcription_text, transcription_confidence, ai_priority, "
                                     "jsonb_array_length(ai_action_items)) from voicemails where id = '%1'")
                          .arg(message)),
              QStringLiteral("completed|Please call me|0.42|high|2"));
    EXPECT_EQ(r.value(QStringLiteral("select processing_status from voicemails where id = '%1'").arg(untouched)), "pending");
}

TEST_F(RecordsWorkerTest, TheRetentionSweepDeletesExpiredFilesAndClearsTheirPath) {
    const QString call = r.callLog(QStringLiteral("agent"));
    const QString keptName = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".wav");
    r.storeObject(QStringLiteral("call-recordings"), keptName, "RIFF-new", "audio/wav");
    // Shares the call with the expired recording and differs in its expiry, so a sweep that went
    // by call would be caught.
    const QString kept = r.recording(call, QStringLiteral("storage_path = '%1', expires_at = now() + interval '1 day'").arg(keptName));
    // Keeps its trailing slash because file names are appended to it directly.
    const QString storage = QDir(r.gateway.stateDir()).filePath(QStringLiteral("storage/"));
    zelmo::gateway::RetentionSweep sweep(r.recordings);
    sweep.schedule(*scheduler);

    // The running test backend sweeps the same table once a minute with files of its own: a recording it
    // happens to take first is tried again with a new one.
    QString expiredName, expiredFile, expired;
    for (int attempt = 0; attempt < 3; ++attempt) {
        expiredName = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".wav");
        r.storeObject(QStringLiteral("call-recordings"), expiredName, "RIFF-old", "audio/wav");
        // The file on disk is named by the object's id, not by its name. The id has to be read
        // now, since the sweep removes the row that holds it.
        expiredFile = r.value(
            QStringLiteral("select id from storage.objects where bucket_id = 'call-recordings' and name = '%1'").arg(expiredName));
        // Created without an expiry, so it is not due while the file check below runs.
        expired = r.recording(call, QStringLiteral("storage_path = '%1'").arg(expiredName));
        ASSERT_TRUE(QFile::exists(storage + expiredFile));
        // Expired only now, so the other sweep is unlikely to come first.
        r.owner.sql(QStringLiteral("update recordings set expires_at = now() - interval '1 second' where id = '%1'").arg(expired));
        // One minute on the manual clock brings the sweep scheduled above round once.
        r.clock.advance(1min);
        // The file lies in this gateway's own directory, so its absence shows that this sweep did
        // the work. If it is still there, the other backend probably cleared the row first, and
        // the loop tries again with new names.
        if (!QFile::exists(storage + expiredFile)) {
            break;
        }
    }
    // These checks look at the last attempt, whose names the variables still hold. Path, object
    // row and file must all be gone, while the recording's own row stays.
    EXPECT_EQ(r.value(QStringLiteral("select storage_path is null from recordings where id = '%1'").arg(expired)), "t");
    EXPECT_EQ(r.count(QStringLiteral("select 1 from storage.objects where bucket_id = 'call-recordings' and name = '%1'").arg(expiredName)), 0);
    EXPECT_FALSE(QFile::exists(storage + expiredFile));
    // The unexpired recording keeps its path and its object after the same sweeps.
    EXPECT_EQ(r.value(QStringLiteral("select storage_path from recordings where id = '%1'").arg(kept)), keptName);
    EXPECT_EQ(r.count(QStringLiteral("select 1 from storage.objects where bucket_id = 'call-recordings' and name = '%1'").arg(keptName)), 1);
}

}  // namespace
