#pragma once

#include "state/provider_subscription.h"

#include <QLabel>

namespace zelmo {

namespace state {
class ProviderContainer;
}
class SessionState;

// The first page until the router takes over the page area: it only tells where the session stands.
class SessionStatusPage : public QLabel {
    Q_OBJECT
public:
    explicit SessionStatusPage(state::ProviderContainer& container, QWidget* parent = nullptr);

    static QString describe(const SessionState& session);

private:
    state::ProviderSubscription m_session;
};

}  // namespace zelmo
