#pragma once

#include <gst/gst.h>

namespace zelmo::plugins {

// The loudness figures of one audio path, fed by the messages of a "level" element:
// audioLevel is the last interval's peak as a linear value in 0..1, totalAudioEnergy adds up
// level² × seconds (with the interval's RMS level, so it integrates the signal's power) and
// totalSamplesDuration the seconds measured.
class WebRtcAudioLevel {
public:
    struct Interval {
        double peakDb = -700;
        double rmsDb = -700;
        double seconds = 0;
    };

    // Reads a "level" message (on any thread); channels are combined by their loudest peak and
    // mean power.
    static Interval read(const GstStructure* levelMessage);

    void add(const Interval& interval);
    double audioLevel() const { return m_audioLevel; }
    double totalAudioEnergy() const { return m_totalAudioEnergy; }
    double totalSamplesDuration() const { return m_totalSamplesDuration; }

private:
    double m_audioLevel = 0;
    double m_totalAudioEnergy = 0;
    double m_totalSamplesDuration = 0;
};

}  // namespace zelmo::plugins
