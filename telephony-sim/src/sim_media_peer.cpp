/*
 * Runs one side of a WebRTC audio call on a GStreamer pipeline that sends a test tone and
 * measures, and if asked records, what it receives. offer() or answer() builds the pipeline and
 * then suspends until ICE gathering ends, so the description it returns already carries its
 * candidates. Engine callbacks may run on GStreamer's own threads, so they do not touch the peer
 * but post messages on the pipeline's bus. The bus watch turns those messages into member state
 * and resumes waiting coroutines. A peer negotiates once, and close() ends it for good.
 */
#include "telephony_sim/sim_media_peer.h"

#define GST_USE_UNSTABLE_API
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace zelmo::telsim {
namespace {

// Application messages that the engine's threads post on the bus for the Qt side.
constexpr const char* gatheredMessage = "sim-media-gathered";
constexpr const char* failureMessage = "sim-media-failure";
constexpr const char* heardMessage = "sim-media-heard";
// Used for our own offers, and for answers when the remote offer names no Opus mapping.
constexpr int defaultOpusPayload = 111;
// Linear amplitude, where 1.0 is full scale. A sine peaking at 0.8 has an RMS of 0.8/√2, about
// 0.57, which the level element would report as roughly -5 dB.
constexpr double toneVolume = 0.8;

// Posts a text such as "create-offer/answer: no reply", which handleBusMessage passes to fail().
// The structure copies the string, so the temporary may go at the end of the statement, and
// posting hands over the message itself.
void postFailure(GstElement* webrtc, const char* step, const GError* error) {
    gst_element_post_message(
        webrtc, gst_message_new_application(GST_OBJECT(webrtc),
                                            gst_structure_new(failureMessage, "reason", G_TYPE_STRING,
                                                              (std::string(step) + ": " +
                                                               (error ? error->message : "no reply"))
                                                                  .c_str(),
                                                              nullptr)));
}

// Whether a settled promise succeeded; posts why when it did not. A success may carry no reply.
bool succeeded(GstPromise* promise, GstElement* webrtc, const char* step) {
    // The change callbacks call this once the promise has settled, so the wait returns at once
    // with the result. An interrupted or expired promise ends here too and is reported as "no
    // reply".
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) {
        postFailure(webrtc, step, nullptr);
        return false;
    }
    // The reply belongs to the promise and must not be freed. The error read from it below is a
    // copy, which is why that one is cleared.
    const GstStructure* reply = gst_promise_get_reply(promise);
    if (reply && gst_structure_has_field(reply, "error")) {
        GError* error = nullptr;
        gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
        postFailure(webrtc, step, error);
        g_clear_error(&error);
        return false;
    }
    return true;
}

// A promise whose only job is to report a refused step; the element is held until it settles.
GstPromise* checkedPromise(GstElement* webrtc, GstPromiseChangeFunc onSettled) {
    return gst_promise_new_with_change_func(onSettled, gst_object_ref(webrtc), gst_object_unref);
}

// The result needs no handling here, since succeeded() posts a failure itself and success shows up
// later as a change of gathering state. Releasing the promise also runs its destroy notify, which
// drops the reference held on the element.
void onLocalSet(GstPromise* promise, gpointer webrtc) {
    succeeded(promise, GST_ELEMENT(webrtc), "set-local-description");
    gst_promise_unref(promise);
}

void onRemoteSet(GstPromise* promise, gpointer webrtc) {
    succeeded(promise, GST_ELEMENT(webrtc), "set-remote-description");
    gst_promise_unref(promise);
}

// Offer and answer creation end the same way: the description becomes the local one, and gathering
// starts from there.
void onDescriptionCreated(GstPromise* promise, gpointer user) {
    auto* webrtc = GST_ELEMENT(user);
    if (succeeded(promise, webrtc, "create-offer/answer")) {
        GstWebRTCSessionDescription* description = nullptr;
        if (const GstStructure* reply = gst_promise_get_reply(promise)) {
            // webrtcbin names the reply field after the kind of description it created, so its
            // presence tells the two cases apart.
            const char* field = gst_structure_has_field(reply, "answer") ? "answer" : "offer";
            gst_structure_get(reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
        }
        if (description) {
            // The signal does not take over the description, so our copy is freed right after.
            // Gathering depends on this step: without a local description the engine has nothing
            // to gather for.
            g_signal_emit_by_name(webrtc, "set-local-description", description, checkedPromise(webrtc, onLocalSet));
            gst_webrtc_session_description_free(description);
        } else {
            postFailure(webrtc, "create-offer/answer", nullptr);
        }
    }
    gst_promise_unref(promise);
}

// The answer is requested only from here, because webrtcbin needs the remote offer in place before
// it can create one. From then on onDescriptionCreated carries the chain further, as it does for
// an offer.
void onRemoteOfferSet(GstPromise* promise, gpointer user) {
    auto* webrtc = GST_ELEMENT(user);
    if (succeeded(promise, webrtc, "set-remote-description")) {
        g_signal_emit_by_name(webrtc, "create-answer", nullptr, checkedPromise(webrtc, onDescriptionCreated));
    }
    gst_promise_unref(promise);
}

// Fires on each change of the property, but only the final state is passed on. Earlier states
// would yield a description that still lacks candidates.
void onGatheringState(GstElement* webrtc, GParamSpec*, gpointer) {
    GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
    g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
    if (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE) {
        gst_element_post_message(
            webrtc, gst_message_new_application(GST_OBJECT(webrtc), gst_structure_new_empty(gatheredMessage)));
    }
}

// Hands each buffer of decoded received audio to the Qt side, which keeps it while recording.
GstPadProbeReturn postHeard(GstPad* pad, GstPadProbeInfo* info, gpointer) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    // The parent comes with a reference of its own and can be null while the branch is being taken
    // down. The posted structure takes its own reference to the buffer, so the audio stays alive
    // after the probe returns and no samples are copied here.
    GstElement* sink = GST_ELEMENT(gst_pad_get_parent(pad));
    if (buffer && sink) {
        gst_element_post_message(sink, gst_message_new_application(
                                           GST_OBJECT(sink), gst_structure_new(heardMessage, "pcm", GST_TYPE_BUFFER, buffer, nullptr)));
    }
    if (sink) {
        gst_object_unref(sink);
    }
    return GST_PAD_PROBE_OK;
}

// Each received stream gets its own depay/decode/measure branch in the webrtcbin's pipeline.
void onPadAdded(GstElement* webrtc, GstPad* pad, gpointer) {
    // webrtcbin also reports the sink pad that carries our outgoing tone; only source pads deliver
    // received media.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) {
        return;
    }
    GError* error = nullptr;
    // The caps fix the format that keepHeard() relies on: 16-bit mono samples at ToneAudio::kRate.
    // The level interval is in nanoseconds, so 50000000 means a measurement every 50 ms, or 20 a
    // second. With sync=false the sink takes buffers as they come instead of waiting for the
    // clock.
    const std::string description = "queue ! rtpopusdepay ! opusdec ! audioconvert ! audioresample ! "
                                    "audio/x-raw,format=S16LE,channels=1,rate=" + std::to_string(ToneAudio::kRate) +
                                    " ! level interval=50000000 post-messages=true ! fakesink name=heard sync=false";
    // TRUE exposes the unlinked end of the queue as a pad of the bin, and that is the "sink" pad
    // linked below.
    GstElement* branch = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    if (!branch) {
        postFailure(webrtc, "receive branch", error);
        g_clear_error(&error);
        return;
    }
    GstElement* heard = gst_bin_get_by_name(GST_BIN(branch), "heard");
    GstPad* heardPad = gst_element_get_static_pad(heard, "sink");
    // The probe goes in before the branch is linked, so it sees the stream from its first decoded
    // buffer.
    gst_pad_add_probe(heardPad, GST_PAD_PROBE_TYPE_BUFFER, postHeard, nullptr, nullptr);
    gst_object_unref(heardPad);
    gst_object_unref(heard);
    GstObject* pipeline = gst_element_get_parent(webrtc);
    if (!pipeline) {
        gst_object_unref(branch);
        return;
    }
    gst_bin_add(GST_BIN(pipeline), branch);
    // An element added to a running pipeline stays in its own state until told otherwise. The
    // branch must be brought up to the pipeline's state or it would not process data once linked.
    gst_element_sync_state_with_parent(branch);
    GstPad* sink = gst_element_get_static_pad(branch, "sink");
    if (gst_pad_link(pad, sink) != GST_PAD_LINK_OK) {
        postFailure(webrtc, "receive branch link", nullptr);
    }
    gst_object_unref(sink);
    gst_object_unref(pipeline);
}

