/*
 * Keeps recording rows and their stored files in step. Lookups and audit entries run under the
 * caller's identity, while storing and sweeping run as the service. Where a file is involved, its
 * object entry and the recording row change in one transaction, and the sweep deletes files from
 * storage only after that transaction has committed.
 */
#include "records/recording_store.h"

#include "db/transaction.h"
#include "functions/function_failure.h"

namespace zelmo::gateway {
namespace {

// Files past their retention are removed in batches, so one sweep never holds a long transaction.
constexpr int kSweepBatch = 500;

std::optional<QString> optionalText(const PgResult& result, int row, int column) {
    return result.isNull(row, column) ? std::nullopt : std::optional(result.text(row, column));
}

}  // namespace

std::optional<RecordingStore::Recording> RecordingStore::find(const Identity& caller, const QString& id) {
    Transaction tx(m_connection, caller, true);
    SqlParams params;
    // Empty strings are turned into null, so callers have one form of "absent" to test for. A
    // recording without expires_at counts as not expired.
    const PgResult row = tx.exec(QStringLiteral("select id, nullif(storage_path, ''), nullif(provider_recording_id, ''), "
                                                "coalesce(expires_at < now(), false) from public.recordings where id = %1::uuid")
                                     .arg(params.add(id)),
                                 params);
    tx.commit();
    if (row.rows() == 0) {
        return std::nullopt;
    }
    return Recording{row.text(0, 0), optionalText(row, 0, 1), optionalText(row, 0, 2), row.boolean(0, 3)};
}

QString RecordingStore::storeFetched(const QString& id, const QByteArray& bytes, const QByteArray& contentType,
                                     const QString& format) {
    // The name is derived from the recording's id, so fetching the same recording again in the
    // same format leads to the same object name rather than to a second one.
    const ObjectPath object{QString::fromLatin1(kBucket), id + QLatin1Char('.') + format};
    Transaction tx(m_connection, Identity::service(), false);
    // Comes before the row update so that storage_path is not set to an object that could not be
    // stored; the throw leaves the transaction uncommitted.
    if (!m_files.put(tx, object, bytes, contentType)) {
        throw FunctionFailure(500, "internal", QStringLiteral("The server could not complete that action."));
    }
    SqlParams params;
    tx.exec(QStringLiteral("update public.recordings set storage_path = %1, file_size = %2::bigint, format = %3 where id = %4::uuid")
                .arg(params.add(object.name), params.add(QString::number(bytes.size())), params.add(format), params.add(id)),
            params);
    tx.commit();
    return object.name;
}

void RecordingStore::auditPlay(const Identity& caller, const HttpRequest& request, const QString& id) {
    Transaction tx(m_connection, caller, false);
    // Has to precede write_audit in the same transaction, so that the client's address and user
    // agent are set when the entry is written.
    tx.describeClient(request.remoteAddress, request.header("user-agent"));
    SqlParams params;
    tx.exec(QStringLiteral("select internal.write_audit('play_recording', 'recording', %1)").arg(params.add(id)), params);
    tx.commit();
}

// Handles one batch, longest expired first, and returns its size; RetentionSweep::run repeats it
// until it returns 0.
int RecordingStore::sweepExpired() {
    Transaction tx(m_connection, Identity::service(), false);
    // Rows locked by another transaction are skipped rather than waited for and stay due for a
    // later batch. The old path is returned from the expired set, because the updated row's own
    // storage_path is already null.
    const PgResult cleared = tx.exec(QStringLiteral("with expired as (select id, storage_path from public.recordings "
                                                    "where expires_at < now() and storage_path is not null "
                                                    "order by expires_at limit %1 for update skip locked) "
                                                    "update public.recordings r set storage_path = null from expired e "
                                                    "where r.id = e.id returning e.storage_path")
                                         .arg(kSweepBatch));
    QStringList names;
    for (int i = 0; i < cleared.rows(); ++i) {
        names << cleared.text(i, 0);
    }
    const QStringList files = names.isEmpty() ? QStringList() : m_files.removeRows(tx, QString::fromLatin1(kBucket), names);
    tx.commit();
    // Runs after the commit because deleting a file cannot be rolled back: done earlier, a failed
    // commit would leave rows that still name deleted files.
    m_files.removeFiles(files);
    return cleared.rows();
}

}  // namespace zelmo::gateway
