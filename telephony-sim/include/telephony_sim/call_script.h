#pragma once

#include <QString>

namespace zelmo::telsim {

// What the stand-in does, in order, when the client places a call.
struct CallScript {
    bool ringing = true;
    bool earlyMedia = false;
    bool answer = true;
    bool answerWithSdp = true;
    QString sdp = QStringLiteral("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\n");
    QString callControlId = QStringLiteral("call-control-1");
};

}  // namespace zelmo::telsim
