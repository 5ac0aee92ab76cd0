/*
 * Turns a recording id into a playback link. The lookup runs as the caller, then the stored object
 * is used or, if there is none, the audio is fetched from the provider and stored, so a later
 * request finds it in place. Link and audit entry come last, once an object name is known.
 */
#include "records/get_recording_url_function.h"

#include "functions/function_failure.h"
#include "records/record_id.h"

namespace zelmo::gateway {

QCoro::Task<HttpReply> GetRecordingUrlFunction::invoke(FunctionCall call) {
    const QString kind = QStringLiteral("Recording");
    const QString id = RecordId::from(call.body, "recording_id", kind);
    const auto recording = m_store.find(call.identity, id);
    if (!recording) {
        throw RecordId::notFound(kind);
    }
    // Must come before the storage check: the retention sweep clears storage_path, and a swept
    // recording with a provider id would otherwise be fetched and stored again.
    if (recording->expired) {
        throw FunctionFailure(410, "expired", QStringLiteral("This recording was deleted after its retention period."));
    }
    QString objectName;
    if (recording->storagePath && ObjectPath::validName(*recording->storagePath)) {
        objectName = *recording->storagePath;
    } else if (recording->providerRecordingId) {
        QCoro::Task<TelephonyProvider::RecordingAudio> fetching = m_provider.recordingAudio(*recording->providerRecordingId);
        const TelephonyProvider::RecordingAudio audio = co_await std::move(fetching);
        objectName = m_store.storeFetched(id, audio.bytes, audio.contentType, audio.format);
    } else {
        throw FunctionFailure(404, "no_audio", QStringLiteral("This recording has no audio."));
    }
    const QString url = m_links.url(call.request, ObjectPath{QString::fromLatin1(RecordingStore::kBucket), objectName});
    // Written before the reply, so if the audit entry fails the caller gets no link.
    m_store.auditPlay(call.identity, call.request, id);
    co_return HttpReply::json(200, Json{{"url", url.toStdString()}, {"expires_in", AudioLink::kLifetimeSeconds}});
}

}  // namespace zelmo::gateway
