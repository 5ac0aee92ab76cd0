#pragma once

#include "calls/telephony_provider.h"
#include "db/pg_connection.h"
#include "db/transaction.h"
#include "storage/object_files.h"

#include <base/json.h>

namespace zelmo::gateway {

// The audio the provider reports on calls: a call's recording (bucket "call-recordings", a
// "recordings" row marked on its call log) and a caller's voicemail message (bucket
// "voicemail-audio", a "voicemails" row for the call's agent). Each is stored once, under a new id,
// with the event's call found as call events find it.
class CallAudioStore {
public:
    enum class Kind { recording, voicemail };

    CallAudioStore(PgConnection& connection, ObjectFiles& files) : m_connection(connection), m_files(files) {}

    // Whether the telephony settings ask for calls to be recorded.
    bool recordingEnabled();
    // Stores `audio` for the normalized event (see VoiceWebhookFunction::normalized) in `tx`; false
    // when its call is unknown or the provider's recording is stored already.
    bool save(Transaction& tx, Kind kind, const Json& event, const TelephonyProvider::RecordingAudio& audio);

private:
    PgConnection& m_connection;
    ObjectFiles& m_files;
};

}  // namespace zelmo::gateway
