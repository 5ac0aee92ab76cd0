/*
 * Runs one WebRTC call on a GStreamer pipeline and reports its events on a channel. create builds
 * the pipeline, connects the signals and starts it. Callbacks from GStreamer threads go through
 * post to the Qt thread, where the connection's maps and lists are used. Offers, answers,
 * descriptions and statistics are coroutines that wait on a GstPromiseAwaiter. addStream builds a
 * capture branch at once, but it is linked to webrtcbin only when the payload number can be
 * decided. close stops the pipeline, clears the pointers to it and releases the coroutines still
 * waiting.
 */
#include "plugins/webrtc_peer_connection.h"

#include "plugins/gst_elements.h"
#include "plugins/ice_server_uris.h"
#include "plugins/webrtc_capture_branch.h"
#include "plugins/webrtc_receive_branch.h"
#include "plugins/webrtc_session_description.h"
#include "plugins/webrtc_state_names.h"
#include "plugins/webrtc_stats_report.h"

#include <QCborArray>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QUuid>

#include <algorithm>
#include <initializer_list>

namespace zelmo::plugins {
namespace {

Q_LOGGING_CATEGORY(lcWebRtc, "zelmo.webrtc")

using Weak = std::weak_ptr<WebRtcPeerConnection>;

// Sent and received audio is Opus; the transceivers say so before any negotiation, so offers are
// made at once (without waiting for the capture to start) and answers pick Opus out of an offer.
// An offer needs a payload number; an answer must take the offerer's, so a remote offer clears it.
constexpr const char* kOpusCaps = "application/x-rtp,media=audio,encoding-name=OPUS,clock-rate=(int)48000,encoding-params=(string)2";
constexpr const char* kOpusOfferCaps =
    "application/x-rtp,media=audio,encoding-name=OPUS,clock-rate=(int)48000,encoding-params=(string)2,payload=(int)111";
// Must equal the payload in kOpusOfferCaps: the payloader stamps its packets with this number, and
// the offer announces it.
constexpr guint kOpusPayload = 111;

constexpr guint kJitterBufferMs = 60;
// Both speaker values are microseconds: a buffer of 60 ms, filled in periods of 10 ms.
constexpr gint64 kSpeakerBufferUs = 60000;
constexpr gint64 kSpeakerPeriodUs = 10000;
// ICE's lower bound for the pause between two connectivity checks (RFC 8445 allows 5 ms); libnice
// waits 20 ms, which with a handful of candidate pairs delays the connection by tens of ms.
constexpr guint kCheckPacingMs = 5;

// Reaches through webrtcbin's ICE object to the agent it wraps. Each property is looked up first,
// because using one that is absent makes GObject log a warning; if one is missing, the agent keeps
// its own pacing.
void paceConnectivityChecks(GstElement* webrtc) {
    GObject* ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    GObject* agent = nullptr;
    if (ice && g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent")) {
        g_object_get(ice, "agent", &agent, nullptr);
    }
    if (agent && g_object_class_find_property(G_OBJECT_GET_CLASS(agent), "stun-pacing-timer")) {
        g_object_set(agent, "stun-pacing-timer", kCheckPacingMs, nullptr);
    }
    // g_object_get returned a reference to each object, and either may be null.
    for (GObject* object : {agent, ice}) {
        if (object) {
            g_object_unref(object);
        }
    }
}

engine::ChannelError internalError(const QString& message) { return engine::ChannelError(QStringLiteral("internal"), message); }

QCborValue null() { return QCborValue(QCborValue::Null); }

void preferOpus(GstWebRTCRTPTransceiver* transceiver, const char* opusCaps = kOpusCaps) {
    GstCaps* caps = gst_caps_from_string(opusCaps);
    // The property takes its own reference, so the local one is dropped afterwards.
    g_object_set(transceiver, "codec-preferences", caps, nullptr);
    gst_caps_unref(caps);
}

// Runs inside webrtcbin's signal rather than through post, so that the preference is in place
// before the negotiation goes on. The default caps carry no payload number.
void onNewTransceiver(GstElement*, GstWebRTCRTPTransceiver* transceiver, gpointer) { preferOpus(transceiver); }

// A transceiver from an earlier offer of ours still asks for payload 111. If the remote side
// numbers Opus 96, those caps would not match its offer, so they are replaced by caps without a
// number.
void leavePayloadToOfferer(GstElement* webrtc) {
    GArray* transceivers = nullptr;
    g_signal_emit_by_name(webrtc, "get-transceivers", &transceivers);
    for (guint i = 0; transceivers && i < transceivers->len; ++i) {
        preferOpus(g_array_index(transceivers, GstWebRTCRTPTransceiver*, i));
    }
    if (transceivers) {
        g_array_unref(transceivers);
    }
}

// Each signal connection owns one heap-allocated weak pointer, deleted with its closure. A strong
// one would form a cycle: the connection holds the pipeline, and the pipeline's closures would
// hold the connection.
gpointer newWeak(const Weak& weak) { return new Weak(weak); }
void deleteWeak(gpointer data, GClosure* = nullptr) { delete static_cast<Weak*>(data); }
const Weak& weakOf(gpointer data) { return *static_cast<Weak*>(data); }

}  // namespace

// Queues a handler to the Qt thread. The weak pointer is locked there and not on the posting
// thread, so an event for a connection that is gone or closed by then is dropped, and a GStreamer
// thread never ends up holding the last reference. That matters because the destructor stops the
// pipeline, which a streaming thread must not do to itself. Handlers can therefore use m_webrtc
// and m_pipeline unchecked.
template <class Handler>
void WebRtcPeerConnection::post(const std::weak_ptr<WebRtcPeerConnection>& weak, Handler handler) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, handler = std::move(handler)]() mutable {
            if (const auto connection = weak.lock(); connection && !connection->isClosed()) {
                handler(*connection);
            }
        },
        Qt::QueuedConnection);
}

