/*
 * Polls the job tables and lets a database function move each waiting row on. A step goes through
 * the kinds in turn: it reads the ids of the settled rows in one transaction, closes it, then
 * calls the kind's function for each id in a transaction of its own. A database error on one id is
 * kept until both kinds are done and thrown at the end.
 */
#include "records/analysis_worker.h"

#include "db/db_error.h"
#include "db/transaction.h"
#include "scheduler/job_scheduler.h"

#include <QStringList>

#include <optional>

namespace zelmo::gateway {
namespace {

// Jobs advanced per step, oldest first; more wait for the next step.
constexpr int kJobsPerStep = 200;

// A table needs id, processing_status and updated_at columns, and its function takes the row's id.
// Both names go into the SQL as text because identifiers cannot be bound as parameters.
struct Kind {
    const char* table;
    const char* advance;
};

constexpr Kind kKinds[] = {{"public.conversation_ai_analysis", "internal.advance_call_analysis"},
                           {"public.voicemails", "internal.advance_voicemail_processing"}};

}  // namespace

// The job captures this, so the worker must outlive its entry in the scheduler. The parameter
// hides the method of the same name, hence this->step().
void AnalysisWorker::schedule(JobScheduler& scheduler, std::chrono::milliseconds step) {
    scheduler.add(QStringLiteral("analysis-worker"), step, [this](std::stop_token) -> QCoro::Task<> {
        this->step();
        co_return;
    });
}

int AnalysisWorker::step() {
    int advanced = 0;
    std::optional<DbError> lastFailure;
    for (const Kind& kind : kKinds) {
        QStringList ids;
        {
            Transaction tx(m_connection, Identity::service(), true);
            SqlParams params;
            const QString settle = params.add(QString::number(m_settle.count()));
            // The limit counts per table, so a step handles up to 200 calls and 200 voicemails.
            // With a settle time of 750, rows updated within the last 750 ms are passed over.
            const PgResult rows = tx.exec(QStringLiteral("select id from %1 where processing_status in ('queued', 'transcribing', "
                                                         "'analyzing') and updated_at <= now() - %2::bigint * interval '1 millisecond' "
                                                         "order by updated_at limit %3")
                                              .arg(QLatin1String(kind.table), settle)
                                              .arg(kJobsPerStep),
                                          params);
            tx.commit();
            for (int i = 0; i < rows.rows(); ++i) {
                ids << rows.text(i, 0);
            }
        }
        for (const QString& id : ids) {
            try {
                Transaction tx(m_connection, Identity::service(), false);
                SqlParams params;
                tx.exec(QStringLiteral("select %1(%2::uuid)").arg(QLatin1String(kind.advance), params.add(id)), params);
                tx.commit();
                ++advanced;
            } catch (const DbError& failure) {
                // Only the latest failure is kept; an earlier one is overwritten.
                lastFailure = failure;
            }
        }
    }
    if (lastFailure) {
        throw *lastFailure;  // reported by the scheduler; the other jobs have moved on
    }
    return advanced;
}

}  // namespace zelmo::gateway
