#pragma once

#include "features/routing/domain/number_routing.h"
#include "features/routing/domain/ring_group.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QWidget>

#include <vector>

namespace zelmo {

namespace state {
class ProviderContainer;
}
class NumberCardList;

// The routing of every voice number as cards; a card opens the number's routing dialog.
class NumbersTab : public QWidget {
    Q_OBJECT
public:
    explicit NumbersTab(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The placeholder, the failure, the empty state or the card list.
    QWidget* content() const { return m_content; }
    // The card list while one is shown.
    NumberCardList* list() const;
    QCoro::Task<> openNumber(NumberRouting number);

private:
    void showContent();

    state::ProviderContainer& m_container;
    state::AsyncValue<std::vector<NumberRouting>> m_numbers;
    std::vector<RingGroup> m_groups;
    QWidget* m_slot;
    QWidget* m_content = nullptr;
    state::ProviderSubscription m_numbersSubscription;
    state::ProviderSubscription m_groupsSubscription;
};

}  // namespace zelmo
