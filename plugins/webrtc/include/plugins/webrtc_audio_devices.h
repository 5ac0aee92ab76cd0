#pragma once

#include <QCborArray>
#include <QString>

#include <gst/gst.h>

#include <optional>
#include <vector>

namespace zelmo::plugins {

// The sound server's inputs and outputs, as GStreamer's device monitor sees them. A device's id is
// the sound server's own name for it, which pulsesrc and pulsesink take as their "device". Monitor
// sources (the echo of an output) are left out: they are no microphone.
class WebRtcAudioDevices {
public:
    struct Device {
        QString id;
        QString label;
        bool input = false;
        bool isDefault = false;
    };

    WebRtcAudioDevices() = default;
    ~WebRtcAudioDevices();
    WebRtcAudioDevices(const WebRtcAudioDevices&) = delete;
    WebRtcAudioDevices& operator=(const WebRtcAudioDevices&) = delete;

    std::vector<Device> list();
    std::optional<Device> find(bool input, const QString& id);
    // The sound server's default input, or else the first input; none without any.
    std::optional<Device> defaultInput();
    // [{deviceId, label, kind, isDefault}]
    QCborArray toCbor();

private:
    // Started on first use: only a running monitor knows which devices are the defaults.
    GstDeviceMonitor* m_monitor = nullptr;
};

}  // namespace zelmo::plugins
