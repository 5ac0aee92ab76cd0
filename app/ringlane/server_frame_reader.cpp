/*
 * Turns the text of a socket frame into calls on the client, the gateway registration or a call's
 * peer. read() filters and parses, dispatch() picks one branch by the keys present, and
 * handleResult() looks in a result for a gateway state and for a media update, which may both be
 * there. Standard exceptions thrown on the way end in the log, so a malformed frame does not stop
 * later ones.
 */
#include "ringlane/server_frame_reader.h"

#include "ringlane/call.h"
#include "ringlane/client_calls.h"
#include "ringlane/gateway_registration.h"
#include "ringlane/model/verto/receive/received_result.h"
#include "ringlane/model/verto/receive/update_media_response.h"
#include "ringlane/utils/detached_task.h"

#include <exception>

namespace zelmo::ringlane {
namespace {

// Far above any signalling frame (an SDP is a few kilobytes).
constexpr qsizetype kMaxFrameLength = 1024 * 1024;

}  // namespace

void ServerFrameReader::read(const QString& data) {
    const QString text = data.trimmed();
    if (text.isEmpty()) {
        return;
    }
    // Checked before the text is converted and parsed, so an oversized frame costs neither; a
    // frame of exactly 1,048,576 characters still passes.
    if (text.size() > kMaxFrameLength) {
        m_client.log(LogLevel::warning, QStringLiteral("Dropped a frame of %1 characters").arg(text.size()));
        return;
    }
    // With exceptions off, bad JSON comes back as a discarded value, which the next check catches
    // together with arrays and plain values.
    const Json frame = Json::parse(text.toStdString(), nullptr, false);
    if (frame.is_discarded() || !frame.is_object()) {
        m_client.log(LogLevel::warning, QStringLiteral("Dropped a frame that is not a JSON object"));
        return;
    }
    try {
        dispatch(frame);
    } catch (const std::exception& error) {
        m_client.log(LogLevel::warning, QStringLiteral("Dropped a frame: ") + QString::fromUtf8(error.what()));
    }
}

// The error key is tested before result and result before method, so a frame with several of them
// takes only the first branch; one with none is ignored.
void ServerFrameReader::dispatch(const Json& frame) {
    if (frame.contains("error")) {
        const ReceivedResult result = ReceivedResult::fromJson(frame);
        if (result.error) {
            m_client.reportError(result.error->code, result.error->message);
        } else {
            m_client.reportError(0, QStringLiteral("Unknown error"));
        }
    } else if (frame.contains("result")) {
        handleResult(frame);
    } else if (frame.contains("method")) {
        m_client.onRequest(frame);
    }
}

void ServerFrameReader::handleResult(const Json& frame) {
    const ReceivedResult result = ReceivedResult::fromJson(frame);
    if (result.resultParams && result.resultParams->params && result.resultParams->params->state) {
        m_gateway.onGatewayState(*result.resultParams->params, result.jsonrpc);
    }
    const Json& body = frame["result"];
    // value() throws on anything but an object, so the type is checked first; a missing action
    // compares as null and does not match.
    if (body.is_object() && body.value("action", Json()) == "updateMedia") {
        applyMediaUpdate(body);
    }
}

void ServerFrameReader::applyMediaUpdate(const Json& body) {
    try {
        UpdateMediaResponse response = UpdateMediaResponse::fromJson(body);
        const std::shared_ptr<Call> call = m_calls.find(response.callID);
        if (call && call->peer) {
            QCoro::Task<> handled = call->peer->handleUpdateMediaResponse(std::move(response));
            runDetached(std::move(handled), QStringLiteral("Failed to apply the media update"));
        } else {
            m_client.log(LogLevel::warning, QStringLiteral("No call holds a media peer for ") + response.toString());
        }
    } catch (const std::exception& error) {
        m_client.log(LogLevel::error, QStringLiteral("Error parsing updateMedia response: ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace zelmo::ringlane
