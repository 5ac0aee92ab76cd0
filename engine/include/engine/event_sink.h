#pragma once

#include "engine/binary_messenger.h"
#include "engine/channel_error.h"

#include <QCborValue>
#include <QPointer>
#include <QString>

namespace zelmo::engine {

// Where a plug-in writes the events of one listening. It goes quiet once the listener cancels,
// so a plug-in may keep it without checking.
class EventSink {
public:
    EventSink(BinaryMessenger& messenger, QString channel);

    void success(const QCborValue& event);
    void error(const ChannelError& error);
    void endOfStream();

    bool isActive() const { return m_active && m_messenger; }
    void deactivate() { m_active = false; }

private:
    QPointer<BinaryMessenger> m_messenger;
    QString m_channel;
    bool m_active = true;
};

}  // namespace zelmo::engine
