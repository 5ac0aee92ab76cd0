/*
 * Shows the agents an import can go to as checkable chips, with a switch for sharing the leads out
 * and a line for a problem. The choice itself lives with the owner: a click goes out as
 * agentToggled or roundRobinToggled, and the owner answers by calling showChoice() with the state
 * to display. setProfiles() builds the chips afresh, so showChoice() has to follow it to mark the
 * chosen ones again.
 */
#include "features/leads/presentation/lead_import_agent_picker.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/filter_chip.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zelmo {

LeadImportAgentPicker::LeadImportAgentPicker(QWidget* parent)
    : QWidget(parent),
      m_heading(new PlainLabel({}, this)),
      m_chips(new QWidget(this)),
      m_roundRobin(new SwitchRow(QStringLiteral("Split round-robin across selected agents"), {}, this)),
      m_problem(new PlainLabel({}, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_heading->setFont(Typography::strong());
    column->addWidget(m_heading);
    // The layout installs itself on m_chips through its parent argument; setProfiles() reaches it
    // again as m_chips->layout().
    new WrapLayout(8, m_chips);
    column->addWidget(m_chips);
    column->addWidget(m_roundRobin);
    m_problem->setWordWrap(true);
    m_problem->setFont(Typography::caption());
    Typography::setTextColor(m_problem, AppColors::danger());
    m_problem->hide();
    column->addWidget(m_problem);
    connect(m_roundRobin->toggle(), &AppSwitch::toggled, this, &LeadImportAgentPicker::roundRobinToggled);
    // An empty choice gives the starting state: the heading reads "Assign to (0 selected)" and the
    // switch row is hidden.
    showChoice({}, false, {});
}

void LeadImportAgentPicker::setProfiles(const std::vector<Profile>& profiles) {
    for (const auto& [id, chip] : std::as_const(m_chipOf)) {
        // The parent is the item made for this chip below, so deleting it takes the chip, its pill
        // and their row along. Pointers handed out by chip() are dangling from here on.
        delete chip->parentWidget();
    }
    m_chipOf.clear();
    for (const Profile& profile : profiles) {
        if (profile.role() != AppRole::agent || !profile.isActive()) {
            continue;
        }
        auto* item = new QWidget(m_chips);
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto* chip = new FilterChip(profile.fullName(), item);
        row->addWidget(chip);
        if (const std::optional<AgentType>& type = profile.agentType()) {
            row->addWidget(new AppPill(type->label(), type->color(), {}, true, item), 0, Qt::AlignVCenter);
        }
        m_chips->layout()->addWidget(item);
        const QString id = profile.id();
        m_chipOf.append({id, chip});
        // The id is captured by value, because the profile belongs to the caller's vector and may
        // be gone when the chip is clicked.
        connect(chip, &FilterChip::toggled, this, [this, id](bool checked) { emit agentToggled(id, checked); });
    }
}

void LeadImportAgentPicker::showChoice(const QStringList& selected, bool roundRobin, const QString& subtitle) {
    m_heading->setText(QStringLiteral("Assign to (%1 selected)").arg(selected.size()));
    for (const auto& [id, chip] : std::as_const(m_chipOf)) {
        // Without the blocker, setChecked() would emit agentToggled as if the user had clicked,
        // and the owner would answer by calling back into this method.
        const QSignalBlocker quiet(chip);
        chip->setChecked(selected.contains(id));
    }
    const QSignalBlocker quiet(m_roundRobin->toggle());
    m_roundRobin->toggle()->setChecked(roundRobin);
    m_roundRobin->setSubtitle(subtitle);
    m_roundRobin->setVisible(selected.size() >= 2);
    if (!selected.isEmpty()) {
        m_problem->hide();
    }
}

void LeadImportAgentPicker::showProblem(const QString& message) {
    m_problem->setText(message);
    m_problem->show();
}

std::optional<QString> LeadImportAgentPicker::problem() const {
    // isHidden() reads the label's own flag, so a problem is reported even while the picker's
    // window is not on screen; isVisible() would miss it then.
    return m_problem->isHidden() ? std::nullopt : std::optional(m_problem->text());
}

bool LeadImportAgentPicker::hasAgents() const { return !m_chipOf.isEmpty(); }

FilterChip* LeadImportAgentPicker::chip(const QString& profileId) const {
    for (const auto& [id, chip] : m_chipOf) {
        if (id == profileId) {
            return chip;
        }
    }
    return nullptr;
}

QStringList LeadImportAgentPicker::agentNames() const {
    QStringList names;
    for (const auto& [id, chip] : m_chipOf) {
        names.append(chip->text());
    }
    return names;
}

QString LeadImportAgentPicker::heading() const { return m_heading->text(); }

}  // namespace zelmo
