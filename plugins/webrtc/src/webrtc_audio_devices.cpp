/*
 * Lists audio inputs and outputs through GStreamer's device monitor. The monitor is created and
 * started by the first list call and then kept until destruction. Lookups, the default choice and
 * the CBOR form each take a new list, so they see the devices present at that moment.
 */
#include "plugins/webrtc_audio_devices.h"

#include <QCborMap>

namespace zelmo::plugins {

// Without a list call there is no monitor to stop.
WebRtcAudioDevices::~WebRtcAudioDevices() {
    if (m_monitor) {
        gst_device_monitor_stop(m_monitor);
        gst_object_unref(m_monitor);
    }
}

std::vector<WebRtcAudioDevices::Device> WebRtcAudioDevices::list() {
    if (!m_monitor) {
        m_monitor = gst_device_monitor_new();
        gst_device_monitor_add_filter(m_monitor, "Audio/Source", nullptr);
        gst_device_monitor_add_filter(m_monitor, "Audio/Sink", nullptr);
        gst_device_monitor_start(m_monitor);
    }
    std::vector<Device> out;
    GList* devices = gst_device_monitor_get_devices(m_monitor);
    for (GList* item = devices; item; item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        GstStructure* properties = gst_device_get_properties(device);
        const gchar* deviceClass = properties ? gst_structure_get_string(properties, "device.class") : nullptr;
        gboolean isDefault = FALSE;
        if (properties) {
            gst_structure_get_boolean(properties, "is-default", &isDefault);
        }
        gchar* name = nullptr;
        // Device classes differ in their properties, and reading an unknown one makes GObject log
        // a warning. Such a device keeps a null name and is left out below.
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name")) {
            g_object_get(device, "internal-name", &name, nullptr);
        }
        gchar* label = gst_device_get_display_name(device);
        const bool input = gst_device_has_classes(device, "Audio/Source");
        // A PulseAudio monitor source replays what a sink plays, so it is not offered as a
        // microphone. deviceClass points into properties, which must therefore outlive this test.
        if (name && g_strcmp0(deviceClass, "monitor") != 0) {
            out.push_back({QString::fromUtf8(name), QString::fromUtf8(label), input, isDefault != FALSE});
        }
        g_free(label);
        g_free(name);
        if (properties) {
            gst_structure_free(properties);
        }
    }
    // The list and a reference to each device in it belong to the caller.
    g_list_free_full(devices, gst_object_unref);
    return out;
}

std::optional<WebRtcAudioDevices::Device> WebRtcAudioDevices::find(bool input, const QString& id) {
    for (const Device& device : list()) {
        if (device.input == input && device.id == id) {
            return device;
        }
    }
    return std::nullopt;
}

std::optional<WebRtcAudioDevices::Device> WebRtcAudioDevices::defaultInput() {
    // The first input listed stands in when none is marked as default; without inputs the result
    // is nullopt.
    std::optional<Device> first;
    for (const Device& device : list()) {
        if (!device.input) {
            continue;
        }
        if (device.isDefault) {
            return device;
        }
        if (!first) {
            first = device;
        }
    }
    return first;
}

QCborArray WebRtcAudioDevices::toCbor() {
    QCborArray out;
    for (const Device& device : list()) {
        // deviceId, label and the two kind values match the browser's MediaDeviceInfo.
        out.append(QCborMap{{QStringLiteral("deviceId"), device.id},
                            {QStringLiteral("label"), device.label},
                            {QStringLiteral("kind"), device.input ? QStringLiteral("audioinput") : QStringLiteral("audiooutput")},
                            {QStringLiteral("isDefault"), device.isDefault}});
    }
    return out;
}

}  // namespace zelmo::plugins
