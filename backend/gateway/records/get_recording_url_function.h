#pragma once

#include "calls/telephony_provider.h"
#include "functions/edge_function.h"
#include "records/audio_link.h"
#include "records/recording_store.h"

namespace zelmo::gateway {

// "get-recording-url" {"recording_id"}: a 300 s playback link to a recording the caller may read,
// audited as "play_recording". A recording not stored yet is first fetched from the provider and kept;
// one past its retention period is gone (410). Unknown, unreadable and malformed ids are one 404.
class GetRecordingUrlFunction final : public EdgeFunction {
public:
    GetRecordingUrlFunction(RecordingStore& store, TelephonyProvider& provider, const AudioLink& links)
        : m_store(store), m_provider(provider), m_links(links) {}

    QString name() const override { return QStringLiteral("get-recording-url"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    RecordingStore& m_store;
    TelephonyProvider& m_provider;
    const AudioLink& m_links;
};

}  // namespace zelmo::gateway
