#pragma once

#include "engine/channel_error.h"
#include "engine/method_call.h"

#include <QByteArray>
#include <QCborValue>
#include <optional>

namespace zelmo::engine {

// The one encoding of everything that crosses a channel, as CBOR:
//   call      {"method": text, "args": any}
//   success   {"ok": any}
//   error     {"error": {"code": text, "message": text, "details": any}}
// An empty byte array is "not implemented" (see BinaryMessenger).
class StandardCodec {
public:
    static QByteArray encodeMethodCall(const MethodCall& call);
    // Nothing when the bytes are not a call.
    static std::optional<MethodCall> decodeMethodCall(const QByteArray& bytes);

    static QByteArray encodeSuccess(const QCborValue& result);
    static QByteArray encodeError(const ChannelError& error);
    // Gives the result of a success envelope; throws ChannelError for an error envelope, for an
    // empty reply (not implemented) and for bytes that are no envelope.
    static QCborValue decodeEnvelope(const QByteArray& bytes, const QString& what);
};

}  // namespace zelmo::engine
