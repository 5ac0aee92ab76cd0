#pragma once

#include "state/provider_container.h"

#include <QFrame>
#include <QList>

#include <vector>

class QHBoxLayout;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class MobileNavDestination;

// The phone layout's bottom navigation: Phone, Contacts and Messages, as far as the role may open
// them. Empty (and hidden) without a signed-in profile or when none is left.
class MobileNav : public QFrame {
    Q_OBJECT
public:
    MobileNav(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    QList<MobileNavDestination*> destinations() const { return m_destinations; }
    bool hasDestinations() const { return !m_destinations.isEmpty(); }

signals:
    // The entries changed; the shell shows or hides the bar by them.
    void destinationsChanged();

private:
    void rebuild();

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    QHBoxLayout* m_row;
    QList<MobileNavDestination*> m_destinations;
    std::vector<state::ProviderSubscription> m_subscriptions;
};

}  // namespace zelmo
