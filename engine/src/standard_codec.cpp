/*
 * Translates calls and replies to and from CBOR maps. A call is {method, args}, a good reply or
 * event is {ok}, and a failure is {error: {code, message, details}}. Empty bytes stand outside
 * these shapes and mean that nobody implements the call. Decoding never trusts the input's shape:
 * whatever does not fit becomes nullopt for calls and a ChannelError for replies.
 */
#include "engine/standard_codec.h"

#include <QCborMap>

namespace zelmo::engine {
namespace {

const QString kMethod = QStringLiteral("method");
const QString kArgs = QStringLiteral("args");
const QString kOk = QStringLiteral("ok");
const QString kError = QStringLiteral("error");
const QString kCode = QStringLiteral("code");
const QString kMessage = QStringLiteral("message");
const QString kDetails = QStringLiteral("details");

// Unreadable bytes and valid CBOR that is not a map both give an empty map, so callers need only
// check for their keys.
QCborMap decodeMap(const QByteArray& bytes) {
    QCborParserError parseError;
    const QCborValue value = QCborValue::fromCbor(bytes, &parseError);
    return parseError.error == QCborError::NoError ? value.toMap() : QCborMap();
}

}  // namespace

QByteArray StandardCodec::encodeMethodCall(const MethodCall& call) {
    return QCborValue(QCborMap{{kMethod, call.method}, {kArgs, call.arguments}}).toCbor();
}

std::optional<MethodCall> StandardCodec::decodeMethodCall(const QByteArray& bytes) {
    const QCborMap map = decodeMap(bytes);
    const QCborValue method = map.value(kMethod);
    // A missing key gives an undefined value, which fails this test too.
    if (!method.isString()) {
        return std::nullopt;
    }
    return MethodCall{method.toString(), map.value(kArgs)};
}

QByteArray StandardCodec::encodeSuccess(const QCborValue& result) {
    return QCborValue(QCborMap{{kOk, result}}).toCbor();
}

QByteArray StandardCodec::encodeError(const ChannelError& error) {
    const QCborMap body{{kCode, error.code()}, {kMessage, error.message()}, {kDetails, error.details()}};
    return QCborValue(QCborMap{{kError, body}}).toCbor();
}

QCborValue StandardCodec::decodeEnvelope(const QByteArray& bytes, const QString& what) {
    if (bytes.isEmpty()) {
        throw ChannelError::notImplemented(what);
    }
    const QCborMap map = decodeMap(bytes);
    // Tests for the key and not its value, so a null result still counts as success.
    if (map.contains(kOk)) {
        return map.value(kOk);
    }
    const QCborMap error = map.value(kError).toMap();
    // Reached by a map such as {"x": 1}, which has neither key.
    if (error.isEmpty()) {
        throw ChannelError(QStringLiteral("bad_reply"), what + QStringLiteral(" gave an unreadable reply"));
    }
    throw ChannelError(error.value(kCode).toString(), error.value(kMessage).toString(), error.value(kDetails));
}

}  // namespace zelmo::engine
