#pragma once

#include "engine/binary_messenger.h"
#include "engine/channel_error.h"
#include "engine/method_call.h"

#include <QCborValue>
#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

namespace zelmo::engine {

// A named channel of method calls over a BinaryMessenger, encoded with StandardCodec.
//
// Caller side: invokeMethod resolves with the handler's result or throws ChannelError (the
// handler's error, or "not_implemented" when no handler knows the channel or the method).
// Handler side: the handler's result is the reply; a thrown ChannelError is replied as that error
// (ChannelError::notImplemented as not implemented), any other exception as code "error".
class MethodChannel {
public:
    using Handler = std::function<QCoro::Task<QCborValue>(const MethodCall& call)>;

    MethodChannel(BinaryMessenger& messenger, QString name);
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    const QString& name() const { return m_name; }

    QCoro::Task<QCborValue> invokeMethod(const QString& method, const QCborValue& arguments = {});
    // Null removes the handler.
    void setMethodCallHandler(Handler handler);

private:
    QPointer<BinaryMessenger> m_messenger;
    QString m_name;
    bool m_handlesCalls = false;
};

}  // namespace zelmo::engine
