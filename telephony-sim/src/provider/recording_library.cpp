/*
 * Keeps recordings and serves their audio behind signed links that expire. The metadata lives in
 * the account's JSON under "recordings", while samples passed to add() and recently made files
 * stay in memory. find() turns an id into a Recording, signedPath() makes a link for it, verify()
 * checks a link that comes back, and audio() encodes the kept samples or renders a sound from the
 * id. A link holds only for the object that signed it, because the key is drawn at construction.
 */
#include "telephony_sim/provider/recording_library.h"

#include <base/constant_time.h>

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <chrono>

namespace zelmo::telsim {
namespace {

constexpr qint64 kLinkSeconds = 600;
constexpr std::size_t kRenderedKept = 6;
constexpr qint64 kLongestMs = 60 * 60 * 1000;

QString fileName(ToneAudio::Format format) {
    return QStringLiteral("audio.") + ToneAudio::extension(format);
}

// Compares with the names fileName() makes, so links are built and read by the same rule.
std::optional<ToneAudio::Format> formatOf(const QString& file) {
    for (const ToneAudio::Format format : {ToneAudio::Format::wav, ToneAudio::Format::mp3}) {
        if (file == fileName(format)) {
            return format;
        }
    }
    return std::nullopt;
}

}  // namespace

RecordingLibrary::RecordingLibrary(ProviderAccount& account, Clock& clock)
    : m_account(account), m_clock(clock), m_key(32, '\0') {
    // fillRange counts 32-bit words, so 8 of them fill the 32 bytes; a key size that is not a
    // multiple of 4 would leave its last bytes zero.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(m_key.data()), m_key.size() / 4);
}

bool RecordingLibrary::validId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._:-]{1,128}$"));
    return pattern.match(id).hasMatch();
}

// Refuses a bad id or a length outside 1 ms to one hour before anything is stored; otherwise the
// result is that of the account update. Adding a known id again replaces its entry.
bool RecordingLibrary::add(Recording recording, std::vector<std::int16_t> pcm) {
    if (!validId(recording.id) || recording.durationMs <= 0 || recording.durationMs > kLongestMs) {
        return false;
    }
    if (!recording.createdAt.isValid()) {
        recording.createdAt = m_clock.now();
    }
    if (!pcm.empty()) {
        m_heard[recording.id] = std::move(pcm);
    }
    return m_account.update([&recording](Json& data) {
        Json& recordings = data["recordings"];
        // Indexing a string or an array by name would throw, so anything but an object is replaced
        // by an empty one.
        if (!recordings.is_object()) {
            recordings = Json::object();
        }
        recordings[recording.id.toStdString()] =
            Json{{"duration_ms", recording.durationMs},
                 {"call_control_id", recording.callControlId.isEmpty() ? Json(nullptr) : Json(recording.callControlId.toStdString())},
                 {"created_at", recording.createdAt.toUTC().toString(Qt::ISODateWithMs).toStdString()}};
    });
}

std::optional<RecordingLibrary::Recording> RecordingLibrary::find(const QString& id) const {
    if (!validId(id)) {
        return std::nullopt;
    }
    const Json recordings = m_account.data().value("recordings", Json::object());
    const auto found = recordings.is_object() ? recordings.find(id.toStdString()) : recordings.end();
    if (found != recordings.end() && found->is_object()) {
        // Each field is checked for its type, so a wrong or missing one gives 0, an empty string
        // or an invalid time instead of an exception.
        const Json duration = found->value("duration_ms", Json());
        const Json control = found->value("call_control_id", Json());
        const Json created = found->value("created_at", Json());
        return Recording{id, duration.is_number_integer() ? duration.get<qint64>() : 0,
                         control.is_string() ? QString::fromStdString(control.get<std::string>()) : QString(),
                         created.is_string() ? QDateTime::fromString(QString::fromStdString(created.get<std::string>()), Qt::ISODateWithMs)
                                             : QDateTime()};
    }
    // Demo ids need no entry in the account: the length comes from the id, and the creation time
    // is the moment of asking.
    if (m_demo && id.startsWith(QLatin1String("demo-rec-"))) {
        return Recording{id, std::chrono::milliseconds(ToneAudio::lengthFor(id.toUtf8())).count(), {}, m_clock.now()};
    }
    return std::nullopt;
}

// Covers the id, the file name and the expiry, so changing one of them, such as audio.wav to
// audio.mp3, makes verify() refuse the link.
QByteArray RecordingLibrary::signature(const QString& id, const QString& file, qint64 expires) const {
    const QByteArray message = id.toUtf8() + '\n' + file.toUtf8() + '\n' + QByteArray::number(expires);
    return QMessageAuthenticationCode::hash(message, m_key, QCryptographicHash::Sha256).toHex();
}

QString RecordingLibrary::signedPath(const QString& id, ToneAudio::Format format) const {
    // With the clock at 1000 s the link says expires=1600; verify() still takes it at 1600 and
    // refuses it at 1601.
    const qint64 expires = m_clock.now().toSecsSinceEpoch() + kLinkSeconds;
    const QString file = fileName(format);
    return QStringLiteral("/recording_files/%1/%2?expires=%3&signature=%4")
        .arg(id, file)
        .arg(expires)
        .arg(QString::fromLatin1(signature(id, file, expires)));
}

std::optional<ToneAudio::Format> RecordingLibrary::verify(const QString& id, const QString& file, const QUrlQuery& query) const {
    const std::optional<ToneAudio::Format> format = formatOf(file);
    bool numeric = false;
    const qint64 expires = query.queryItemValue(QStringLiteral("expires")).toLongLong(&numeric);
    if (!format || !validId(id) || !numeric || expires < m_clock.now().toSecsSinceEpoch()) {
        return std::nullopt;
    }
    const QByteArray given = query.queryItemValue(QStringLiteral("signature")).toLatin1();
    // The signature is worked out again from the values in the link, so no list of issued links is
    // needed. The comparison takes constant time, so its duration does not tell how much of a
    // guess was right.
    return ConstantTime::equal(given, signature(id, file, expires)) ? format : std::nullopt;
}

QByteArray RecordingLibrary::audio(const Recording& recording, ToneAudio::Format format) {
    // The duration is part of the key, so a recording added again with another length does not get
    // its earlier audio.
    const QString key = fileName(format) + QLatin1Char('/') + recording.id + QLatin1Char('/') +
                        QString::number(recording.durationMs);
    for (const auto& [name, bytes] : m_rendered) {
        if (name == key) {
            return bytes;
        }
    }
    const auto heard = m_heard.find(recording.id);
    QByteArray bytes = heard != m_heard.end()
                           ? ToneAudio::encode(heard->second, format)
                           : ToneAudio::render(recording.id.toUtf8(), std::chrono::milliseconds(recording.durationMs), format);
    // An empty result is not kept, so the next request tries again. A seventh entry pushes out the
    // one made first, however recently that was used.
    if (!bytes.isEmpty()) {
        m_rendered.emplace_back(key, bytes);
        if (m_rendered.size() > kRenderedKept) {
            m_rendered.pop_front();
        }
    }
    return bytes;
}

}  // namespace zelmo::telsim
