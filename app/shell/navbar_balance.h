#pragma once

#include "state/provider_container.h"

#include <QToolButton>

namespace zelmo {

// The super admin's balance in the top bar: "Balance: ..." while it loads, "Balance unavailable" when
// it fails, "Balance: --" when it is not a number, else the amount in its currency. Every press opens
// the balance dialog, which loads afresh.
class NavbarBalance : public QToolButton {
    Q_OBJECT
public:
    NavbarBalance(state::ProviderContainer& container, bool compact, QWidget* parent = nullptr);

private:
    void refresh();

    state::ProviderContainer& m_container;
    bool m_compact;
    state::ProviderSubscription m_balance;
    state::ProviderSubscription m_theme;
};

}  // namespace zelmo
