/*
 * Lets the user pick a routing type from chips and, where the type needs one, a target from a
 * drop-down. The state is m_type and m_target; chips and drop-downs are redrawn from it by
 * showTargets after every change of type or agents. The owner sets the state through
 * setDestination, while a click on a chip goes through chooseType, which also emits typeChanged.
 * Ring groups are fixed at construction, but agents can arrive later.
 */
#include "features/routing/presentation/widgets/destination_picker.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/wrap_layout.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace zelmo {

// Stands for "no type" among the chip values. It must differ from every routing type's wire text,
// or chip() and the checked state could not tell the two apart.
const QString DestinationPicker::kNoneValue = QStringLiteral("same");

DestinationPicker::DestinationPicker(bool allowNone, std::vector<RingGroup> groups, QWidget* parent)
    : QWidget(parent), m_groups(std::move(groups)), m_chipRow(new QWidget),
      m_groupTargets(new AppDropdown(QStringLiteral("Ring group"))), m_agentTargets(new AppDropdown(QStringLiteral("Agent"))) {
    new WrapLayout(8, m_chipRow);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(m_chipRow);
    if (allowNone) {
        addChip(MaterialIcons::icon(u"remove", AppColors::brand()), QStringLiteral("Same as during hours"), kNoneValue,
                std::nullopt);
    }
    for (const RoutingType::Value value : RoutingType::all()) {
        const RoutingType type(value);
        addChip(MaterialIcons::icon(type.icon(), AppColors::brand()), type.label(), type.wire(), type);
    }
    for (AppDropdown* targets : {m_groupTargets, m_agentTargets}) {
        // Both drop-downs write the same m_target. An invalid value, meaning no selection, is
        // skipped; otherwise toString would turn it into an empty id and overwrite the target.
        connect(targets, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
            if (value.isValid()) {
                m_target = value.toString();
            }
        });
    }
    column->addWidget(m_groupTargets);
    column->addWidget(m_agentTargets);
    showTargets();
}

void DestinationPicker::addChip(const QIcon& icon, const QString& label, const QString& value, std::optional<RoutingType> type) {
    auto* chip = new ChoiceChip(icon, label);
    m_chips.append({value, chip});
    m_chipRow->layout()->addWidget(chip);
    // Captures the type by value, so each chip keeps its own; the chip for kNoneValue passes
    // nullopt.
    connect(chip, &ChoiceChip::clicked, this, [this, type] { chooseType(type); });
}

// Returns null for a value without a chip, such as kNoneValue when allowNone was false.
ChoiceChip* DestinationPicker::chip(const QString& value) const {
    for (const auto& [chipValue, chip] : m_chips) {
        if (chipValue == value) {
            return chip;
        }
    }
    return nullptr;
}

QString DestinationPicker::chosenValue() const {
    return m_type ? m_type->wire() : kNoneValue;
}

// Does not emit typeChanged, so loading a stored destination is not reported as a choice by the
// user.
void DestinationPicker::setDestination(std::optional<RoutingType> type, std::optional<QString> target) {
    m_type = type;
    m_target = std::move(target);
    showTargets();
}

void DestinationPicker::setAgents(std::vector<AgentChoice> agents) {
    m_agents = std::move(agents);
    showTargets();
}

// Emits last, so a listener already reads the new type and an empty target. Picking a target
// afterwards does not emit this signal.
void DestinationPicker::chooseType(std::optional<RoutingType> type) {
    m_type = type;
    m_target.reset();
    showTargets();
    emit typeChanged();
}

// Null means that no target is needed. Apart from ring groups, every type that needs a target uses
// the agent list.
AppDropdown* DestinationPicker::targetDropdown() const {
    if (!m_type || !m_type->needsTarget()) {
        return nullptr;
    }
    return *m_type == RoutingType::ringGroup ? m_groupTargets : m_agentTargets;
}

// With no target needed, shown is null, matches neither drop-down, and both are hidden. Entries
// are rebuilt just for the visible one; the other is filled when its type is chosen.
void DestinationPicker::showTargets() {
    for (const auto& [value, chip] : m_chips) {
        chip->setChecked(value == chosenValue());
    }
    AppDropdown* shown = targetDropdown();
    m_groupTargets->setVisible(shown == m_groupTargets);
    m_agentTargets->setVisible(shown == m_agentTargets);
    if (shown == m_groupTargets) {
        std::vector<std::pair<QString, QString>> entries;
        // Empty and inactive groups stay selectable but are marked, and both marks can apply:
        // "Sales  (no members)  (inactive)".
        for (const RingGroup& group : m_groups) {
            QString text = group.name;
            if (group.isEmpty()) {
                text += QStringLiteral("  (no members)");
            }
            if (!group.isActive) {
                text += QStringLiteral("  (inactive)");
            }
            entries.emplace_back(text, group.id);
        }
        fill(shown, entries);
    } else if (shown == m_agentTargets) {
        std::vector<std::pair<QString, QString>> entries;
        for (const AgentChoice& agent : m_agents) {
            entries.emplace_back(agent.name, agent.id);
        }
        fill(shown, entries);
    }
}

// Replaces all entries, since it runs again on each refresh. The name is the visible text and the
// id is the item's data, which findData searches; it gives -1, no selection, for an id that is not
// listed.
void DestinationPicker::fill(AppDropdown* dropdown, const std::vector<std::pair<QString, QString>>& entries) {
    dropdown->clear();
    for (const auto& [text, id] : entries) {
        dropdown->addItem(text, id);
    }
    // The stored target shows only when it is on offer; it stays the target either way.
    dropdown->combo()->setCurrentIndex(m_target ? dropdown->combo()->findData(*m_target) : -1);
}

}  // namespace zelmo
