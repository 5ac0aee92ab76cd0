/*
 * Keeps one push answer and its timer: expect() stores both, take() ends the wait and hands the
 * answer out once, and cancelledCallBye() builds a bye locally in the shape of a server message.
 */
#include "ringlane/push_answer_wait.h"

#include <QUuid>

namespace zelmo::ringlane {

void PushAnswerWait::expect(std::optional<QString> deviceToken, std::chrono::milliseconds wait,
                            std::function<void()> onTimeout) {
    cancel();
    m_pending = true;
    m_deviceToken = std::move(deviceToken);
    m_timer = m_clock.singleShot(wait, std::move(onTimeout));
}

std::optional<CallRequestHandler::PushAnswer> PushAnswerWait::take() {
    cancel();
    // The separate flag tells an answer without a device token from no answer at all; clearing it
    // here makes a second take() return none.
    if (!std::exchange(m_pending, false)) {
        return std::nullopt;
    }
    return CallRequestHandler::PushAnswer{std::exchange(m_deviceToken, std::nullopt)};
}

ReceivedMessage PushAnswerWait::cancelledCallBye(const std::optional<QString>& callId) {
    const QString id = callId ? *callId : QStringLiteral("timeout-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ReceiveByeParams params;
    params.callID = id;
    params.sipCallId = id;
    // 487 is SIP's status for a request ended before it was answered.
    params.sipCode = 487;
    params.causeCode = 487;
    params.cause = QStringLiteral("ORIGINATOR_CANCEL");
    params.sipReason = QStringLiteral("Request Terminated");
    ReceivedMessage bye;
    bye.jsonrpc = QStringLiteral("2.0");
    bye.id = 0;
    bye.method = QStringLiteral("telnyx_rtc.bye");
    bye.byeParams = std::move(params);
    return bye;
}

}  // namespace zelmo::ringlane
