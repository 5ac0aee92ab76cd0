/*
 * Handles a push in the background: starts the platform, then stores the metadata and shows the
 * call screen if the push announces a call.
 */
#include "core/push/push_background_handler.h"

#include "core/push/call_push.h"
#include "core/push/push_platform.h"

namespace zelmo {

// The message is taken by value so that it lives in the coroutine across its suspensions. The
// platform and the clock are references and must outlive the returned task.
QCoro::Task<> firebaseMessagingBackgroundHandler(PushMessage message, PushPlatform& platform, const Clock& clock) {
    QCoro::Task<> starting = platform.initialize();
    co_await std::move(starting);
    if (!CallPush::isCallPush(message.data)) {
        co_return;
    }
    CallPush::storeTelnyxPush(message.data);
    QCoro::Task<> showing = platform.showIncomingCall(CallPush::incomingCall(message, clock));
    co_await std::move(showing);
}

}  // namespace zelmo
