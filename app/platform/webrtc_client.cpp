/*
 * Turns typed requests into calls on one method channel and the CBOR answers into proxies or plain
 * structs. Requests whose answer matters go through invoke(), those that only need to finish
 * through invokeVoid(). The proxies are built with a reference to this client and use the same two
 * methods for their own calls.
 */
#include "platform/webrtc_client.h"

#include "platform/rtc_value_codec.h"

#include <QCborArray>

namespace zelmo {

WebRtcClient::WebRtcClient(engine::BinaryMessenger& messenger)
    : m_messenger(messenger), m_channel(messenger, QStringLiteral("zelmo/webrtc")) {}

// The parameters are taken by value so that they live in the coroutine's frame across the
// suspension; a reference to a caller's temporary would dangle.
QCoro::Task<QCborValue> WebRtcClient::invoke(QString method, QCborMap arguments) {
    QCoro::Task<QCborValue> pending = m_channel.invokeMethod(method, arguments);
    co_return co_await pending;
}

QCoro::Task<> WebRtcClient::invokeVoid(QString method, QCborMap arguments) {
    QCoro::Task<QCborValue> pending = m_channel.invokeMethod(method, arguments);
    co_await pending;
}

QCoro::Task<std::shared_ptr<RtcPeerConnection>> WebRtcClient::createPeerConnection(Json configuration, Json constraints) {
    QCoro::Task<QCborValue> pending = invoke(
        QStringLiteral("createPeerConnection"),
        QCborMap{{QStringLiteral("configuration"), toCbor(configuration)}, {QStringLiteral("constraints"), toCbor(constraints)}});
    // The client itself is used after this suspension, to build the connection, so it must still
    // exist when the answer comes.
    const QCborValue created = co_await pending;
    // The configuration is moved only now, after toCbor() has read it for the request.
    auto connection = std::make_shared<RtcPeerConnection>(*this, created[QStringLiteral("peerConnectionId")].toString(),
                                                          std::move(configuration));
    connection->listen();
    co_return connection;
}

QCoro::Task<std::shared_ptr<RtcMediaStream>> WebRtcClient::getUserMedia(Json constraints) {
    QCoro::Task<QCborValue> pending =
        invoke(QStringLiteral("getUserMedia"), QCborMap{{QStringLiteral("constraints"), toCbor(constraints)}});
    const QCborValue stream = co_await pending;
    co_return RtcMediaStream::fromCbor(*this, stream);
}

QCoro::Task<std::vector<RtcMediaDevice>> WebRtcClient::enumerateDevices() {
    QCoro::Task<QCborValue> pending = invoke(QStringLiteral("enumerateDevices"));
    const QCborValue answer = co_await pending;
    std::vector<RtcMediaDevice> devices;
    // A missing "devices" entry reads as an empty array and gives an empty list; a missing field
    // becomes empty text or false.
    for (const QCborValue& device : answer[QStringLiteral("devices")].toArray()) {
        devices.push_back(RtcMediaDevice{device[QStringLiteral("deviceId")].toString(),
                                         device[QStringLiteral("label")].toString(),
                                         device[QStringLiteral("kind")].toString(),
                                         device[QStringLiteral("isDefault")].toBool()});
    }
    co_return devices;
}

QCoro::Task<> WebRtcClient::selectAudioInput(QString deviceId) {
    // Not a coroutine itself: it passes on the task of invokeVoid(), so an error reaches whoever
    // awaits that task.
    return invokeVoid(QStringLiteral("selectAudioInput"), QCborMap{{QStringLiteral("deviceId"), deviceId}});
}

QCoro::Task<> WebRtcClient::selectAudioOutput(QString deviceId) {
    return invokeVoid(QStringLiteral("selectAudioOutput"), QCborMap{{QStringLiteral("deviceId"), deviceId}});
}

QCoro::Task<> WebRtcClient::setSpeakerphoneOn(bool enabled) {
    return invokeVoid(QStringLiteral("setSpeakerphoneOn"), QCborMap{{QStringLiteral("enabled"), enabled}});
}

}  // namespace zelmo
