/*
 * Starts or restarts analysis jobs by writing their state into database rows that a worker later
 * picks up. Each method runs two transactions in turn: one that only reads under the caller's
 * identity and decides whether the call goes on, then one under the service identity that writes
 * the job and reads back its state. The first has to end before the second begins, as both use the
 * same connection.
 */
#include "records/analysis_queue.h"

#include "db/transaction.h"
#include "functions/function_failure.h"
#include "records/record_id.h"

namespace zelmo::gateway {

Json AnalysisQueue::queueCall(const Identity& caller, const QString& callId) {
    bool recorded = false;
    {
        Transaction tx(m_connection, caller, true);
        SqlParams params;
        const QString id = params.add(callId);
        // The one bound id serves all three places, since arg() replaces every %1. Column 0 is
        // false for a missing call as well as for an unreadable one, so both end in the same 404.
        const PgResult seen = tx.exec(
            QStringLiteral("select exists (select 1 from public.call_logs where id = %1::uuid) and internal.can_read_call_media(%1::uuid), "
                           "exists (select 1 from public.recordings where call_log_id = %1::uuid "
                           "and (expires_at is null or expires_at > now()))")
                .arg(id),
            params);
        tx.commit();
        if (!seen.boolean(0, 0)) {
            throw RecordId::notFound(QStringLiteral("Call"));
        }
        recorded = seen.boolean(0, 1);
    }
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString id = params.add(callId);
    const QString current = QStringLiteral("select id, processing_status from public.conversation_ai_analysis where call_id = %1::uuid").arg(id);
    // The row lock makes a concurrent change to an existing job wait for this commit, so the state
    // tested next cannot shift before it is answered or reset.
    PgResult job = tx.exec(current + QStringLiteral(" for update"), params);
    if (job.rows() == 0 || job.text(0, 1) == QLatin1String("failed")) {
        // Only a start needs the audio; a job under way or done is answered as it stands.
        if (!recorded) {
            throw FunctionFailure(409, "no_recording", QStringLiteral("This call has no recording to analyze."));
        }
        tx.exec(QStringLiteral("insert into public.conversation_ai_analysis (call_id) values (%1::uuid) on conflict (call_id) do update "
                               "set processing_status = 'queued', last_error = null")
                    .arg(id),
                params);
        // Read again because the earlier result still holds no row or the old "failed" state; a
        // new row's id and state are known only after the insert.
        job = tx.exec(current, params);
    }
    tx.commit();
    return Json{{"analysis_id", job.text(0, 0).toStdString()}, {"processing_status", job.text(0, 1).toStdString()}};
}

Json AnalysisQueue::queueVoicemail(const Identity& caller, const QString& voicemailId) {
    {
        Transaction tx(m_connection, caller, true);
        SqlParams params;
        const PgResult seen =
            tx.exec(QStringLiteral("select 1 from public.voicemails where id = %1::uuid").arg(params.add(voicemailId)), params);
        tx.commit();
        if (seen.rows() == 0) {
            throw RecordId::notFound(QStringLiteral("Voicemail"));
        }
    }
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    // One statement both starts the job and reports it. A "failed" message is updated and answered
    // as "queued" by the first branch. A "transcribing" one matches no update, so the second
    // branch returns "transcribing". Without the "not exists" test a restarted message would give
    // two rows, the second with its old state, because both selects see the table as it was before
    // the update.
    const PgResult job = tx.exec(
        QStringLiteral("with queued as (update public.voicemails set processing_status = 'queued', last_error = null "
                       "where id = %1::uuid and processing_status in ('pending', 'failed') returning processing_status) "
                       "select processing_status from queued union all "
                       "select processing_status from public.voicemails where id = %1::uuid and not exists (select 1 from queued)")
            .arg(params.add(voicemailId)),
        params);
    tx.commit();
    return Json{{"processing_status", job.text(0, 0).toStdString()}};
}

}  // namespace zelmo::gateway
