/*
 * Stores the provider's audio as a database row plus an object file under one fresh id. The row is
 * written first, because the SQL function decides whether the event is to be stored at all; only
 * then is the file put, in the same transaction.
 */
#include "records/call_audio_store.h"

#include "functions/function_failure.h"
#include "records/get_voicemail_audio_function.h"
#include "records/recording_store.h"

#include <QUuid>

namespace zelmo::gateway {

bool CallAudioStore::recordingEnabled() {
    Transaction tx(m_connection, Identity::service(), true);
    // The outer coalesce yields false both when there is no settings row and when the setting is
    // null, so there is one row to read.
    const PgResult row = tx.exec(QStringLiteral("select coalesce((select recording_enabled from public.telnyx_settings limit 1), false)"));
    tx.commit();
    return row.boolean(0, 0);
}

// Leaves the commit to the owner of tx. A caller that catches the failure thrown below must not
// commit, or the row would remain without its file.
bool CallAudioStore::save(Transaction& tx, Kind kind, const Json& event, const TelephonyProvider::RecordingAudio& audio) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The row's id is also the file's base name: the format "mp3" gives "<id>.mp3".
    const QString name = id + QLatin1Char('.') + audio.format;
    SqlParams params;
    const QString common = QStringLiteral("%1::uuid, %2::jsonb, %3")
                               .arg(params.add(id), params.add(QString::fromStdString(event.dump())), params.add(name));
    const QString sql = kind == Kind::recording
                            ? QStringLiteral("select internal.save_call_recording(%1, %2::bigint, %3)")
                                  .arg(common, params.add(QString::number(audio.bytes.size())), params.add(audio.format))
                            : QStringLiteral("select internal.save_voicemail(%1, %2)").arg(common, params.add(QString::fromLatin1(audio.contentType)));
    if (!tx.exec(sql, params).boolean(0, 0)) {
        return false;
    }
    const char* bucket = kind == Kind::recording ? RecordingStore::kBucket : GetVoicemailAudioFunction::kBucket;
    if (!m_files.put(tx, ObjectPath{QString::fromLatin1(bucket), name}, audio.bytes, audio.contentType)) {
        throw FunctionFailure(500, "internal", QStringLiteral("The server could not complete that action."));
    }
    return true;
}

}  // namespace zelmo::gateway
