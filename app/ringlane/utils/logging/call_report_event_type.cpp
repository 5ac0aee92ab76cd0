/*
 * Maps each event type to the text stored under "eventType" in the call report log.
 */
#include "ringlane/utils/logging/call_report_event_type.h"

namespace zelmo::ringlane {

QString toString(CallReportEventType type) {
    switch (type) {
    case CallReportEventType::callStarted: return QStringLiteral("callStarted");
    case CallReportEventType::iceGatheringStateChanged: return QStringLiteral("iceGatheringStateChanged");
    case CallReportEventType::signalingStateChanged: return QStringLiteral("signalingStateChanged");
    case CallReportEventType::iceConnectionStateChanged: return QStringLiteral("iceConnectionStateChanged");
    // Leaves the switch for the shared return, so a value outside the enumerators also yields a
    // text instead of running off the end.
    case CallReportEventType::callEnded: break;
    }
    return QStringLiteral("callEnded");
}

}  // namespace zelmo::ringlane