WebRtcPeerConnection::WebRtcPeerConnection(engine::BinaryMessenger& messenger, QString id)
    : m_id(std::move(id)), m_events(messenger, QStringLiteral("zelmo/webrtc/events/") + m_id) {
    m_events.setStreamHandler(
        [this](const QCborValue&, std::shared_ptr<engine::EventSink> sink) {
            m_sink = std::move(sink);
            // Events that arose before anyone listened go out first, in their original order. The
            // exchange empties the member before the loop starts.
            for (const QCborMap& event : std::exchange(m_unheard, {})) {
                m_sink->success(event);
            }
        },
        [this] { m_sink.reset(); });
}

// The order matters. connectSignals needs weak_from_this, which works only once a shared_ptr owns
// the object, so it cannot move into the constructor. The signals are connected before the
// pipeline plays, so that early state changes are not missed.
std::shared_ptr<WebRtcPeerConnection> WebRtcPeerConnection::create(engine::BinaryMessenger& messenger, const Settings& settings) {
    std::shared_ptr<WebRtcPeerConnection> connection(new WebRtcPeerConnection(messenger, settings.id));
    connection->build(settings);
    connection->connectSignals();
    // Throwing gives up the sole reference, and the destructor's close then takes the pipeline
    // down.
    if (gst_element_set_state(connection->m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        throw internalError(QStringLiteral("the media pipeline does not start"));
    }
    return connection;
}

WebRtcPeerConnection::~WebRtcPeerConnection() { close(); }

void WebRtcPeerConnection::build(const Settings& settings) {
    m_pipeline = gst_pipeline_new(("webrtc-" + m_id).toUtf8().constData());
    m_webrtc = GstElements::make("webrtcbin", QStringLiteral("webrtc"));
    // All media share one transport, so ICE has a single connection to set up.
    gst_util_set_object_arg(G_OBJECT(m_webrtc), "bundle-policy", "max-bundle");
    // Every millisecond buffered here delays the far end's voice, the first word of a call included:
    // 60 ms, the usual fixed jitter buffer of desktop softphones, absorbs the jitter of a sound path.
    g_object_set(m_webrtc, "latency", kJitterBufferMs, nullptr);
    paceConnectivityChecks(m_webrtc);
    IceServerUris::apply(m_webrtc, settings.iceServers);
    // The bin owns webrtcbin from here on. m_webrtc is a plain pointer, valid only as long as the
    // pipeline, and close clears the two together.
    gst_bin_add(GST_BIN(m_pipeline), m_webrtc);

    // The echo canceller needs its reference probe from the start, so the playback tail exists
    // before any remote stream does; receive branches join its mixer.
    GstElement* probe = GstElements::make("webrtcechoprobe", echoProbeName());
    GstElement* speaker = GstElements::make("pulsesink", QStringLiteral("speaker"));
    // The sink's default 200 ms of buffering suits media players; a call plays at the latency of a
    // telephone, which the echo canceller's reference follows as well.
    g_object_set(speaker, "buffer-time", kSpeakerBufferUs, "latency-time", kSpeakerPeriodUs, nullptr);
    if (!settings.outputDevice.isEmpty()) {
        g_object_set(speaker, "device", settings.outputDevice.toUtf8().constData(), nullptr);
    }
    // The probe sits behind the mixer and right before the speaker, so the echo reference is the
    // mixed sound as it is about to be played.
    GstElements::chain(m_pipeline, {GstElements::make("audiomixer", QLatin1String(WebRtcReceiveBranch::kMixer)),
                                    GstElements::make("audioconvert"), GstElements::make("audioresample"), probe, speaker});
}

void WebRtcPeerConnection::connectSignals() {
    const Weak weak = weak_from_this();
    // The value is read on the notifying thread and travels with the event; reading it later on
    // the Qt thread could skip a state that lasted only briefly.
    for (const char* property : {"signaling-state", "ice-gathering-state", "ice-connection-state", "connection-state"}) {
        // The unary plus turns the captureless lambda into a plain function pointer, which
        // G_CALLBACK can cast.
        g_signal_connect_data(
            m_webrtc, (QByteArrayLiteral("notify::") + property).constData(),
            G_CALLBACK(+[](GObject* webrtc, GParamSpec* property, gpointer data) {
                int value = 0;
                g_object_get(webrtc, property->name, &value, nullptr);
                post(weakOf(data), [name = QString::fromUtf8(property->name), value](WebRtcPeerConnection& self) { self.onStateChanged(name, value); });
            }),
            newWeak(weak), &deleteWeak, GConnectFlags());
    }
    g_signal_connect_data(
        m_webrtc, "on-ice-candidate", G_CALLBACK(+[](GstElement*, guint mline, gchar* candidate, gpointer data) {
            // The candidate string belongs to the signal emission, so it is copied into a QString
            // before the event is queued.
            post(weakOf(data), [mline, text = QString::fromUtf8(candidate)](WebRtcPeerConnection& self) { self.onIceCandidate(mline, text); });
        }),
        newWeak(weak), &deleteWeak, GConnectFlags());
    g_signal_connect(m_webrtc, "on-new-transceiver", G_CALLBACK(&onNewTransceiver), nullptr);
    g_signal_connect_data(m_webrtc, "pad-added", G_CALLBACK(&onPadAdded), newWeak(weak), &deleteWeak, GConnectFlags());
    g_signal_connect_data(m_webrtc, "pad-removed", G_CALLBACK(&onPadRemoved), newWeak(weak), &deleteWeak, GConnectFlags());

    GstBus* bus = gst_element_get_bus(m_pipeline);
    // The handler runs on the thread that posts the message, so no GLib main loop has to watch the
    // bus.
    gst_bus_set_sync_handler(bus, &onBusMessage, newWeak(weak), [](gpointer data) { deleteWeak(data); });
    gst_object_unref(bus);
}

// GStreamer thread: the receive branch is linked right here, before the pad carries data.
void WebRtcPeerConnection::onPadAdded(GstElement* webrtc, GstPad* pad, gpointer data) {
    // The sink pads requested for local streams raise this signal as well; only source pads carry
    // remote media. The parent comes with a reference, released once the branch is built.
    GstElement* pipeline = GST_PAD_DIRECTION(pad) == GST_PAD_SRC ? GST_ELEMENT(gst_element_get_parent(webrtc)) : nullptr;
    if (!pipeline) {
        return;
    }
    const QString branch = WebRtcReceiveBranch::build(pipeline, pad, [weak = weakOf(data)] {
        post(weak, [](WebRtcPeerConnection& self) {
            // The exchange flips the flag once for the whole connection: the first call emits the
            // event, and later ones, from other branches too, emit nothing.
            if (!std::exchange(self.m_remoteAudioStarted, true)) {
                self.emitEvent(QCborMap{{QStringLiteral("type"), QStringLiteral("remoteAudioStarted")}});
            }
        });
    });
    gst_object_unref(pipeline);
    // An empty name means no branch was built, so there is no stream to announce.
    if (!branch.isEmpty()) {
        post(weakOf(data), [branch](WebRtcPeerConnection& self) { self.onRemoteStreamAdded(branch); });
    }
}

// The branch name is taken from the pad while the signal still guarantees that the pad exists. The
// branch itself is dismantled later, on the Qt thread.
void WebRtcPeerConnection::onPadRemoved(GstElement*, GstPad* pad, gpointer data) {
    if (const QString branch = WebRtcReceiveBranch::branchOf(pad); !branch.isEmpty()) {
        post(weakOf(data), [branch](WebRtcPeerConnection& self) { self.onRemoteStreamRemoved(branch); });
    }
}

GstBusSyncReply WebRtcPeerConnection::onBusMessage(GstBus*, GstMessage* message, gpointer data) {
    const GstStructure* structure = gst_message_get_structure(message);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT && structure && gst_structure_has_name(structure, "level")) {
        // Name and values are extracted here because the message is not kept for the Qt thread.
        // The element name later selects the totals in m_levels.
        post(weakOf(data), [element = QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))),
                            interval = WebRtcAudioLevel::read(structure)](WebRtcPeerConnection& self) { self.onLevel(element, interval); });
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        qCWarning(lcWebRtc) << "media error in" << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << ":" << (error ? error->message : "");
        g_clear_error(&error);
    }
    return GST_BUS_DROP;
}

