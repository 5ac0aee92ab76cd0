#pragma once

#include "platform/rtc_media_stream.h"
#include "platform/rtc_peer_connection.h"

#include <QCoroTask>

#include <memory>

namespace zelmo::ringlane {

// Gives a call's media back. Each step stands on its own and a failing one is only logged: a track
// that will not stop must not keep the microphone or the connection open. Both accept null.
QCoro::Task<> releaseStream(std::shared_ptr<RtcMediaStream> stream);
QCoro::Task<> releaseConnection(std::shared_ptr<RtcPeerConnection> connection);

}  // namespace zelmo::ringlane
