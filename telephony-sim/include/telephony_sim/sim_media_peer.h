#pragma once

#include "telephony_sim/audio/tone_audio.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <gst/gst.h>

#include <coroutine>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace zelmo::telsim {

// The stand-in's audio end of one call, on GStreamer webrtcbin. It sends a known sine tone
// (audiotestsrc ! opusenc ! rtpopuspay) and measures what the remote side sends (depay, decode,
// level ! fakesink), so it needs no sound server.
//
// It never trickles: offer() and answer() give the local description only once ICE gathering has
// completed, so every local candidate is in it. Remote candidates may arrive either way, inside the
// remote description or one by one through addRemoteCandidate().
//
// The engine's threads never touch this object: they post application messages on the pipeline's
// bus, whose watch runs on the Qt event loop. close() removes that watch first, so nothing the engine
// does later reaches the object, and every operation after close() is a no-op.
class SimMediaPeer : public QObject {
    Q_OBJECT
public:
    // Received audio louder than this counts as hearing the remote side.
    static constexpr double heardThresholdDb = -40.0;

    explicit SimMediaPeer(double toneHz = 440.0, QObject* parent = nullptr);
    ~SimMediaPeer() override;

    // Applies the remote offer and gives the answer with all local candidates. The tone's Opus
    // payload type follows the offer's. Throws std::runtime_error when the offer does not parse, the
    // engine refuses it, or the media is closed before the answer is ready.
    QCoro::Task<QString> answer(QString offerSdp);
    // A full offer with all local candidates. Throws like answer().
    QCoro::Task<QString> offer();
    // Applies the remote answer to an offer made by offer().
    void acceptAnswer(const QString& answerSdp);
    // A trickled remote candidate ("candidate:..." or "a=candidate:...").
    void addRemoteCandidate(int mLineIndex, const QString& candidate);

    // Tone off (silent packets keep flowing) or back on.
    void setSilent(bool silent);
    // From now on keeps what arrives from the remote side (mono 16-bit PCM at ToneAudio::kRate, at most
    // an hour), as the provider's call recording hears it; recordedPcm() gives it, also after close().
    void startRecording() { m_recording = true; }
    const std::vector<std::int16_t>& recordedPcm() const { return m_recorded; }
    // Stops all media for good; idempotent. A pending offer() or answer() throws.
    void close();

    bool isSilent() const { return m_silent; }
    bool isClosed() const { return m_closed; }
    // The engine's last failure (a refused description, a pipeline error); empty when none.
    const QString& failure() const { return m_failure; }
    // The local description given by offer() or answer(); empty before.
    QString localDescription() const { return m_localDescription.value_or(QString()); }

    // What arrived from the remote side, measured in 50 ms windows of decoded audio.
    bool heardTone() const { return m_heardTone; }                // a window above heardThresholdDb
    double lastRmsDb() const { return m_lastRmsDb; }              // the latest window; -inf before any
    double receivedEnergy() const { return m_receivedEnergy; }    // sum of the windows' mean squares
    int receivedWindows() const { return m_receivedWindows; }

private:
    struct Settled;

    void start(int payloadType);
    QCoro::Task<QString> settledLocalDescription();
    void setRemoteDescription(const QString& sdp, bool isOffer);
    void handleBusMessage(GstMessage* message);
    void keepHeard(const GstStructure* structure);
    void fail(const QString& reason);
    void wakeWaiters();
    static gboolean onBusMessage(GstBus* bus, GstMessage* message, gpointer self);

    double m_toneHz;
    GstElement* m_pipeline = nullptr;
    GstElement* m_webrtc = nullptr;
    GstElement* m_tone = nullptr;
    unsigned m_busWatch = 0;
    bool m_silent = false;
    bool m_closed = false;
    QString m_failure;
    std::optional<QString> m_localDescription;
    std::vector<std::coroutine_handle<>> m_waiting;

    bool m_heardTone = false;
    double m_lastRmsDb = -std::numeric_limits<double>::infinity();
    double m_receivedEnergy = 0.0;
    int m_receivedWindows = 0;

    static constexpr std::size_t kLongestRecording = 3600u * ToneAudio::kRate;
    bool m_recording = false;
    std::vector<std::int16_t> m_recorded;
};

}  // namespace zelmo::telsim