// Keeps a copy of each awaiter in m_pending so that close can release its coroutine. Settled ones
// are swept out on the next start, which keeps the list from growing with every call.
GstPromiseAwaiter WebRtcPeerConnection::startPromise() {
    std::erase_if(m_pending, [](const GstPromiseAwaiter& pending) { return pending.settled(); });
    GstPromiseAwaiter awaiter;
    m_pending.push_back(awaiter);
    return awaiter;
}

QCoro::Task<QCborValue> WebRtcPeerConnection::createOffer() {
    // webrtcbin makes the offer from the transceivers it has, so waiting streams must be attached
    // first. The null offer means that this side picks the payload number.
    attachWaitingStreams(nullptr);
    return createDescription("create-offer", "offer");
}

// Nothing is attached here: applyDescription has already done so when it set the remote offer.
QCoro::Task<QCborValue> WebRtcPeerConnection::createAnswer() { return createDescription("create-answer", "answer"); }

QCoro::Task<QCborValue> WebRtcPeerConnection::createDescription(const char* signal, const char* field) {
    // The coroutine frame keeps the connection alive across the wait, so members can be used
    // afterwards even if the owner has let go of it.
    const auto self = shared_from_this();
    GstPromiseAwaiter awaiter = startPromise();
    g_signal_emit_by_name(m_webrtc, signal, nullptr, awaiter.promise());
    const GstPromiseAwaiter::Outcome outcome = co_await awaiter;
    // close abandons the wait, which resumes here without a reply. Checking this before the reply
    // makes closing give null rather than an error, and keeps the cleared m_webrtc out of use.
    if (isClosed()) {
        co_return null();
    }
    GstWebRTCSessionDescription* description = nullptr;
    // The getter hands out a copy of the description, freed below once it is converted. A reply
    // without the field counts as a failure, with the reply's error text if it has one.
    if (!outcome.replied() ||
        !gst_structure_get(outcome.reply.get(), field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr)) {
        throw internalError(QStringLiteral("cannot create the %1: %2").arg(QLatin1String(field), outcome.errorText()));
    }
    const QCborValue out = WebRtcSessionDescription::toCbor(description);
    gst_webrtc_session_description_free(description);
    co_return out;
}

