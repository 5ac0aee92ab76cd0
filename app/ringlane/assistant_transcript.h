#pragma once

#include "base/clock.h"
#include "ringlane/model/verto/receive/ai_conversation_params.h"
#include "ringlane/model/verto/receive/transcript_item.h"

#include <QString>

#include <map>
#include <vector>

namespace zelmo::ringlane {

// The transcript of a conversation with the voice assistant: what the user said, once complete, and
// the assistant's replies as their text streams in.
class AssistantTranscript {
public:
    explicit AssistantTranscript(Clock& clock);

    // One event of the conversation; events of other kinds leave the transcript as it is.
    void apply(const AiConversationParams& params);
    const std::vector<TranscriptItem>& items() const { return m_items; }

private:
    Clock& m_clock;
    std::vector<TranscriptItem> m_items;
    // The assistant's replies so far, by item id.
    std::map<QString, QString> m_responseBuffers;
};

}  // namespace zelmo::ringlane
