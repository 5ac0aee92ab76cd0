/*
 * Drives the media engine to capture the microphone, list devices and choose among them. Captured
 * streams go through release, which stops the tracks before it disposes of the stream. probe keeps
 * its capture open while it lists the devices and swallows failures, whereas the other operations
 * pass them on. A missing engine becomes an exception in requireEngine, except for the
 * speakerphone, where it means there is nothing to do.
 */
#include "features/softphone/application/softphone_audio_devices.h"

#include "platform/webrtc_client.h"

#include <chrono>
#include <stdexcept>

namespace zelmo {
namespace {

// The engine lists a device only once it has settled after the capture.
constexpr std::chrono::milliseconds kDeviceSettle{150};

Json captureRequest(Json audio) {
    Json request = Json::object();
    request["audio"] = std::move(audio);
    request["video"] = false;
    return request;
}

// Takes the pointer by value, so the coroutine itself keeps the stream alive across its awaits.
QCoro::Task<> release(std::shared_ptr<RtcMediaStream> stream) {
    for (const RtcMediaStream::Track& track : stream->tracks()) {
        QCoro::Task<> stopping = track->stop();
        co_await std::move(stopping);
    }
    QCoro::Task<> disposing = stream->dispose();
    co_await std::move(disposing);
}

}  // namespace

WebRtcClient& SoftphoneAudioDevices::requireEngine() const {
    if (!m_webRtc) {
        throw std::runtime_error("no media engine");
    }
    return *m_webRtc;
}

QCoro::Task<> SoftphoneAudioDevices::captureAndRelease(Json audio) {
    QCoro::Task<std::shared_ptr<RtcMediaStream>> capturing = requireEngine().getUserMedia(captureRequest(std::move(audio)));
    const std::shared_ptr<RtcMediaStream> stream = co_await std::move(capturing);
    QCoro::Task<> releasing = release(stream);
    co_await std::move(releasing);
}

QCoro::Task<AudioDeviceProbe> SoftphoneAudioDevices::probe(Json audio) {
    // Declared outside the try block so that a capture that succeeded is still released when a
    // later step throws.
    std::shared_ptr<RtcMediaStream> stream;
    AudioDeviceProbe found;
    // Keeps half a result from getting out: if the capture works but the listing throws,
    // microphoneAvailable may already be true, yet the caller gets a default AudioDeviceProbe.
    bool complete = false;
    try {
        QCoro::Task<std::shared_ptr<RtcMediaStream>> capturing = requireEngine().getUserMedia(captureRequest(std::move(audio)));
        stream = co_await std::move(capturing);
        found.microphoneAvailable = !stream->audioTracks().empty();
        QCoro::Task<> settling = m_clock.sleep(kDeviceSettle);
        co_await std::move(settling);
        QCoro::Task<std::vector<RtcMediaDevice>> listing = requireEngine().enumerateDevices();
        const std::vector<RtcMediaDevice> devices = co_await std::move(listing);
        // Devices of other kinds, cameras for instance, are left out.
        for (const RtcMediaDevice& device : devices) {
            if (device.kind == QLatin1String("audioinput")) {
                found.inputs.push_back(device);
            } else if (device.kind == QLatin1String("audiooutput")) {
                found.outputs.push_back(device);
            }
        }
        complete = true;
    } catch (...) {
    }
    // Runs after the handler because co_await is not allowed inside it. A failed release does not
    // spoil a complete probe.
    if (stream) {
        try {
            QCoro::Task<> releasing = release(stream);
            co_await std::move(releasing);
        } catch (...) {
        }
    }
    co_return complete ? found : AudioDeviceProbe();
}

QCoro::Task<> SoftphoneAudioDevices::selectInput(QString deviceId) {
    QCoro::Task<> selecting = requireEngine().selectAudioInput(deviceId);
    co_await std::move(selecting);
    // Reached only once the engine has accepted the device, so after a refusal the earlier choice
    // still stands.
    m_selectedInputId = deviceId;
}

QCoro::Task<> SoftphoneAudioDevices::selectOutput(QString deviceId) {
    // The remote-audio sink is the engine's own playout: choosing its output routes the sink too.
    QCoro::Task<> selecting = requireEngine().selectAudioOutput(deviceId);
    co_await std::move(selecting);
    m_selectedOutputId = deviceId;
}

QCoro::Task<> SoftphoneAudioDevices::setSpeakerphone(bool enabled) {
    if (!m_webRtc) {
        co_return;  // nothing to switch
    }
    QCoro::Task<> switching = m_webRtc->setSpeakerphoneOn(enabled);
    co_await std::move(switching);
}

}  // namespace zelmo