QCoro::Task<QCborValue> WebRtcPeerConnection::setLocalDescription(QCborValue description) {
    return applyDescription("set-local-description", std::move(description));
}

QCoro::Task<QCborValue> WebRtcPeerConnection::setRemoteDescription(QCborValue description) {
    return applyDescription("set-remote-description", std::move(description));
}

QCoro::Task<QCborValue> WebRtcPeerConnection::applyDescription(const char* signal, QCborValue description) {
    const auto self = shared_from_this();
    const SessionDescriptionPtr parsed = WebRtcSessionDescription::fromCbor(description);
    // Has to happen before the signal, so that the offer meets caps without a payload number of
    // our own.
    if (parsed->type == GST_WEBRTC_SDP_TYPE_OFFER && g_str_equal(signal, "set-remote-description")) {
        leavePayloadToOfferer(m_webrtc);
    }
    GstPromiseAwaiter awaiter = startPromise();
    g_signal_emit_by_name(m_webrtc, signal, parsed.get(), awaiter.promise());
    const GstPromiseAwaiter::Outcome outcome = co_await awaiter;
    if (isClosed()) {
        co_return null();
    }
    // The two failures have different codes: a promise that ends without a reply is "internal",
    // while a reply that carries an error is "bad_description" with webrtcbin's text.
    if (!outcome.replied()) {
        throw internalError(QStringLiteral("the description was not applied"));
    }
    if (const QString error = outcome.errorText(); !error.isEmpty()) {
        throw engine::ChannelError(QStringLiteral("bad_description"), error);
    }
    // Only now does webrtcbin know the offered sections that waiting streams can join. This is
    // done before the caller gets its result, so an answer created next includes them.
    if (parsed->type == GST_WEBRTC_SDP_TYPE_OFFER && g_str_equal(signal, "set-remote-description")) {
        attachWaitingStreams(parsed.get());
    }
    co_return null();
}

