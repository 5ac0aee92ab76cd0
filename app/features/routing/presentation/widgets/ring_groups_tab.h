#pragma once

#include "features/routing/domain/ring_group.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

namespace zelmo {

namespace state {
class ProviderContainer;
}
class RingGroupCard;

// The ring groups as cards, with "New Ring Group"; editing opens the ring group dialog, deleting
// first says which numbers would be left without a destination.
class RingGroupsTab : public QWidget {
    Q_OBJECT
public:
    explicit RingGroupsTab(state::ProviderContainer& container, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    std::vector<RingGroupCard*> cards() const;

    QCoro::Task<> edit(std::optional<RingGroup> group);
    QCoro::Task<> remove(RingGroup group);

private:
    void showContent();
    QWidget* list(const std::vector<RingGroup>& groups);

    state::ProviderContainer& m_container;
    state::AsyncValue<std::vector<RingGroup>> m_groups;
    QWidget* m_slot;
    QWidget* m_content = nullptr;
    state::ProviderSubscription m_subscription;
};

}  // namespace zelmo
