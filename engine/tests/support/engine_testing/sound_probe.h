#pragma once

#include <gst/gst.h>

#include <algorithm>
#include <cmath>

namespace zelmo::engine::testing {

// A GStreamer pipeline of the test's own on the sound server of scripts/with-desktop-services: a
// tone played into the virtual microphone ("... ! pulsesink device=vmic"), or a level meter on what
// the virtual speaker played ("pulsesrc device=vspeaker.monitor ! level post-messages=true ! ...").
class SoundProbe {
public:
    explicit SoundProbe(const char* description) : m_pipeline(parse(description)) {
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    }
    ~SoundProbe() {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }
    SoundProbe(const SoundProbe&) = delete;
    SoundProbe& operator=(const SoundProbe&) = delete;

    // The loudest peak (linear) of the level messages that arrived since the last call.
    double peak() {
        double loudest = 0;
        GstBus* bus = gst_element_get_bus(m_pipeline);
        while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ELEMENT)) {
            if (const GstStructure* s = gst_message_get_structure(message); s && gst_structure_has_name(s, "level")) {
                const auto* peaks = static_cast<const GValueArray*>(g_value_get_boxed(gst_structure_get_value(s, "peak")));
                for (guint i = 0; i < peaks->n_values; ++i) {
                    loudest = std::max(loudest, std::pow(10.0, g_value_get_double(&peaks->values[i]) / 20));
                }
            }
            gst_message_unref(message);
        }
        gst_object_unref(bus);
        return loudest;
    }

private:
    // The media plug-ins start GStreamer on a worker thread, so it may not be up yet: initialising
    // here waits for that start or does it.
    static GstElement* parse(const char* description) {
        gst_init(nullptr, nullptr);
        return gst_parse_launch(description, nullptr);
    }

    GstElement* m_pipeline;
};

}  // namespace zelmo::engine::testing
