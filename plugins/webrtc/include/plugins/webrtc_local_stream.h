#pragma once

#include <QCborMap>
#include <QString>

namespace zelmo::plugins {

// A captured local stream with its one audio track. Capture itself runs inside each peer
// connection that sends the stream; this holds what those captures share: the input device, the
// processing switches and the track's enabled and stopped state.
class WebRtcLocalStream {
public:
    // Echo cancellation, noise suppression and automatic gain control (webrtcdsp).
    struct Processing {
        bool echoCancellation = true;
        bool noiseSuppression = true;
        bool autoGainControl = true;
        bool any() const { return echoCancellation || noiseSuppression || autoGainControl; }
    };

    WebRtcLocalStream(Processing processing, QString inputDevice, QString label);

    const QString& id() const { return m_id; }
    const QString& trackId() const { return m_trackId; }
    const Processing& processing() const { return m_processing; }
    const QString& inputDevice() const { return m_inputDevice; }
    void setInputDevice(const QString& device) { m_inputDevice = device; }
    // A disabled or stopped track sends silence.
    bool sendsSound() const { return m_enabled && !m_stopped; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void stop() { m_stopped = true; }

    // {streamId, tracks: [{id, kind, label, enabled}]}
    QCborMap toCbor() const;

private:
    QString m_id;
    QString m_trackId;
    Processing m_processing;
    QString m_inputDevice;
    QString m_label;
    bool m_enabled = true;
    bool m_stopped = false;
};

}  // namespace zelmo::plugins