QCoro::Task<QCborValue> WebRtcPeerConnection::stats() {
    const auto self = shared_from_this();
    GstPromiseAwaiter awaiter = startPromise();
    g_signal_emit_by_name(m_webrtc, "get-stats", nullptr, awaiter.promise());
    const GstPromiseAwaiter::Outcome outcome = co_await awaiter;
    // A closed connection still returns a reports array, just an empty one.
    if (isClosed()) {
        co_return QCborMap{{QStringLiteral("reports"), QCborArray()}};
    }
    if (!outcome.replied()) {
        throw internalError(QStringLiteral("no statistics"));
    }
    // Holds pointers into m_levels. They stay valid because nothing suspends between here and
    // fromGst, so no level or removal event can run in between.
    WebRtcStatsReport::Levels levels;
    for (const RemoteStream& remote : m_remoteStreams) {
        if (const auto it = m_levels.find(WebRtcReceiveBranch::elementName(remote.branch, "level")); it != m_levels.end()) {
            levels.inbound = &it->second;
        }
    }
    for (const auto& [streamId, captured] : m_capturedStreams) {
        const auto it = m_levels.find(WebRtcCaptureBranch::elementName(streamId, "level"));
        // A stream whose meter has not reported yet is listed all the same, with a null level.
        levels.sources.push_back({streamId, captured.trackId, it != m_levels.end() ? &it->second : nullptr});
    }
    co_return QCborMap{{QStringLiteral("reports"), WebRtcStatsReport::fromGst(outcome.reply.get(), levels)}};
}

QCborValue WebRtcPeerConnection::localDescription() const {
    GstWebRTCSessionDescription* description = nullptr;
    // The property getter returns a copy that has to be freed, or null as long as no description
    // is set. It reads webrtcbin directly, so the connection must still be open.
    g_object_get(m_webrtc, "local-description", &description, nullptr);
    const QCborValue out = WebRtcSessionDescription::toCbor(description);
    if (description) {
        gst_webrtc_session_description_free(description);
    }
    return out;
}

QCborValue WebRtcPeerConnection::remoteDescription() const {
    GstWebRTCSessionDescription* description = nullptr;
    g_object_get(m_webrtc, "remote-description", &description, nullptr);
    const QCborValue out = WebRtcSessionDescription::toCbor(description);
    if (description) {
        gst_webrtc_session_description_free(description);
    }
    return out;
}

void WebRtcPeerConnection::addCandidate(const QCborValue& candidate) {
    const QString text = candidate[QStringLiteral("candidate")].toString();
    if (text.isEmpty()) {
        return; // the end of the remote candidates: nothing to hand over
    }
    // An optional, because 0 is a valid section and cannot also stand for "none".
    std::optional<guint> mline;
    // The index takes precedence over the mid. A missing or negative one, such as -1, leads to the
    // mid, which is looked up in the remote description.
    if (const QCborValue index = candidate[QStringLiteral("sdpMLineIndex")]; index.isInteger() && index.toInteger() >= 0) {
        mline = static_cast<guint>(index.toInteger());
    } else if (const QCborValue mid = candidate[QStringLiteral("sdpMid")]; mid.isString()) {
        GstWebRTCSessionDescription* remote = nullptr;
        g_object_get(m_webrtc, "remote-description", &remote, nullptr);
        mline = WebRtcSessionDescription::mlineOf(remote, mid.toString());
        if (remote) {
            gst_webrtc_session_description_free(remote);
        }
    }
    if (!mline) {
        throw engine::ChannelError(QStringLiteral("bad_arguments"), QStringLiteral("the candidate names no media section"));
    }
    g_signal_emit_by_name(m_webrtc, "add-ice-candidate", *mline, text.toUtf8().constData());
}

void WebRtcPeerConnection::addStream(const WebRtcLocalStream& stream) {
    // Adding the same stream again does nothing, since its element names would clash in the
    // pipeline.
    if (m_capturedStreams.contains(stream.id())) {
        return;
    }
    WebRtcCaptureBranch::build(m_pipeline, stream, echoProbeName());
    // The empty string is the sink pad's name and marks the stream as waiting;
    // attachWaitingStreams fills it in once the branch is linked.
    m_capturedStreams.emplace(stream.id(), CapturedStream{stream.trackId(), QString(), stream.inputDevice()});

    // Before the first negotiation it is not known yet whether this side offers or answers, which
    // decides the payload number; the stream waits for createOffer or the remote offer.
    GstWebRTCSignalingState signaling = GST_WEBRTC_SIGNALING_STATE_STABLE;
    GstWebRTCSessionDescription* local = nullptr;
    GstWebRTCSessionDescription* remote = nullptr;
    g_object_get(m_webrtc, "signaling-state", &signaling, "local-description", &local, "remote-description", &remote, nullptr);
    // With a remote offer open, the stream joins one of its sections. With any description set
    // otherwise, negotiation has begun and the stream is attached with our own payload number.
    // With neither, it waits.
    if (signaling == GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_OFFER) {
        attachWaitingStreams(remote);
    } else if (local || remote) {
        attachWaitingStreams(nullptr);
    }
    // The getter returned copies. They are freed only here because attachWaitingStreams reads the
    // remote one.
    for (GstWebRTCSessionDescription* description : {local, remote}) {
        if (description) {
            gst_webrtc_session_description_free(description);
        }
    }
}

