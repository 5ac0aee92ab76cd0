/*
 * Builds and removes the chain of GStreamer elements that plays one remote Opus stream:
 * depayloader, decoder, converter, resampler, level meter and volume, ending in the pipeline's
 * shared mixer. Each branch has a name that prefixes its element names. build() returns that name
 * and also stores it on the incoming pad, so branchOf() can get from a pad to its branch and
 * remove() can find the elements again. Apart from the name counter, the state lives in the
 * pipeline and on the pad.
 */
#include "plugins/webrtc_receive_branch.h"

#include "engine/channel_error.h"
#include "plugins/gst_elements.h"

#include <QLoggingCategory>

#include <atomic>

namespace zelmo::plugins {
namespace {

Q_LOGGING_CATEGORY(lcReceive, "zelmo.webrtc")

constexpr const char* kBranchKey = "zelmo-branch";

// Branch names are unique in the process, so the level messages of all connections can be told
// apart by element name.
std::atomic<int> nextBranch{1};

using Callback = std::function<void()>;

}  // namespace

// Returns the branch name, or an empty string if a ChannelError interrupts the building; in that
// case the pad carries no name either. The pipeline must already contain the mixer named kMixer.
QString WebRtcReceiveBranch::build(GstElement* pipeline, GstPad* pad, std::function<void()> onFirstBuffer) {
    // The first branch is "rx1-", with elements such as "rx1-depay". The closing dash matters for
    // removal by prefix: "rx1-" does not match "rx10-volume", whereas "rx1" would.
    const QString branch = QStringLiteral("rx%1-").arg(nextBranch++);
    try {
        GstElement* depay = GstElements::make("rtpopusdepay", elementName(branch, "depay"));
        GstElement* volume = GstElements::make("volume", elementName(branch, "volume"));
        // Listed from the mixer end back to the source, the order in which the elements are
        // started below. The chain call therefore reads the indices backwards, from 4 down to 1,
        // to link in the direction of the data.
        GstElement* parts[] = {volume,
                               GstElements::make("level", elementName(branch, "level")),
                               GstElements::make("audioresample", elementName(branch, "resample")),
                               GstElements::make("audioconvert", elementName(branch, "convert")),
                               GstElements::make("opusdec", elementName(branch, "decoder")),
                               depay};
        GstElements::chain(pipeline, {depay, parts[4], parts[3], parts[2], parts[1], volume});
        GstElement* mixer = gst_bin_get_by_name(GST_BIN(pipeline), kMixer);
        // Gives this branch its own mixer input. The unref further down drops the local reference
        // only; the pad stays with the mixer until remove() releases it.
        GstPad* mixerPad = gst_element_request_pad_simple(mixer, "sink_%u");
        GstPad* volumeSrc = gst_element_get_static_pad(volume, "src");
        gst_pad_link(volumeSrc, mixerPad);
        // Reports the first decoded buffer through onFirstBuffer. The callback runs on the
        // streaming thread that pushes the buffer. It is held on the heap, and the destroy
        // function frees it when the probe goes, even if no buffer ever came.
        gst_pad_add_probe(
            volumeSrc, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer callback) {
                (*static_cast<Callback*>(callback))();
                // Lets this buffer pass and drops the probe, so the callback runs once.
                return GST_PAD_PROBE_REMOVE;
            },
            new Callback(std::move(onFirstBuffer)), [](gpointer callback) { delete static_cast<Callback*>(callback); });
        gst_object_unref(volumeSrc);
        gst_object_unref(mixerPad);
        gst_object_unref(mixer);
        // Downstream first, so nothing pushes into an element that is not running yet.
        for (GstElement* part : parts) {
            gst_element_sync_state_with_parent(part);
        }
        GstPad* depaySink = gst_element_get_static_pad(depay, "sink");
        // Linked last, when the rest of the branch has been started. If the link fails, the branch
        // stays in the pipeline without input and is still named and returned, so remove() can
        // take it out as usual.
        if (gst_pad_link(pad, depaySink) != GST_PAD_LINK_OK) {
            qCWarning(lcReceive) << "a remote stream is not Opus; it is not played";
        }
        gst_object_unref(depaySink);
    } catch (const engine::ChannelError& error) {
        qCWarning(lcReceive) << "cannot play a remote stream:" << error.message();
        return {};
    }
    // The pad needs its own copy, since the converted text is a temporary; g_free releases it
    // together with the pad's data.
    g_object_set_data_full(G_OBJECT(pad), kBranchKey, g_strdup(branch.toUtf8().constData()), g_free);
    return branch;
}

// A pad that build() did not mark gives an empty string.
QString WebRtcReceiveBranch::branchOf(GstPad* pad) { return QString::fromUtf8(static_cast<const gchar*>(g_object_get_data(G_OBJECT(pad), kBranchKey))); }

QString WebRtcReceiveBranch::elementName(const QString& branch, const char* part) { return branch + QLatin1String(part); }

void WebRtcReceiveBranch::remove(GstElement* pipeline, const QString& branch) {
    if (GstElement* volume = gst_bin_get_by_name(GST_BIN(pipeline), elementName(branch, "volume").toUtf8().constData())) {
        GstPad* src = gst_element_get_static_pad(volume, "src");
        // The peer comes with a reference of its own, which keeps the mixer pad valid through
        // unlinking and release until the unref. An unlinked volume element has no peer, and there
        // is nothing to release.
        if (GstPad* mixerPad = gst_pad_get_peer(src)) {
            gst_pad_unlink(src, mixerPad);
            gst_element_release_request_pad(GST_ELEMENT(GST_OBJECT_PARENT(mixerPad)), mixerPad);
            gst_object_unref(mixerPad);
        }
        gst_object_unref(src);
        gst_object_unref(volume);
    }
    // Runs even if no volume element was found, so what else remains of the branch is removed too.
    GstElements::removeByPrefix(pipeline, branch);
}

}  // namespace zelmo::plugins
