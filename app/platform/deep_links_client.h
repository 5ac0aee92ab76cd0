#pragma once

#include "engine/event_channel.h"
#include "engine/method_channel.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <memory>

namespace zelmo {

// Links that open the application, through the deep-links plug-in.
//
// Channel "zelmo/deep_links" (method calls):
//   getInitialLink -> text (the link the program was started with) or null
// Event channel "zelmo/deep_links/events" (listen without arguments):
//   each event is a text, a link that reached the running program.
// On the desktop no link arrives: the initial link is null and no event comes.
class DeepLinksClient : public QObject {
    Q_OBJECT
public:
    explicit DeepLinksClient(engine::BinaryMessenger& messenger, QObject* parent = nullptr);

    QCoro::Task<QUrl> initialLink();
    void watch();

signals:
    void linkReceived(const QUrl& link);

private:
    engine::MethodChannel m_methods;
    engine::EventChannel m_events;
    std::unique_ptr<engine::EventSubscription> m_subscription;
};

}  // namespace zelmo