// Links each capture branch that has no sink pad yet to webrtcbin. A non-null offer means this
// side answers and fits its streams into the offered sections; null means this side will offer. A
// stream that fails is logged and stays waiting, so the next call tries it again.
void WebRtcPeerConnection::attachWaitingStreams(const GstWebRTCSessionDescription* offer) {
    for (auto& [streamId, captured] : m_capturedStreams) {
        if (!captured.sinkPad.isEmpty()) {
            continue;
        }
        // Answering: the stream takes the offered audio section that nothing sends on yet, and
        // the offerer's payload number.
        QString padName = QStringLiteral("sink_%u");
        guint payload = kOpusPayload;
        for (guint i = 0; offer && i < gst_sdp_message_medias_len(offer->sdp); ++i) {
            // Pad numbers stand for media sections. Take an offer with video in 0 and audio in 1
            // and 2: the first stream skips 0 and takes sink_1; for the second stream sink_1
            // exists already, so it gets sink_2.
            const QString candidate = QStringLiteral("sink_%1").arg(i);
            GstPad* existing = gst_element_get_static_pad(m_webrtc, candidate.toUtf8().constData());
            const bool audio = g_strcmp0(gst_sdp_media_get_media(gst_sdp_message_get_media(offer->sdp, i)), "audio") == 0;
            if (existing) {
                gst_object_unref(existing);
            } else if (audio) {
                padName = candidate;
                payload = WebRtcSessionDescription::opusPayloadOf(offer, i).value_or(kOpusPayload);
                break;
            }
        }
        GstElement* payloader = element(WebRtcCaptureBranch::elementName(streamId, "pay"));
        GstPad* sinkPad = gst_element_request_pad_simple(m_webrtc, padName.toUtf8().constData());
        if (!payloader || !sinkPad) {
            qCWarning(lcWebRtc) << "webrtcbin refused a local stream";
            // Either lookup may have succeeded alone, so whichever reference was obtained is given
            // back.
            for (gpointer object : {static_cast<gpointer>(payloader), static_cast<gpointer>(sinkPad)}) {
                if (object) {
                    gst_object_unref(object);
                }
            }
            continue;
        }
        // Packets must carry the number negotiated for their section, or the receiver cannot tell
        // which codec they hold.
        g_object_set(payloader, "pt", payload, nullptr);
        GstWebRTCRTPTransceiver* transceiver = nullptr;
        g_object_get(sinkPad, "transceiver", &transceiver, nullptr);
        if (transceiver) {
            preferOpus(transceiver, offer ? kOpusCaps : kOpusOfferCaps);
            // One section serves both directions, so the far end's audio can arrive on the
            // transceiver that sends ours.
            g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, nullptr);
            gst_object_unref(transceiver);
        }
        GstPad* payloaderSrc = gst_element_get_static_pad(payloader, "src");
        gst_pad_link(payloaderSrc, sinkPad);
        gst_object_unref(payloaderSrc);
        gst_object_unref(payloader);
        // The recorded name marks the stream as attached and lets removeStream find its
        // transceiver.
        captured.sinkPad = QString::fromUtf8(GST_PAD_NAME(sinkPad));
        gst_object_unref(sinkPad);
    }
    // Elements added to a running pipeline do not start by themselves. Doing this after the
    // linking matters: a source that pushes into an unlinked pad stops with an error.
    gst_bin_sync_children_states(GST_BIN(m_pipeline));
}

// What happens depends on whether the branch was ever linked: an unlinked one is deleted along
// with its entry, a linked one stays in place and is only silenced. An unknown id is ignored.
void WebRtcPeerConnection::removeStream(const QString& streamId) {
    const auto it = m_capturedStreams.find(streamId);
    if (it == m_capturedStreams.end()) {
        return;
    }
    if (it->second.sinkPad.isEmpty()) {
        // Never negotiated: the capture simply goes away.
        GstElements::removeByPrefix(m_pipeline, WebRtcCaptureBranch::elementName(streamId, ""));
        m_capturedStreams.erase(it);
        return;
    }
    // The sender stays (webrtcbin cannot drop one) but goes silent, and the next negotiation
    // offers to receive only.
    if (GstElement* mute = element(WebRtcCaptureBranch::elementName(streamId, "mute"))) {
        g_object_set(mute, "mute", TRUE, nullptr);
        gst_object_unref(mute);
    }
    GstPad* sinkPad = gst_element_get_static_pad(m_webrtc, it->second.sinkPad.toUtf8().constData());
    if (sinkPad) {
        GstWebRTCRTPTransceiver* transceiver = nullptr;
        g_object_get(sinkPad, "transceiver", &transceiver, nullptr);
        if (transceiver) {
            g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, nullptr);
            gst_object_unref(transceiver);
        }
        gst_object_unref(sinkPad);
    }
}

