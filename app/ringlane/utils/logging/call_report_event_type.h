#pragma once

#include <QString>

namespace zelmo::ringlane {

// The events the call report's log records; the wire text is the value's name.
enum class CallReportEventType {
    callStarted,
    iceGatheringStateChanged,
    signalingStateChanged,
    iceConnectionStateChanged,
    callEnded,
};

QString toString(CallReportEventType type);

}  // namespace zelmo::ringlane
