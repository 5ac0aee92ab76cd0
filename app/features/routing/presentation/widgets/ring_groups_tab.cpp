/*
 * Keeps a list of ring groups in step with ringGroupsProvider and runs the edit and delete flows
 * as coroutines. Each value from the provider is stored in m_groups, and showContent then builds a
 * fresh widget from it and swaps that into m_slot. The cards' signals lead to edit and remove,
 * which wait for dialogs, reads and jobs through whileAlive, tied to this tab. Neither flow
 * touches m_groups or the cards; the display changes only when the provider delivers again.
 */
#include "features/routing/presentation/widgets/ring_groups_tab.h"

#include "core/notifications/app_toast.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/phone/phone.h"
#include "features/routing/application/ring_group_jobs.h"
#include "features/routing/application/routing_providers.h"
#include "features/routing/presentation/ring_group_dialog.h"
#include "features/routing/presentation/widgets/ring_group_card.h"
#include "features/routing/presentation/widgets/routing_list_state.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/widget_slot.h"

#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace zelmo {
namespace {

const QString kNew = QStringLiteral("New Ring Group");

}  // namespace

RingGroupsTab::RingGroupsTab(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_slot(new QWidget) {
    auto* add = PageHeader::actionButton(MaterialIcons::icon(u"add", AppColors::onColor()), kNew, false);
    // No group means the dialog is opened for a new one.
    connect(add, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(add);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(12);
    column->addLayout(actions);
    column->addWidget(m_slot, 1);
    WidgetSlot::layoutOf(m_slot);
    // The callback reaches m_slot through showContent, so the slot is prepared before listening
    // starts. m_subscription is the last member declared and so the first destroyed, ahead of the
    // m_groups its callback writes to.
    m_subscription = container.listen(
        ringGroupsProvider,
        [this](const state::AsyncValue<std::vector<RingGroup>>& groups) {
            m_groups = groups;
            showContent();
        },
        true);
}

// Searches at any depth, because the cards sit inside the scroll area's own widget. The result is
// empty before the first content is set and while the placeholder, a failure or the empty state is
// shown.
std::vector<RingGroupCard*> RingGroupsTab::cards() const {
    std::vector<RingGroupCard*> shown;
    if (m_content) {
        for (RingGroupCard* card : m_content->findChildren<RingGroupCard*>()) {
            shown.push_back(card);
        }
    }
    return shown;
}

void RingGroupsTab::showContent() {
    // Trying again only invalidates the provider; the outcome comes back through the listener,
    // which calls this method again.
    QWidget* content = routingListState<std::vector<RingGroup>>(
        m_groups, 3, m_container.read(uiClockProvider), [this] { m_container.invalidate(ringGroupsProvider); },
        [this](const std::vector<RingGroup>& groups) -> QWidget* {
            if (groups.empty()) {
                return new EmptyState(MaterialIcons::icon(u"group", AppColors::brand()),
                                      QStringLiteral("No ring groups"),
                                      QStringLiteral("A ring group lets one number ring several agents."), kNew,
                                      [this] { edit(std::nullopt); });
            }
            return list(groups);
        });
    // The swap needs the old widget as well as the new one, so m_content moves on only after the
    // call.
    WidgetSlot::replace(m_slot, m_content, content);
    m_content = content;
}

QWidget* RingGroupsTab::list(const std::vector<RingGroup>& groups) {
    auto* cards = new QWidget;
    auto* column = new QVBoxLayout(cards);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (const RingGroup& group : groups) {
        auto* card = new RingGroupCard(group);
        // The handler holds a copy of the group, and edit and remove take theirs by value. A flow
        // that is waiting therefore keeps its group even after a new list has replaced this card
        // and its handlers. The returned task can be dropped, since a QCoro task starts at once
        // and runs on without it.
        connect(card, &RingGroupCard::editRequested, this, [this, group] { edit(group); });
        connect(card, &RingGroupCard::deleteRequested, this, [this, group] { remove(group); });
        column->addWidget(card);
    }
    // Takes up the spare height, so a few cards stay at the top at their own size.
    column->addStretch(1);
    return new QuietScrollArea(cards, Qt::Vertical);
}

// An empty optional makes a new group. The dialog is a child of the tab, so it can be destroyed
// along with it; the QPointer then becomes null instead of dangling. The answer is not used here.
QCoro::Task<> RingGroupsTab::edit(std::optional<RingGroup> group) {
    // The dialog's save reads the groups and the numbers again itself.
    QPointer<RingGroupDialog> dialog = new RingGroupDialog(m_container, std::move(group), this);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    co_await whileAlive(this, std::move(asking));
}

// Reads which numbers use the group, asks with that in the message, and only then starts the
// delete. Numbers in use change the wording but do not block the delete.
QCoro::Task<> RingGroupsTab::remove(RingGroup group) {
    const std::shared_ptr<RoutingRepository> repository = m_container.read(routingRepositoryProvider);
    QStringList numbers;
    try {
        QCoro::Task<QStringList> reading = repository->numbersUsingGroup(group.id);
        numbers = co_await whileAlive(this, std::move(reading));
    } catch (const OwnerGone&) {
        // Must come before the general handler, which would use the tab to show a toast.
        throw;
    } catch (...) {
        // Without the list of numbers the question could not say what the delete affects, so the
        // flow ends before asking.
        AppToast::error(this, std::current_exception());
        co_return;
    }
    QString message = QStringLiteral("No number routes to this group, so nothing else changes.");
    if (!numbers.isEmpty()) {
        QStringList formatted;
        for (const QString& number : numbers) {
            formatted << Phone::format(number);
        }
        message = QStringLiteral("These numbers route to it and will be left with no destination: ") +
                  formatted.join(QStringLiteral(", ")) + QStringLiteral(". Point them somewhere else first.");
    }
    QCoro::Task<bool> asking = ConfirmDialog::confirm(QStringLiteral("Delete \"") + group.name + QStringLiteral("\"?"), message,
                                                      numbers.isEmpty() ? QStringLiteral("Delete") : QStringLiteral("Delete anyway"),
                                                      this);
    const bool confirmed = co_await whileAlive(this, std::move(asking));
    if (!confirmed) {
        co_return;
    }
    try {
        // The delete runs as a session job on the container; the tab waits for its result only to
        // show an error.
        const auto job = startSessionJob<RingGroupDelete>(m_container, ActionReporter(this), group.id);
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

}  // namespace zelmo
