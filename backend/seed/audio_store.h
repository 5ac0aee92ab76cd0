#pragma once

#include "seed_http.h"
#include "telephony_sim/audio/tone_audio.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <vector>

namespace zelmo::seed {

// A demo audio file as stored.
struct StoredAudio {
    QString path;  // the object's name inside its bucket
    qint64 size = 0;
    int seconds = 0;
    telsim::ToneAudio::Format format = telsim::ToneAudio::Format::mp3;
};

// Puts demo audio into the backend's private buckets through the gateway's storage API, as the
// service role (the one writer these buckets have). A few clips are rendered once and shared by the
// many objects, so seeding stays quick; uploads replace an object already there.
class AudioStore {
public:
    // `seconds` lists the lengths of the clips to render; every fourth clip is a WAV file, the
    // others MP3. Throws std::runtime_error when GStreamer cannot make them.
    AudioStore(SeedHttp& http, QUrl backend, QByteArray serviceKey, const QByteArray& seed, const std::vector<int>& seconds);

    std::size_t clipCount() const { return m_clips.size(); }
    // Stores clip `clip` as `<bucket>/<name>.<extension>`.
    QCoro::Task<StoredAudio> store(QString bucket, QString name, std::size_t clip);

private:
    struct Clip {
        QByteArray bytes;
        int seconds = 0;
        telsim::ToneAudio::Format format = telsim::ToneAudio::Format::mp3;
    };

    SeedHttp& m_http;
    QUrl m_backend;
    QByteArray m_serviceKey;
    std::vector<Clip> m_clips;
};

}  // namespace zelmo::seed
