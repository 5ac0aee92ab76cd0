#pragma once

#include "state/provider_container.h"

#include <QWidget>

#include <vector>

namespace zelmo {

// Wraps every page the application shows, the splash and login pages included: keeps the softphone
// controller alive from the first frame and asks it to connect once per signed-in session.
class SoftphoneProviderHost : public QWidget {
    Q_OBJECT
public:
    SoftphoneProviderHost(state::ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);

private:
    void connectLater();

    state::ProviderContainer& m_container;
    bool m_connectRequested = false;
    std::vector<state::ProviderSubscription> m_subscriptions;
};

}  // namespace zelmo