// Carries a changed mute state or input device over to the running branch. The processing flags
// are not looked at here; they take effect when the branch is built.
void WebRtcPeerConnection::updateStream(const WebRtcLocalStream& stream) {
    if (!m_capturedStreams.contains(stream.id())) {
        return;
    }
    if (GstElement* mute = element(WebRtcCaptureBranch::elementName(stream.id(), "mute"))) {
        g_object_set(mute, "mute", !stream.sendsSound(), nullptr);
        gst_object_unref(mute);
    }
    // pulsesrc moves a running capture to another device; "the default" is no device to move to.
    CapturedStream& captured = m_capturedStreams.at(stream.id());
    // With "usb" in use, an empty device changes nothing and "usb" stays recorded, so a later
    // request for "usb" is recognised as no change.
    if (captured.inputDevice == stream.inputDevice() || stream.inputDevice().isEmpty()) {
        return;
    }
    captured.inputDevice = stream.inputDevice();
    if (GstElement* source = element(WebRtcCaptureBranch::elementName(stream.id(), "source"))) {
        g_object_set(source, "device", stream.inputDevice().toUtf8().constData(), nullptr);
        gst_object_unref(source);
    }
}

// Returns a new reference that the caller must release, or null when the track is unknown or its
// element is not found.
GstElement* WebRtcPeerConnection::remoteVolume(const QString& trackId) const {
    const auto remote = std::find_if(m_remoteStreams.begin(), m_remoteStreams.end(),
                                     [&](const RemoteStream& stream) { return stream.trackId == trackId; });
    return remote == m_remoteStreams.end() ? nullptr : element(WebRtcReceiveBranch::elementName(remote->branch, "volume"));
}

void WebRtcPeerConnection::setRemoteTrackVolume(const QString& trackId, double volume) {
    if (GstElement* element = remoteVolume(trackId)) {
        // The volume element's range is 0 to 10, with 1 leaving the sound as it is; a request for
        // 12 is set as 10.
        g_object_set(element, "volume", std::clamp(volume, 0.0, 10.0), nullptr);
        gst_object_unref(element);
    }
}

void WebRtcPeerConnection::setRemoteTrackEnabled(const QString& trackId, bool enabled) {
    if (GstElement* element = remoteVolume(trackId)) {
        // Uses mute instead of volume 0, so the volume set for the track survives disabling and
        // enabling it.
        g_object_set(element, "mute", !enabled, nullptr);
        gst_object_unref(element);
    }
}

void WebRtcPeerConnection::setOutputDevice(const QString& device) {
    // pulsesink moves a playing stream to the new device.
    GstElement* speaker = device.isEmpty() ? nullptr : element(QStringLiteral("speaker"));
    // An empty device leaves the speaker where it is, as does a closed connection, for which
    // element returns null.
    if (speaker) {
        g_object_set(speaker, "device", device.toUtf8().constData(), nullptr);
        gst_object_unref(speaker);
    }
}

// Can be called repeatedly, and the destructor calls it too. The steps are ordered: pointers
// first, then the bus handler, the pipeline, the waiting coroutines, and the event stream at the
// end.
void WebRtcPeerConnection::close() {
    if (isClosed()) {
        return;
    }
    // Cleared before the teardown starts, so that element finds nothing in a pipeline that is
    // going away.
    GstElement* pipeline = std::exchange(m_pipeline, nullptr);
    m_webrtc = nullptr;
    GstBus* bus = gst_element_get_bus(pipeline);
    // Removed before the state change, so messages from the shutdown are not turned into events.
    // It also deletes the handler's weak pointer.
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    // An element must be in the NULL state before its last reference goes. This call also waits
    // for the streaming threads to stop.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    // A stopped webrtcbin may leave its promises unanswered, which would suspend their coroutines
    // for good. abandon only queues the resumption, so they continue after close has returned and
    // find the connection closed.
    for (const GstPromiseAwaiter& pending : std::exchange(m_pending, {})) {
        pending.abandon();
    }
    m_unheard.clear();
    if (m_sink) {
        m_sink->endOfStream();
        m_sink.reset();
    }
}