// The loudest channel's RMS of a level message, in dB.
std::optional<double> rmsDbOf(const GstStructure* structure) {
    const GValue* value = gst_structure_get_value(structure, "rms");
    if (!value || !G_VALUE_HOLDS_BOXED(value)) {
        return std::nullopt;
    }
    const auto* channels = static_cast<const GValueArray*>(g_value_get_boxed(value));
    if (!channels || channels->n_values == 0) {
        return std::nullopt;
    }
    // Starting from minus infinity lets any real level win: channels at -30 and -12 give -12.
    // Complete silence stays at minus infinity, which the energy sum in handleBusMessage turns
    // into 0.
    double loudest = -std::numeric_limits<double>::infinity();
    for (guint i = 0; i < channels->n_values; ++i) {
        loudest = std::max(loudest, g_value_get_double(&channels->values[i]));
    }
    return loudest;
}

bool hasAudio(const GstSDPMessage* message) {
    for (guint i = 0; i < gst_sdp_message_medias_len(message); ++i) {
        if (g_strcmp0(gst_sdp_media_get_media(gst_sdp_message_get_media(message, i)), "audio") == 0) {
            return true;
        }
    }
    return false;
}

// A port mapping on a home router is of no use on loopback, and the agent's wait for one holds the
// end of gathering, and so every description this peer gives, back by its 200 ms time-out.
void disableUpnp(GstElement* webrtc) {
    GObject* ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    // The property is looked up first because an ICE implementation need not have one, and
    // g_object_get would log a warning for an unknown name.
    if (ice && g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent")) {
        GObject* agent = nullptr;
        g_object_get(ice, "agent", &agent, nullptr);
        if (agent) {
            g_object_set(agent, "upnp", FALSE, nullptr);
            g_object_unref(agent);
        }
    }
    if (ice) {
        g_object_unref(ice);
    }
}

