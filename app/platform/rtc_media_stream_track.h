#pragma once

#include <QCborValue>
#include <QCoroTask>
#include <QString>

#include <memory>

namespace zelmo {

class WebRtcClient;

// One track of a media stream held by the WebRTC plug-in. For a local track "enabled" decides
// whether the microphone or silence is sent; for a remote one the volume sets its playback level.
class RtcMediaStreamTrack {
public:
    RtcMediaStreamTrack(WebRtcClient& client, QString id, QString kind, QString label, bool enabled);
    // From the plug-in's {id, kind, label, enabled}.
    static std::shared_ptr<RtcMediaStreamTrack> fromCbor(WebRtcClient& client, const QCborValue& track);

    const QString& id() const { return m_id; }
    const QString& kind() const { return m_kind; }
    const QString& label() const { return m_label; }
    bool enabled() const { return m_enabled; }
    bool isAudio() const { return m_kind == QLatin1String("audio"); }

    // The flag changes at once, so a second toggle right after the first reads its outcome; the
    // plug-in follows in call order.
    QCoro::Task<> setEnabled(bool enabled);
    QCoro::Task<> setVolume(double volume);
    QCoro::Task<> stop();

private:
    WebRtcClient& m_client;
    QString m_id;
    QString m_kind;
    QString m_label;
    bool m_enabled = true;
};

}  // namespace zelmo