QString WebRtcPeerConnection::echoProbeName() const { return QStringLiteral("echo-") + m_id; }

// The lookup returns a new reference, which callers release; a closed connection or an unknown
// name gives null.
GstElement* WebRtcPeerConnection::element(const QString& name) const {
    return m_pipeline ? gst_bin_get_by_name(GST_BIN(m_pipeline), name.toUtf8().constData()) : nullptr;
}

// Without an active listener the event is kept in order, and the stream handler set in the
// constructor delivers it once someone listens.
void WebRtcPeerConnection::emitEvent(const QCborMap& event) {
    if (m_sink && m_sink->isActive()) {
        m_sink->success(event);
    } else {
        m_unheard.push_back(event);
    }
}

void WebRtcPeerConnection::onStateChanged(const QString& property, int value) {
    // try_emplace leaves an existing entry as it is, so both the first value and a changed one get
    // through. Of the notifications 1, 1, 2, the first and the last are reported.
    const auto [it, inserted] = m_states.try_emplace(property, value);
    if (!inserted && it->second == value) {
        return;
    }
    it->second = value;
    // A null candidate tells the listener that no more will follow, as in browsers. It goes out
    // ahead of the state event.
    if (property == QLatin1String("ice-gathering-state") && value == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE) {
        emitEvent(QCborMap{{QStringLiteral("type"), QStringLiteral("iceCandidate")}, {QStringLiteral("candidate"), null()}});
    }
    emitEvent(QCborMap{{QStringLiteral("type"), WebRtcStateNames::eventType(property)},
                       {QStringLiteral("state"), WebRtcStateNames::state(property, value)}});
}

void WebRtcPeerConnection::onIceCandidate(guint mlineIndex, const QString& candidate) {
    GstWebRTCSessionDescription* local = nullptr;
    // The signal supplies only the section's index, so the mid that goes with it is looked up in
    // the local description.
    g_object_get(m_webrtc, "local-description", &local, nullptr);
    const QString mid = WebRtcSessionDescription::midOf(local, mlineIndex);
    if (local) {
        gst_webrtc_session_description_free(local);
    }
    emitEvent(QCborMap{{QStringLiteral("type"), QStringLiteral("iceCandidate")},
                       {QStringLiteral("candidate"), QCborMap{{QStringLiteral("candidate"), candidate},
                                                              {QStringLiteral("sdpMid"), mid},
                                                              {QStringLiteral("sdpMLineIndex"), static_cast<qint64>(mlineIndex)}}}});
}

void WebRtcPeerConnection::onRemoteStreamAdded(const QString& branch) {
    // The ids are random and known only on this side; the branch name ties them to the pipeline
    // elements.
    RemoteStream remote{QUuid::createUuid().toString(QUuid::WithoutBraces), QUuid::createUuid().toString(QUuid::WithoutBraces), branch};
    // Stored before the event goes out, so a listener can use the track id at once.
    m_remoteStreams.push_back(remote);
    const QCborMap track{{QStringLiteral("id"), remote.trackId},
                         {QStringLiteral("kind"), QStringLiteral("audio")},
                         {QStringLiteral("label"), QStringLiteral("remote audio")},
                         {QStringLiteral("enabled"), true}};
    emitEvent(QCborMap{{QStringLiteral("type"), QStringLiteral("addStream")},
                       {QStringLiteral("streamId"), remote.streamId},
                       {QStringLiteral("tracks"), QCborArray{track}}});
}

void WebRtcPeerConnection::onRemoteStreamRemoved(const QString& branch) {
    const auto remote = std::find_if(m_remoteStreams.begin(), m_remoteStreams.end(),
                                     [&](const RemoteStream& stream) { return stream.branch == branch; });
    // A branch that was never announced, or is already removed, has no entry and raises no event.
    if (remote == m_remoteStreams.end()) {
        return;
    }
    // Copied because the erase destroys the entry, while the event still needs the id.
    const QString streamId = remote->streamId;
    m_remoteStreams.erase(remote);
    // Dropped with the branch, so that a later one of the same name starts counting from zero.
    m_levels.erase(WebRtcReceiveBranch::elementName(branch, "level"));
    WebRtcReceiveBranch::remove(m_pipeline, branch);
    emitEvent(QCborMap{{QStringLiteral("type"), QStringLiteral("removeStream")}, {QStringLiteral("streamId"), streamId}});
}

// The first message from an element creates its totals. The key is the full element name, the same
// one that stats composes from the branch or stream id.
void WebRtcPeerConnection::onLevel(const QString& element, const WebRtcAudioLevel::Interval& interval) { m_levels[element].add(interval); }

}  // namespace zelmo::plugins
