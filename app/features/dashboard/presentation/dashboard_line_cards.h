#pragma once

#include "features/auth/domain/profile.h"

#include "shared/widgets/softphone_line_state.h"
#include "state/provider_container.h"

#include <QStringList>
#include <QWidget>

#include <optional>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

// The state of the signed-in user's line: softphone, number, presence and extension, following the
// profile and the softphone live.
class DashboardLineCards : public QWidget {
    Q_OBJECT
public:
    DashboardLineCards(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

private:
    void rebuild();

    routing::Router& m_router;
    std::optional<Profile> m_profile;
    SoftphoneLineState m_line;
    QWidget* m_row = nullptr;
    QStringList m_shown;
    state::ProviderSubscription m_profileSubscription;
    state::ProviderSubscription m_lineSubscription;
};

}  // namespace zelmo
