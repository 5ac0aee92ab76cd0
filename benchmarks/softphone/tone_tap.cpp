/*
 * Sits between the application and the plug-in on two messenger links, and on each relayed channel
 * installs a pair of handlers that pass the message and its reply callback on to the other side.
 */
#include "tone_tap.h"

namespace zelmo::bench {
namespace {

const QString kMethods = QStringLiteral("zelmo/audio_player");
// Players get ids from 1; the softphone makes one for every tone it plays.
constexpr int kPlayerIds = 1024;

}  // namespace

ToneTap::ToneTap(const QElapsedTimer& clock) : m_clock(clock) {
    engine::BinaryMessenger::link(appSide, m_in);
    engine::BinaryMessenger::link(m_out, m_pluginSide);
    m_plugin.emplace(m_pluginSide);
    relay(kMethods, true);
    for (int id = 1; id <= kPlayerIds; ++id) {
        relay(kMethods + QStringLiteral("/events/%1").arg(id), false);
    }
}

void ToneTap::relay(const QString& channel, bool noted) {
    m_in.setMessageHandler(channel, [this, channel, noted](const QByteArray& message, engine::BinaryMessenger::Reply reply) {
        // Only the first noted call since the last reset stores a time. The event channels are
        // relayed with `noted` false, so their traffic leaves the stored time alone.
        if (noted && !m_first) {
            m_first = m_clock.elapsed();
        }
        m_out.send(channel, message, std::move(reply));
    });
    m_out.setMessageHandler(channel, [this, channel](const QByteArray& message, engine::BinaryMessenger::Reply reply) {
        m_in.send(channel, message, std::move(reply));
    });
}

}  // namespace zelmo::bench
