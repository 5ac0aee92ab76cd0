/*
 * The constructor renders every clip up front and keeps the bytes; each upload then picks one by
 * index and posts it under a path made from bucket, name and the format's extension. A clip that
 * cannot be rendered ends construction with an exception, so uploads start only from a full set.
 */
#include "audio_store.h"

#include <chrono>
#include <stdexcept>

namespace zelmo::seed {

AudioStore::AudioStore(SeedHttp& http, QUrl backend, QByteArray serviceKey, const QByteArray& seed,
                       const std::vector<int>& seconds)
    : m_http(http), m_backend(std::move(backend)), m_serviceKey(std::move(serviceKey)) {
    using Format = telsim::ToneAudio::Format;
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        // Indexes 3, 7, 11 and so on become WAV; a list of fewer than four lengths gives only MP3.
        const Format format = i % 4 == 3 ? Format::wav : Format::mp3;
        QString error;
        // The index goes into the seed so that two clips of equal length still start from
        // different seeds.
        QByteArray bytes = telsim::ToneAudio::render(seed + QByteArray::number(static_cast<qulonglong>(i)),
                                                     std::chrono::seconds(seconds[i]), format, &error);
        if (bytes.isEmpty()) {
            throw std::runtime_error(("cannot make demo audio: " + error).toStdString());
        }
        m_clips.push_back(Clip{std::move(bytes), seconds[i], format});
    }
}

QCoro::Task<StoredAudio> AudioStore::store(QString bucket, QString name, std::size_t clip) {
    const Clip& audio = m_clips.at(clip);
    const QString path = name + QLatin1Char('.') + telsim::ToneAudio::extension(audio.format);
    QUrl url = m_backend;
    // Appended to the backend's own path, so a base URL with a path prefix keeps it.
    url.setPath(url.path() + QStringLiteral("/storage/v1/object/%1/%2").arg(bucket, path));
    SeedHttp::Headers headers{{QByteArrayLiteral("apikey"), m_serviceKey},
                              {QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + m_serviceKey},
                              {QByteArrayLiteral("Content-Type"), telsim::ToneAudio::contentType(audio.format)},
                              {QByteArrayLiteral("x-upsert"), QByteArrayLiteral("true")}};
    QCoro::Task<QByteArray> upload = m_http.post(url, std::move(headers), audio.bytes);
    co_await std::move(upload);
    co_return StoredAudio{path, audio.bytes.size(), audio.seconds, audio.format};
}

}  // namespace zelmo::seed
