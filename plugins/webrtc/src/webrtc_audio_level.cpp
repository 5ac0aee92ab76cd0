/*
 * Turns messages of GStreamer's "level" element into running audio statistics. read reduces the
 * decibel values of the channels to one average and one peak per interval, and add folds the
 * interval into the totals.
 */
#include "plugins/webrtc_audio_level.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelmo::plugins {
namespace {

// Decibels of amplitude: 0 dB gives 1.0 and -20 dB gives 0.1.
double linear(double decibels) { return std::pow(10.0, decibels / 20.0); }

// The per-channel values of a level message (a GValueArray of doubles).
std::vector<double> channelValues(const GstStructure* message, const char* field) {
    std::vector<double> out;
    const GValue* value = gst_structure_get_value(message, field);
    // "level" still posts the deprecated GValueArray.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const bool isArray = value && G_VALUE_HOLDS(value, g_value_array_get_type());
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (!isArray) {
        return out;
    }
    const auto* array = static_cast<const GValueArray*>(g_value_get_boxed(value));
    for (guint i = 0; array && i < array->n_values; ++i) {
        out.push_back(g_value_get_double(&array->values[i]));
    }
    return out;
}

}  // namespace

WebRtcAudioLevel::Interval WebRtcAudioLevel::read(const GstStructure* levelMessage) {
    Interval out;
    GstClockTime duration = 0;
    if (gst_structure_get_clock_time(levelMessage, "duration", &duration)) {
        out.seconds = static_cast<double>(duration) / GST_SECOND;
    }
    const std::vector<double> rms = channelValues(levelMessage, "rms");
    if (!rms.empty()) {
        // Channels are averaged as power, not as decibels: 0 dB and -20 dB give (1 + 0.01) / 2 =
        // 0.505, about -3 dB.
        double power = 0;
        for (const double channel : rms) {
            power += std::pow(linear(channel), 2);
        }
        // The floor keeps the logarithm finite for pure silence, which comes out as -700 dB.
        out.rmsDb = 10.0 * std::log10(std::max(power / static_cast<double>(rms.size()), 1e-70));
    }
    for (const double channel : channelValues(levelMessage, "peak")) {
        out.peakDb = std::max(out.peakDb, channel);
    }
    return out;
}

void WebRtcAudioLevel::add(const Interval& interval) {
    m_audioLevel = std::clamp(linear(interval.peakDb), 0.0, 1.0);
    // Energy is the squared linear level times seconds: -20 dB for 0.1 s adds 0.01 * 0.1 = 0.001.
    // The clamp limits the level to full scale.
    m_totalAudioEnergy += std::pow(std::clamp(linear(interval.rmsDb), 0.0, 1.0), 2) * interval.seconds;
    m_totalSamplesDuration += interval.seconds;
}

}  // namespace zelmo::plugins
