/*
 * Describes one captured audio stream with its processing, device and label, and gives the stream
 * and its track random ids of their own.
 */
#include "plugins/webrtc_local_stream.h"

#include <QCborArray>
#include <QUuid>

namespace zelmo::plugins {

WebRtcLocalStream::WebRtcLocalStream(Processing processing, QString inputDevice, QString label)
    : m_id(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_trackId(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_processing(processing),
      m_inputDevice(std::move(inputDevice)),
      m_label(std::move(label)) {}

QCborMap WebRtcLocalStream::toCbor() const {
    // A stream has a single audio track, so the tracks array below holds one entry.
    const QCborMap track{{QStringLiteral("id"), m_trackId},
                         {QStringLiteral("kind"), QStringLiteral("audio")},
                         {QStringLiteral("label"), m_label},
                         {QStringLiteral("enabled"), m_enabled}};
    return QCborMap{{QStringLiteral("streamId"), m_id}, {QStringLiteral("tracks"), QCborArray{track}}};
}

}  // namespace zelmo::plugins
