#pragma once

#include "state/provider_container.h"

#include <QWidget>

#include <optional>

namespace zelmo::state {
template <class T>
class AsyncValue;
}

namespace zelmo::routing {
class Router;
}

namespace zelmo {

// The page at "/payroll/gate", where the router sends whoever opens payroll while it is locked: the
// enter-passcode card for a user who has a passcode, the create-passcode card for one who has none.
class PayrollGateScreen : public QWidget {
    Q_OBJECT
public:
    PayrollGateScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    // The card, progress ring or error panel shown.
    QWidget* content() const { return m_content; }

private:
    void show(const state::AsyncValue<bool>& hasPasscode);

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    QWidget* m_contentSlot;
    QWidget* m_content = nullptr;
    std::optional<bool> m_shownAnswer;  // the answer whose card is shown
    state::ProviderSubscription m_hasPasscode;
};

}  // namespace zelmo