// Takes the first Opus mapping in the text, so "a=rtpmap:96 opus/48000/2" gives 96. Answering with
// the offerer's own number matters because payload types in this range are assigned per session.
int opusPayloadOf(const QString& sdp) {
    static const QRegularExpression rtpmap(QStringLiteral("a=rtpmap:(\\d+) opus/48000"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto match = rtpmap.match(sdp);
    return match.hasMatch() ? match.captured(1).toInt() : defaultOpusPayload;
}

}  // namespace

// Resumes the waiting coroutine once the local description is final, the engine failed or the
// media was closed.
struct SimMediaPeer::Settled {
    SimMediaPeer& peer;
    // Must be true for every outcome that wakeWaiters() announces. A coroutine that suspended
    // after the last wake-up would have nothing left to resume it, for instance when
    // setRemoteDescription() has already failed before the wait begins.
    bool await_ready() const noexcept {
        return peer.m_localDescription || peer.m_closed || !peer.m_failure.isEmpty();
    }
    void await_suspend(std::coroutine_handle<> handle) { peer.m_waiting.push_back(handle); }
    void await_resume() const noexcept {}
};

SimMediaPeer::SimMediaPeer(double toneHz, QObject* parent) : QObject(parent), m_toneHz(toneHz) {
    // gst_init does nothing after the first call, so each peer can make it.
    gst_init(nullptr, nullptr);
}

SimMediaPeer::~SimMediaPeer() {
    close();
}

QCoro::Task<QString> SimMediaPeer::answer(QString offerSdp) {
    if (m_pipeline || m_closed) {
        throw std::runtime_error("the media peer has already negotiated");
    }
    start(opusPayloadOf(offerSdp));
    // A description that does not parse or has no audio is not thrown from here. It is stored as a
    // failure, and the wait below then throws it without suspending.
    setRemoteDescription(offerSdp, true);
    auto settled = settledLocalDescription();
    QString description = co_await std::move(settled);
    co_return description;
}

QCoro::Task<QString> SimMediaPeer::offer() {
    if (m_pipeline || m_closed) {
        throw std::runtime_error("the media peer has already negotiated");
    }
    start(defaultOpusPayload);
    g_signal_emit_by_name(m_webrtc, "create-offer", nullptr, checkedPromise(m_webrtc, onDescriptionCreated));
    auto settled = settledLocalDescription();
    QString description = co_await std::move(settled);
    co_return description;
}

// Being closed is checked first and a failure second, so either one wins over a description that
// had already arrived. Past both checks the wait can only have ended because the description is
// there, which is what allows the dereference.
QCoro::Task<QString> SimMediaPeer::settledLocalDescription() {
    co_await Settled{*this};
    if (m_closed) {
        throw std::runtime_error("the media was closed");
    }
    if (!m_failure.isEmpty()) {
        throw std::runtime_error(m_failure.toStdString());
    }
    QString description = *m_localDescription;  // QCoro moves from an lvalue given to co_return
    co_return description;
}

// Does nothing before offer() has built the pipeline or after close(). A rejected answer does not
// throw here but is recorded through fail().
void SimMediaPeer::acceptAnswer(const QString& answerSdp) {
    if (m_webrtc && !m_closed) {
        setRemoteDescription(answerSdp, false);
    }
}

void SimMediaPeer::addRemoteCandidate(int mLineIndex, const QString& candidate) {
    // An empty candidate is the usual sign that a trickling peer has no more to send; it is
    // dropped, not handed to the engine.
    if (m_webrtc && !m_closed && !candidate.isEmpty()) {
        g_signal_emit_by_name(m_webrtc, "add-ice-candidate", static_cast<guint>(mLineIndex),
                              candidate.toUtf8().constData());
    }
}

// The choice is remembered as well as applied, so a call made before the pipeline exists decides
// the volume start() builds in. Silence only sets the volume to zero; packets keep flowing.
void SimMediaPeer::setSilent(bool silent) {
    if (m_closed) {
        return;
    }
    m_silent = silent;
    if (m_tone) {
        g_object_set(m_tone, "volume", silent ? 0.0 : toneVolume, nullptr);
    }
}

void SimMediaPeer::close() {
    if (m_closed) {
        return;
    }
    // Set before anything else, so that coroutines resumed at the end find the peer closed and a
    // repeated call returns early.
    m_closed = true;
    if (m_busWatch) {
        // The watch holds a bare pointer to this peer, so it has to go before the peer does.
        // Removing it first also keeps messages from the shutdown out of the handler.
        g_source_remove(m_busWatch);
        m_busWatch = 0;
    }
    if (m_pipeline) {
        // GStreamer requires an element to be in the NULL state before its last reference goes.
        // The change also stops the streaming threads.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_tone);
        gst_object_unref(m_webrtc);
        gst_object_unref(m_pipeline);
        m_tone = m_webrtc = m_pipeline = nullptr;
    }
    wakeWaiters();
}

// Builds the pipeline and sets it playing, or throws with m_pipeline still null. The payload
// number appears twice, in the payloader and in the caps that webrtcbin reads, and the two must
// agree for the stream to link.
void SimMediaPeer::start(int payloadType) {
    const QString description =
        QStringLiteral(
            "webrtcbin name=webrtc bundle-policy=max-bundle "
            "audiotestsrc name=tone is-live=true wave=sine freq=%1 volume=%2 ! audioconvert ! audioresample ! "
            "queue ! opusenc ! rtpopuspay pt=%3 ! "
            "application/x-rtp,media=audio,encoding-name=OPUS,clock-rate=48000,payload=%3 ! webrtc.")
            .arg(m_toneHz)
            .arg(m_silent ? 0.0 : toneVolume)
            .arg(payloadType);
    GError* error = nullptr;
    m_pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (!m_pipeline) {
        const std::string reason = error ? error->message : "unknown";
        g_clear_error(&error);
        throw std::runtime_error("cannot build the media pipeline: " + reason);
    }
    g_clear_error(&error);  // a pipeline can come back with a recoverable warning
    // Both lookups return references that this peer owns until close().
    m_webrtc = gst_bin_get_by_name(GST_BIN(m_pipeline), "webrtc");
    m_tone = gst_bin_get_by_name(GST_BIN(m_pipeline), "tone");
    disableUpnp(m_webrtc);
    // Handlers and the bus watch are attached before the pipeline starts playing, so no pad or
    // state change can slip by unnoticed.
    g_signal_connect(m_webrtc, "pad-added", G_CALLBACK(onPadAdded), nullptr);
    g_signal_connect(m_webrtc, "notify::ice-gathering-state", G_CALLBACK(onGatheringState), nullptr);

    GstBus* bus = gst_element_get_bus(m_pipeline);
    m_busWatch = gst_bus_add_watch(bus, &SimMediaPeer::onBusMessage, this);
    gst_object_unref(bus);
    gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
}

void SimMediaPeer::setRemoteDescription(const QString& sdp, bool isOffer) {
    GstSDPMessage* message = nullptr;
    gst_sdp_message_new(&message);
    const QByteArray text = sdp.toUtf8();
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.constData()),
                                     static_cast<guint>(text.size()), message) != GST_SDP_OK) {
        gst_sdp_message_free(message);
        fail(QStringLiteral("the remote description does not parse"));
        return;
    }
    if (!hasAudio(message)) {
        // The engine would accept it and then never gather, so nothing would ever settle.
        gst_sdp_message_free(message);
        fail(QStringLiteral("the remote description has no audio"));
        return;
    }
    // The new description takes over the parsed message, so from here freeing the description
    // frees both. The early returns above still own the message and free it themselves.
    GstWebRTCSessionDescription* description =
        gst_webrtc_session_description_new(isOffer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, message);
    g_signal_emit_by_name(m_webrtc, "set-remote-description", description,
                          checkedPromise(m_webrtc, isOffer ? onRemoteOfferSet : onRemoteSet));
    gst_webrtc_session_description_free(description);
}

