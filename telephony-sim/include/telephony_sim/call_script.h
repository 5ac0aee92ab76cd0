#pragma once

#include "base/json.h"

#include <QString>

#include <chrono>
#include <optional>

namespace zelmo::telsim {

// What the far end does, in order, when the client places a call: it rings (with early media if
// asked), and `outcomeAfter` later answers, refuses or keeps ringing; an answered call may be hung
// up from the far end `hangUpAfter` later.
struct CallScript {
    enum class Refusal { none, busy, reject };

    bool ringing = true;
    bool earlyMedia = false;
    bool answer = true;  // false: rings until someone hangs up
    bool answerWithSdp = true;
    Refusal refusal = Refusal::none;  // busy or reject instead of answering
    std::chrono::milliseconds outcomeAfter{0};
    std::optional<std::chrono::milliseconds> hangUpAfter;
    QString sdp = QStringLiteral("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\n");
    // Empty: every call gets a fresh call-control id.
    QString callControlId;

    // From an account's script, e.g. {"outcome": "answer", "ring_ms": 2000, "hang_up_after_s": 20};
    // outcomes "answer", "busy", "reject", "no_answer". Nothing when the object does not fit.
    static std::optional<CallScript> fromJson(const Json& json);
};

}  // namespace zelmo::telsim
