/*
 * Looks up a voicemail's stored object under the caller's identity and answers with a link to it.
 * Unlike call recordings, a message without a usable object is not fetched from the provider.
 */
#include "records/get_voicemail_audio_function.h"

#include "db/transaction.h"
#include "functions/function_failure.h"
#include "records/record_id.h"

namespace zelmo::gateway {

QCoro::Task<HttpReply> GetVoicemailAudioFunction::invoke(FunctionCall call) {
    const QString kind = QStringLiteral("Voicemail");
    const QString id = RecordId::from(call.body, "voicemail_id", kind);
    Transaction tx(m_connection, call.identity, true);
    SqlParams params;
    // The coalesce keeps a readable message without a path apart from a missing or hidden one,
    // which returns no row.
    const PgResult row = tx.exec(
        QStringLiteral("select coalesce(storage_path, '') from public.voicemails where id = %1::uuid").arg(params.add(id)), params);
    tx.commit();
    if (row.rows() == 0) {
        throw RecordId::notFound(kind);
    }
    const QString path = row.text(0, 0);
    // Checked before the link is built, so a name that validName refuses is answered as missing
    // audio.
    if (!ObjectPath::validName(path)) {
        throw FunctionFailure(404, "no_audio", QStringLiteral("This message has no audio."));
    }
    co_return HttpReply::json(200, Json{{"url", m_links.url(call.request, ObjectPath{QString::fromLatin1(kBucket), path}).toStdString()},
                                        {"expires_in", AudioLink::kLifetimeSeconds}});
}

}  // namespace zelmo::gateway
