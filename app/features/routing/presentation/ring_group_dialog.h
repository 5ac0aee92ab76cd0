#pragma once

#include "features/routing/domain/agent_choice.h"
#include "features/routing/domain/ring_group.h"
#include "shared/widgets/form_scaffold_dialog.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QStringList>

#include <optional>

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AppDropdown;
class AppSwitch;
class InfoNote;
class PlainLabel;
class QuietScrollArea;
class RingMemberList;
class SteppedSlider;
class TextField;

// Creates a ring group or edits one: name, strategy, ring time, active flag and the members in
// ring order. Saves the group with the ticked users as its members, in order, in one write. A new
// group's id is picked when the dialog opens, so saving again after a failure never adds a second
// group.
class RingGroupDialog : public FormScaffoldDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 540;

    RingGroupDialog(state::ProviderContainer& container, std::optional<RingGroup> group, QWidget* parent = nullptr);

    TextField* nameField() const { return m_name; }
    AppDropdown* strategyDropdown() const { return m_strategyDropdown; }
    PlainLabel* strategyDescription() const { return m_description; }
    SteppedSlider* ringFor() const { return m_ringFor; }
    AppSwitch* activeSwitch() const { return m_active; }
    InfoNote* emptyWarning() const { return m_emptyWarning; }
    // The member list while the agents are loaded, else none.
    RingMemberList* memberList() const;
    // The placeholder, the failure note, "No active users to add." or the list.
    QWidget* membersContent() const { return m_membersContent; }
    const QStringList& memberIds() const { return m_memberIds; }

private:
    void showMembers(const state::AsyncValue<std::vector<AgentChoice>>& agents);
    void showStrategy();
    QCoro::Task<> _save();

    state::ProviderContainer& m_container;
    std::optional<RingGroup> m_group;
    // The edited group's id, or the id the new group is saved under, every time it is saved.
    QString m_groupId;
    RingStrategy m_strategy;
    QStringList m_memberIds;
    TextField* m_name;
    AppDropdown* m_strategyDropdown;
    PlainLabel* m_description;
    SteppedSlider* m_ringFor;
    QuietScrollArea* m_scroll = nullptr;
    QWidget* m_membersSlot;
    QWidget* m_membersContent = nullptr;
    InfoNote* m_emptyWarning;
    AppSwitch* m_active;
    state::ProviderSubscription m_agentsSubscription;
};

}  // namespace zelmo