// Static because GLib calls it with a plain pointer. Returning G_SOURCE_CONTINUE keeps the watch
// installed for the next message.
gboolean SimMediaPeer::onBusMessage(GstBus*, GstMessage* message, gpointer self) {
    static_cast<SimMediaPeer*>(self)->handleBusMessage(message);
    return G_SOURCE_CONTINUE;
}

void SimMediaPeer::handleBusMessage(GstMessage* message) {
    const GstStructure* structure = gst_message_get_structure(message);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ELEMENT:
        if (gst_structure_has_name(structure, "level")) {
            if (const auto rmsDb = rmsDbOf(structure)) {
                m_lastRmsDb = *rmsDb;
                // Decibels are turned back into power before adding, since levels in dB cannot be
                // averaged directly: -10 dB adds 0.1 and -20 dB adds 0.01. The sum and the window
                // count advance together, so their quotient is the mean power.
                m_receivedEnergy += std::pow(10.0, *rmsDb / 10.0);
                ++m_receivedWindows;
                // Latches: once a single window has exceeded the threshold, later silence does not
                // undo it.
                m_heardTone = m_heardTone || *rmsDb > heardThresholdDb;
            }
        }
        break;
    case GST_MESSAGE_APPLICATION:
        // Only the first completed gathering counts, so a description already handed out is not
        // replaced.
        if (gst_structure_has_name(structure, gatheredMessage) && !m_localDescription) {
            GstWebRTCSessionDescription* local = nullptr;
            g_object_get(m_webrtc, "local-description", &local, nullptr);
            if (local) {
                gchar* text = gst_sdp_message_as_text(local->sdp);
                m_localDescription = QString::fromUtf8(text);
                g_free(text);
                gst_webrtc_session_description_free(local);
                wakeWaiters();
            }
        } else if (gst_structure_has_name(structure, heardMessage)) {
            keepHeard(structure);
        } else if (gst_structure_has_name(structure, failureMessage)) {
            fail(QString::fromUtf8(gst_structure_get_string(structure, "reason")));
        }
        break;
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        fail(QString::fromUtf8(error ? error->message : "pipeline error"));
        g_clear_error(&error);
        break;
    }
    default:
        break;
    }
}

