/*
 * Drives gateway registration as a small state machine fed by two inputs, client-ready messages
 * and gateway states, with a response timer between them. Client-ready sends a state request and
 * arms the timer; each expiry repeats that until the retries run out. Gateway states then settle
 * the registration or start a reconnection. Unanswered requests and failed registrations are
 * counted apart, and reset() clears both counts.
 */
#include "ringlane/gateway_registration.h"

#include "ringlane/model/verto/send/gateway_request_message.h"

#include <chrono>

namespace zelmo::ringlane {
namespace {

constexpr std::chrono::seconds kGatewayResponseWait{3};

}  // namespace

void GatewayRegistration::onClientReady(const ReceivedMessage& message) {
    if (m_state == QLatin1String("REGED")) {
        m_client.onReadyAgain(message);
        return;
    }
    if (!m_awaitingRegistration) {
        return;
    }
    m_client.sendFrame(GatewayRequestMessage().encode());
    m_client.retireTimer(m_responseTimer);
    // The message is captured by copy, since the timer fires after the caller's reference may be
    // gone.
    m_responseTimer = m_clock.singleShot(kGatewayResponseWait, [this, message] { onResponseTimeout(message); });
}

void GatewayRegistration::onResponseTimeout(const ReceivedMessage& clientReady) {
    if (m_client.isDisconnected()) {
        return;
    }
    // Expiries with the count at 0, 1 and 2 ask again; the fourth, at 3, reports the error, about
    // 12 seconds after the first request.
    if (m_responseRetries > 2) {
        m_client.reportError(-32003, QStringLiteral("Gateway registration timeout"));
        return;
    }
    if (m_awaitingRegistration) {
        onClientReady(clientReady);
    }
    ++m_responseRetries;
}

void GatewayRegistration::reset() {
    m_responseRetries = 0;
    m_retryCount = 0;
    m_awaitingRegistration = true;
    m_state = QStringLiteral("IDLE");
}

void GatewayRegistration::onGatewayState(const StateParams& state, const std::optional<QString>& jsonrpc) {
    const QString value = *state.state;
    if (value == QLatin1String("REGED")) {
        if (m_client.isRegistered()) {
            return;
        }
        stopWaiting();
        // reset() also sets "IDLE" and awaits registration again, so the two assignments below
        // must come after it.
        reset();
        m_state = value;
        m_awaitingRegistration = false;
        m_client.onGatewayRegistered(state, jsonrpc);
    } else if (value == QLatin1String("FAILED") || value == QLatin1String("FAIL_WAIT")) {
        const bool failed = value == QLatin1String("FAILED");
        m_state = value;
        // "FAIL_WAIT" keeps the response timer running while tries remain; "FAILED" ends the wait
        // at once.
        if (failed || m_retryCount >= kMaxRetries) {
            stopWaiting();
        }
        // Without a reset() in between, failures one to three reconnect and the fourth reports
        // -32004.
        if (m_retryCount >= kMaxRetries) {
            m_client.reportError(-32004, failed ? QStringLiteral("Gateway registration failed")
                                                : QStringLiteral("Gateway registration has received fail wait response"));
            return;
        }
        ++m_retryCount;
        m_client.attemptReconnection();
    } else if (value == QLatin1String("UNREGED") || value == QLatin1String("REGISTER") ||
               value == QLatin1String("UNREGISTER")) {
        m_state = value;
    } else {
        m_client.log(LogLevel::info, QStringLiteral("Gateway state ") + value);
    }
}

// "IDLE" passes too, so requests are allowed after reset() before the gateway has answered.
bool GatewayRegistration::allowsCallRequests() const {
    return m_state == QLatin1String("REGED") || m_state == QLatin1String("IDLE") || m_state == QLatin1String("ATTACHED");
}

}  // namespace zelmo::ringlane
