/*
 * Wraps the softphone's backend functions and its phone number query. The call methods build a
 * JSON body with the helpers below, send it through invoke(), and turn the reply into a domain
 * type where one is wanted. Sending and parsing are wrapped in asAppFailure separately, so callers
 * see one kind of failure for both. Status watching takes another path: it hands a CallStatusWatch
 * to the returned subscription, which ends it.
 */
#include "features/softphone/data/softphone_repository.h"

#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "features/softphone/data/call_status_watch.h"

#include "supabase/order_direction.h"

#include <exception>

namespace zelmo {
namespace {

// JSON bodies are built outside the coroutines: GCC 12 rejects initializer lists inside them.
Json withText(Json object, const char* key, const std::optional<QString>& value) {
    // An absent value leaves the key out altogether instead of sending null. An empty string is
    // still a value and is sent.
    if (value) {
        object[key] = value->toStdString();
    }
    return object;
}

// The plain QString arguments convert to filled optionals, so their keys go out every time; only
// "from_number" can be missing.
Json outboundBody(const QString& clientCallId, const std::optional<QString>& fromNumber, const QString& toNumber) {
    return withText(withText(withText(Json::object(), "client_call_id", clientCallId), "to_number", toNumber),
                    "from_number", fromNumber);
}

Json inboundBody(const std::optional<QString>& callControlId, const QString& callId, const QString& fromNumber,
                 const std::optional<QString>& legId, const QString& sessionId, const QString& toNumber) {
    Json body = withText(withText(Json::object(), "call_id", callId), "session_id", sessionId);
    body = withText(withText(std::move(body), "call_control_id", callControlId), "leg_id", legId);
    return withText(withText(std::move(body), "from_number", fromNumber), "to_number", toNumber);
}

Json hangupBody(const QString& callLogId, const std::optional<QDateTime>& answeredAt) {
    // Converted to UTC so the text does not depend on the machine's zone: an answer at 14:00 in
    // UTC+2 goes out as 12:00:00.000Z.
    const std::optional<QString> answered =
        answeredAt ? std::optional(answeredAt->toUTC().toString(Qt::ISODateWithMs)) : std::nullopt;
    return withText(withText(Json::object(), "call_log_id", callLogId), "answered_at", answered);
}

}  // namespace

// This is not a coroutine itself, so its parameters are gone once it returns the task. Moving both
// into the lambda keeps them with the work; capturing them by reference would leave them dangling.
QCoro::Task<Json> SoftphoneRepository::invoke(QString functionName, Json body) {
    return asAppFailure([this, functionName = std::move(functionName),
                         body = std::move(body)]() mutable -> QCoro::Task<Json> {
        co_return co_await m_client->functions().invoke(functionName, std::move(body));
    });
}

QCoro::Task<WebrtcCredentials> SoftphoneRepository::mintToken() {
    const Json reply = co_await invoke(QStringLiteral("get-webrtc-token"), Json::object());
    // invoke() covers only the request, so parsing needs its own wrapper for a malformed reply to
    // leave as an AppFailure as well. The reference capture holds because this frame waits for the
    // inner task.
    co_return co_await asAppFailure([&]() -> QCoro::Task<WebrtcCredentials> {
        co_return WebrtcCredentials::fromReply(reply);
    });
}

QCoro::Task<OutboundIntent> SoftphoneRepository::registerOutboundIntent(QString clientCallId,
                                                                        std::optional<QString> fromNumber,
                                                                        QString toNumber) {
    const Json reply =
        co_await invoke(QStringLiteral("register-outbound-intent"), outboundBody(clientCallId, fromNumber, toNumber));
    co_return co_await asAppFailure([&]() -> QCoro::Task<OutboundIntent> {
        co_return OutboundIntent::fromReply(reply);
    });
}

QCoro::Task<InboundInvitation> SoftphoneRepository::registerInboundInvitation(std::optional<QString> callControlId,
                                                                              QString callId, QString fromNumber,
                                                                              std::optional<QString> legId,
                                                                              QString sessionId, QString toNumber) {
    const Json reply = co_await invoke(QStringLiteral("register-inbound-invite"),
                                       inboundBody(callControlId, callId, fromNumber, legId, sessionId, toNumber));
    co_return co_await asAppFailure([&]() -> QCoro::Task<InboundInvitation> {
        // The number sent with the request goes along as the fallback for a reply that names none.
        co_return InboundInvitation::fromReply(reply, fromNumber);
    });
}

QCoro::Task<> SoftphoneRepository::sendToVoicemail(QString callLogId) {
    // The reply's content is ignored; finishing without an exception is the only sign of success.
    co_await invoke(QStringLiteral("send-to-voicemail"), withText(Json::object(), "call_log_id", callLogId));
}

QCoro::Task<> SoftphoneRepository::forceHangup(QString callLogId, std::optional<QDateTime> answeredAt) {
    co_await invoke(QStringLiteral("hangup-call"), hangupBody(callLogId, answeredAt));
}

supabase::Subscription SoftphoneRepository::watchCallStatus(QString callLogId, std::function<void(const QString&)> onStatus) {
    auto watch = std::make_shared<CallStatusWatch>(*m_client, m_clock, std::move(callLogId), std::move(onStatus));
    // Once this method returns, the callback's copy of the pointer is what keeps the watch alive.
    // Resetting it runs the watch's destructor, which stops both the stream and the timer.
    return supabase::Subscription([watch]() mutable { watch.reset(); });
}

QCoro::Task<QList<CallerIdOption>> SoftphoneRepository::callerIdOptions(QString userId) {
    return asAppFailure([this, userId = std::move(userId)]() mutable -> QCoro::Task<QList<CallerIdOption>> {
        const Json rows = co_await m_client->from(QStringLiteral("phone_numbers"))
                              .select(QStringLiteral("id, phone_number, caller_id_name, assigned_user_id"))
                              .eq(QStringLiteral("status"), QStringLiteral("active"))
                              .order(QStringLiteral("phone_number"), supabase::ascending)
                              .execute();
        QList<CallerIdOption> options;
        for (const Json& row : rows) {
            const RowReader reader(row, QStringLiteral("phone_numbers"));
            // The query returns active numbers whoever they belong to, and the choice by user is
            // made here. A number assigned to nobody gives an empty optional, which equals no user
            // id, so it is left out.
            if (reader.text("assigned_user_id") == userId) {
                options.append(CallerIdOption::fromRow(row));
            }
        }
        co_return options;
    });
}

}  // namespace zelmo
