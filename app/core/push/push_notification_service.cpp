/*
 * Gives the desktop build the push interface the softphone expects, with most operations finishing
 * at once. The one with real work is deactivateCurrentToken, which needs a known token and updates
 * its row in the backend.
 */
#include "core/push/push_notification_service.h"

#include "shared/providers/supabase_instance.h"

#include <utility>

namespace zelmo {

namespace {

Json inactive() {
    Json values = Json::object();
    values["is_active"] = false;
    return values;
}

}  // namespace

PushNotificationService& PushNotificationService::instance() {
    static PushNotificationService service;
    return service;
}

QCoro::Task<> PushNotificationService::init() {
    // The co_return is also what makes this function a coroutine, so that callers can await it.
    co_return;  // no push messaging on the desktop
}

std::optional<PushCallAction> PushNotificationService::takePendingCallAction() {
    // Reads and clears in one step, so a pending action is handed out once.
    return std::exchange(m_pendingCallAction, std::nullopt);
}

QCoro::Task<> PushNotificationService::closeNativeCall(const std::optional<QString>& callId) {
    Q_UNUSED(callId);  // the desktop shows no native call screen
    co_return;
}

QCoro::Task<> PushNotificationService::deactivateCurrentToken() {
    if (!m_currentToken) {
        co_return;
    }
    try {
        // The row is kept and only marked inactive, matched by the token's exact text.
        co_await SupabaseInstance::client()
            .from(QStringLiteral("device_push_tokens"))
            .update(inactive())
            .eq(QStringLiteral("token"), *m_currentToken)
            .execute();
    } catch (...) {
        // Sign-out goes on whatever happens here.
    }
}

}  // namespace zelmo
