/*
 * Fetches the link the program was started with on request, and passes later ones on as
 * linkReceived() once watch() has subscribed.
 */
#include "platform/deep_links_client.h"

namespace zelmo {

DeepLinksClient::DeepLinksClient(engine::BinaryMessenger& messenger, QObject* parent)
    : QObject(parent),
      m_methods(messenger, QStringLiteral("zelmo/deep_links")),
      m_events(messenger, QStringLiteral("zelmo/deep_links/events")) {}

QCoro::Task<QUrl> DeepLinksClient::initialLink() {
    QCoro::Task<QCborValue> pending = m_methods.invokeMethod(QStringLiteral("getInitialLink"));
    const QCborValue link = co_await pending;
    // An answer that isn't text, such as null, becomes an empty QUrl, which callers can test with
    // isEmpty().
    co_return link.isString() ? QUrl(link.toString()) : QUrl();
}

void DeepLinksClient::watch() {
    m_subscription = m_events.listen({}, [this](const QCborValue& event) { emit linkReceived(QUrl(event.toString())); });
}

}  // namespace zelmo
