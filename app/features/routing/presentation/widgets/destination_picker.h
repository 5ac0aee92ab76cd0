#pragma once

#include "features/routing/domain/agent_choice.h"
#include "features/routing/domain/ring_group.h"
#include "features/routing/domain/routing_type.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace zelmo {

class AppDropdown;
class ChoiceChip;

// Chooses where calls go: one chip per routing type (and, for after hours, "Same as during hours"
// first), then for one agent or a ring group a drop-down of the target. Choosing a type clears
// the target, even when the type was already chosen.
class DestinationPicker : public QWidget {
    Q_OBJECT
public:
    static const QString kNoneValue;

    DestinationPicker(bool allowNone, std::vector<RingGroup> groups, QWidget* parent = nullptr);

    void setDestination(std::optional<RoutingType> type, std::optional<QString> target);
    // The agents offered for one agent (empty while they load or when they failed).
    void setAgents(std::vector<AgentChoice> agents);

    std::optional<RoutingType> type() const { return m_type; }
    std::optional<QString> target() const { return m_target; }
    // The chip of a type's wire text, or of kNoneValue.
    ChoiceChip* chip(const QString& value) const;
    // The value of the chosen chip.
    QString chosenValue() const;
    // "Ring group" or "Agent", shown only while the type needs a target; none otherwise.
    AppDropdown* targetDropdown() const;

signals:
    void typeChanged();

private:
    void chooseType(std::optional<RoutingType> type);
    void showTargets();
    void addChip(const QIcon& icon, const QString& label, const QString& value, std::optional<RoutingType> type);
    void fill(AppDropdown* dropdown, const std::vector<std::pair<QString, QString>>& entries);

    std::vector<RingGroup> m_groups;
    std::vector<AgentChoice> m_agents;
    std::optional<RoutingType> m_type;
    std::optional<QString> m_target;
    QWidget* m_chipRow;
    QList<std::pair<QString, ChoiceChip*>> m_chips;
    AppDropdown* m_groupTargets;
    AppDropdown* m_agentTargets;
};

}  // namespace zelmo
