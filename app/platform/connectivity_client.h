#pragma once

#include "engine/event_channel.h"
#include "engine/method_channel.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <memory>

namespace zelmo {

// The machine's network connectivity, through the network-connectivity plug-in.
//
// Channel "zelmo/connectivity" (method calls):
//   check -> list of text: the connection kinds now
// Event channel "zelmo/connectivity/events" (listen without arguments):
//   each event is a list of text, the kinds after a change; the first event, right after
//   listening, gives the kinds at that moment.
// Kinds: "wifi", "ethernet", "mobile", "bluetooth", "other", or just "none" when offline.
class ConnectivityClient : public QObject {
    Q_OBJECT
public:
    explicit ConnectivityClient(engine::BinaryMessenger& messenger, QObject* parent = nullptr);

    QCoro::Task<QStringList> check();
    // Starts the changed() signals, or starts them over: the kinds of the moment come first again.
    // Stops when this object goes.
    void watch();
    static bool isOnline(const QStringList& kinds) { return !kinds.isEmpty() && kinds != QStringList{QStringLiteral("none")}; }

signals:
    void changed(const QStringList& kinds);

private:
    engine::MethodChannel m_methods;
    engine::EventChannel m_events;
    std::unique_ptr<engine::EventSubscription> m_subscription;
};

}  // namespace zelmo
