/*
 * Shows the routable numbers as cards and opens a dialog for the one clicked. Numbers and ring
 * groups arrive through separate subscriptions, and either one rebuilds the whole content, because
 * a card's texts are fixed when it is built and may name a group. The content on show sits in a
 * slot and is replaced as one widget.
 */
#include "features/routing/presentation/widgets/numbers_tab.h"

#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "features/routing/application/routing_providers.h"
#include "features/routing/presentation/number_routing_dialog.h"
#include "features/routing/presentation/widgets/number_card_list.h"
#include "features/routing/presentation/widgets/routing_list_state.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/widget_slot.h"

#include "state/provider_container.h"

#include <QPointer>

namespace zelmo {

NumbersTab::NumbersTab(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_slot(new QWidget) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->addWidget(m_slot);
    WidgetSlot::layoutOf(m_slot);
    m_groupsSubscription = container.listen(
        ringGroupsProvider,
        [this](const state::AsyncValue<std::vector<RingGroup>>& groups) {
            // While the groups load or when they failed, cards know no group.
            m_groups = groups.valueOrNull().value_or(std::vector<RingGroup>{});
            showContent();
        },
        true);
    m_numbersSubscription = container.listen(
        routableNumbersProvider,
        [this](const state::AsyncValue<std::vector<NumberRouting>>& numbers) {
            m_numbers = numbers;
            showContent();
        },
        true);
}

NumberCardList* NumbersTab::list() const {
    // Null before the first content and while something other than the cards is shown.
    return qobject_cast<NumberCardList*>(m_content);
}

void NumbersTab::showContent() {
    QWidget* content = routingListState<std::vector<NumberRouting>>(
        m_numbers, 4, m_container.read(uiClockProvider), [this] { m_container.invalidate(routableNumbersProvider); },
        [this](const std::vector<NumberRouting>& numbers) -> QWidget* {
            if (numbers.empty()) {
                return new EmptyState(MaterialIcons::icon(u"dialpad", AppColors::brand()),
                                      QStringLiteral("No voice numbers"),
                                      QStringLiteral("Buy a number under Phone Numbers before setting up routing for it."));
            }
            std::vector<NumberCard> cards;
            cards.reserve(numbers.size());
            for (const NumberRouting& number : numbers) {
                // The card takes its own copy of the number and works out its group text now, from
                // the groups known at this moment.
                cards.emplace_back(number, m_groups);
            }
            auto* list = new NumberCardList;
            list->setCards(std::move(cards));
            connect(list, &NumberCardList::numberChosen, this, [this](const NumberRouting& number) { openNumber(number); });
            return list;
        });
    // Needs the old widget as well as the new one, so m_content is updated after it.
    WidgetSlot::replace(m_slot, m_content, content);
    m_content = content;
}

// `number` is a copy because the signal's reference points into the list's model, which a rebuild
// can replace while the dialog is open.
QCoro::Task<> NumbersTab::openNumber(NumberRouting number) {
    state::ProviderContainer& container = m_container;
    QPointer<NumberRoutingDialog> dialog = new NumberRoutingDialog(container, std::move(number), m_groups, this);
    // The dialog's save reads the numbers again.
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    // The answer is not used: saved or cancelled, there is nothing more to do here.
    co_await whileAlive(this, std::move(asking));
}

}  // namespace zelmo