void SimMediaPeer::keepHeard(const GstStructure* structure) {
    GstBuffer* buffer = nullptr;
    // The recording flag is tested first, so when nothing is being recorded no buffer reference is
    // taken and none has to be released. A successful gst_structure_get returns a reference,
    // dropped at the end.
    if (!m_recording || !gst_structure_get(structure, "pcm", GST_TYPE_BUFFER, &buffer, nullptr) || !buffer) {
        return;
    }
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const std::size_t samples = map.size / sizeof(std::int16_t);
        // Capping the size before subtracting keeps the unsigned difference from wrapping. With
        // room for 100 samples left, a buffer of 960 bytes holds 480 samples and only its first
        // 100 are kept; with no room, none are.
        const std::size_t room = kLongestRecording - std::min(kLongestRecording, m_recorded.size());
        const auto* first = reinterpret_cast<const std::int16_t*>(map.data);
        m_recorded.insert(m_recorded.end(), first, first + std::min(samples, room));
        gst_buffer_unmap(buffer, &map);
    }
    gst_buffer_unref(buffer);
}

// The first reason is kept, since later failures are often just consequences of it. Waiters are
// woken either way.
void SimMediaPeer::fail(const QString& reason) {
    if (m_failure.isEmpty()) {
        m_failure = reason;
    }
    wakeWaiters();
}

void SimMediaPeer::wakeWaiters() {
    // The list is emptied before anyone is resumed. resume() runs the coroutine right here until
    // it next suspends, and it could add a new waiter, which would otherwise change the vector
    // during the loop.
    const auto waiting = std::exchange(m_waiting, {});
    for (const std::coroutine_handle<> handle : waiting) {
        handle.resume();
    }
}

}  // namespace zelmo::telsim
