/*
 * Wraps the child widget without margins and asks the softphone to connect once per active
 * session, following the session through a subscription.
 */
#include "features/softphone/presentation/softphone_provider_host.h"

#include "features/auth/application/session_controller.h"
#include "features/softphone/application/softphone_controller.h"

#include <QPointer>
#include <QVBoxLayout>

namespace zelmo {

SoftphoneProviderHost::SoftphoneProviderHost(state::ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent), m_container(container) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // Listening keeps the controller alive for the whole run.
    m_subscriptions.push_back(container.listen(softphoneControllerProvider, [](const SoftphoneState&) {}));
    m_subscriptions.push_back(container.listen(
        sessionControllerProvider,
        [this](const SessionState& session) {
            // m_connectRequested goes from false to true on the first active update, which
            // connects; further active updates find it true. An inactive session clears it, so the
            // next sign-in connects again.
            if (!session.isActive()) {
                m_connectRequested = false;
            } else if (!m_connectRequested) {
                // Updates of an active session (a new profile or presence) connect nothing.
                m_connectRequested = true;
                connectLater();
            }
        },
        true));
}

void SoftphoneProviderHost::connectLater() {
    // Queued, so connecting starts from the event loop after the session listener has returned.
    QMetaObject::invokeMethod(
        this, [this] { m_container.notifier(softphoneControllerProvider).connect(); }, Qt::QueuedConnection);
}

}  // namespace zelmo
