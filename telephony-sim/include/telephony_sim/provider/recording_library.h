#pragma once

#include "base/clock.h"
#include "telephony_sim/audio/tone_audio.h"
#include "telephony_sim/provider/provider_account.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrlQuery>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace zelmo::telsim {

// The call recordings the provider holds: those registered by tests and tools, kept in the account's
// "recordings" ({"<id>": {"duration_ms", "call_control_id", "created_at"}}), and, in the demo, every
// id starting with "demo-rec-", whose length and audio are made from the id (ToneAudio). A recording
// added with the audio a call carried plays that audio (kept in memory: after a restart of the
// stand-in it plays audio made from its id, like the others).
// Audio files are rendered when first asked for; the last few stay ready.
// Download links are signed like the provider's own short-lived links:
// "/recording_files/<id>/audio.<wav|mp3>?expires=<Unix s>&signature=<hex HMAC-SHA256>", keyed with a
// secret made at start, valid for 10 minutes.
class RecordingLibrary {
public:
    struct Recording {
        QString id;
        qint64 durationMs = 0;
        QString callControlId;
        QDateTime createdAt;
    };

    RecordingLibrary(ProviderAccount& account, Clock& clock);

    void setDemo(bool demo) { m_demo = demo; }
    // Ids are 1 to 128 of [A-Za-z0-9._:-], lengths up to an hour; false for anything else or when
    // saving failed.
    bool add(Recording recording, std::vector<std::int16_t> pcm = {});
    std::optional<Recording> find(const QString& id) const;

    // The signed path and query of the recording's download link.
    QString signedPath(const QString& id, ToneAudio::Format format) const;
    // The format a download request (the file name "audio.wav"/"audio.mp3" and the query) may fetch,
    // or nothing when the link is forged, altered or out of date.
    std::optional<ToneAudio::Format> verify(const QString& id, const QString& file, const QUrlQuery& query) const;
    // The recording's audio; empty when it could not be made.
    QByteArray audio(const Recording& recording, ToneAudio::Format format);

    static bool validId(const QString& id);

private:
    QByteArray signature(const QString& id, const QString& file, qint64 expires) const;

    ProviderAccount& m_account;
    Clock& m_clock;
    bool m_demo = false;
    QByteArray m_key;
    std::deque<std::pair<QString, QByteArray>> m_rendered;
    std::map<QString, std::vector<std::int16_t>> m_heard;
};

}  // namespace zelmo::telsim
