#include "platform/connectivity_client.h"

#include <QCborArray>

namespace zelmo {
namespace {

QStringList kindsOf(const QCborValue& value) {
    QStringList kinds;
    for (const QCborValue& kind : value.toArray()) {
        kinds << kind.toString();
    }
    return kinds;
}

}  // namespace

ConnectivityClient::ConnectivityClient(engine::BinaryMessenger& messenger, QObject* parent)
    : QObject(parent),
      m_methods(messenger, QStringLiteral("zelmo/connectivity")),
      m_events(messenger, QStringLiteral("zelmo/connectivity/events")) {}

QCoro::Task<QStringList> ConnectivityClient::check() {
    QCoro::Task<QCborValue> pending = m_methods.invokeMethod(QStringLiteral("check"));
    const QCborValue kinds = co_await pending;
    co_return kindsOf(kinds);
}

void ConnectivityClient::watch() {
    // The old subscription goes first: its cancel, sent after a new listen, would end the new stream
    // and take its handler with it.
    m_subscription.reset();
    m_subscription = m_events.listen({}, [this](const QCborValue& event) { emit changed(kindsOf(event)); });
}

}  // namespace zelmo
