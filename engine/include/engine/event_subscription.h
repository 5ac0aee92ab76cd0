#pragma once

#include "engine/binary_messenger.h"

#include <QPointer>
#include <QString>

namespace zelmo::engine {

// One listening on an EventChannel. Destroying it cancels the listening.
class EventSubscription {
public:
    EventSubscription(BinaryMessenger& messenger, QString channel);
    ~EventSubscription();
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;

    void cancel();
    bool isActive() const { return m_active; }

private:
    QPointer<BinaryMessenger> m_messenger;
    QString m_channel;
    bool m_active = true;
};

}  // namespace zelmo::engine
