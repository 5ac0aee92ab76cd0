#pragma once

#include "audio_store.h"
#include "call_plan.h"

#include "base/json.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace zelmo::telsim {
class SeededRandom;
}

namespace zelmo::seed {

// The voicemail mailbox of the demo: up to 120 messages, one per inbound call that went to voicemail
// (the latest first), in every state the mailbox filters tell apart (new, read, callback required,
// completed, archived, completed and archived), with low transcription confidences here and there,
// mixed action items, some not processed yet (their prepared results wait for "Retry AI"), one failed,
// and a couple without audio.
class VoicemailPlan {
public:
    static constexpr int kMessages = 120;

    struct Message {
        Json row;
        std::optional<std::size_t> clip;  // the audio clip, none for a message without audio
        std::optional<StoredAudio> stored;
        std::optional<Json> prepared;
    };

    static VoicemailPlan make(telsim::SeededRandom& random, const CallPlan& calls, std::size_t clipCount);

    std::vector<Message> messages;

    Json rows() const;
    Json preparedRows(telsim::SeededRandom& random) const;
    static const QStringList& columns();
};

}  // namespace zelmo::seed
