#pragma once

#include "features/auth/domain/profile.h"

#include "features/softphone/presentation/phone_controls/softphone_line_state.h"
#include "state/provider_container.h"

#include <QWidget>

#include <optional>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class StatCard;

// The state of the signed-in user's line: softphone, number, presence and extension, following the
// profile and the softphone live. The cards are made once and show each change in place.
class DashboardLineCards : public QWidget {
    Q_OBJECT
public:
    DashboardLineCards(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

private:
    void refresh();
    static QString ringRotationCaption(AgentPresence presence, SoftphoneLineState::Status line);
    void build();

    routing::Router& m_router;
    std::optional<Profile> m_profile;
    SoftphoneLineState m_line;
    QWidget* m_row = nullptr;
    StatCard* m_softphone = nullptr;
    StatCard* m_number = nullptr;
    StatCard* m_presence = nullptr;
    StatCard* m_extension = nullptr;
    state::ProviderSubscription m_profileSubscription;
    state::ProviderSubscription m_lineSubscription;
};

}  // namespace zelmo
