#pragma once

#include "platform/rtc_media_stream.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace zelmo {

class WebRtcClient;

// Where the far end of a call is heard. On the desktop the WebRTC plug-in plays every remote stream
// on its selected output itself, so the sink only makes sure the stream's tracks are enabled at full
// volume and routes the playout to the chosen device.
class RemoteAudioSink {
public:
    explicit RemoteAudioSink(WebRtcClient& webRtc) : m_webRtc(webRtc) {}

    QCoro::Task<> setSource(std::shared_ptr<RtcMediaStream> stream);
    void clearSource() { m_source.reset(); }
    QCoro::Task<> routeTo(QString deviceId);

private:
    WebRtcClient& m_webRtc;
    std::shared_ptr<RtcMediaStream> m_source;
};

}  // namespace zelmo
