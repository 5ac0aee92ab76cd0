#pragma once

#include <QString>

#include <gst/gst.h>

#include <functional>

namespace zelmo::plugins {

// The playback of one remote stream inside a connection's pipeline: Opus depayloader → decoder
// → level → volume, joining the pipeline's mixer (kMixer) in front of the speaker.
class WebRtcReceiveBranch {
public:
    static constexpr const char* kMixer = "mix";

    // Streaming thread: builds a branch for a new webrtcbin source pad and links the pad to it at
    // once, before data flows. `onFirstBuffer` runs once (on a streaming thread) when the first
    // decoded audio leaves the branch. Returns the branch's name, empty when it failed.
    static QString build(GstElement* pipeline, GstPad* pad, std::function<void()> onFirstBuffer);
    // The branch a webrtcbin pad feeds, empty for none.
    static QString branchOf(GstPad* pad);
    // The name of one of its elements: "level" or "volume".
    static QString elementName(const QString& branch, const char* part);
    static void remove(GstElement* pipeline, const QString& branch);
};

}  // namespace zelmo::plugins
