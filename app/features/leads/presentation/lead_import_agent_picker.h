#pragma once

#include "features/auth/domain/profile.h"

#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

namespace zelmo {

class FilterChip;
class PlainLabel;
class SwitchRow;

// Who gets the imported leads: one chip per active agent (with the agent's type beside the name)
// and, once two or more are chosen, the switch that spreads the leads over them in turn.
class LeadImportAgentPicker : public QWidget {
    Q_OBJECT
public:
    explicit LeadImportAgentPicker(QWidget* parent = nullptr);

    // The chips: one per active agent of `profiles`, in their order; other roles are left out.
    void setProfiles(const std::vector<Profile>& profiles);
    // Shows the chosen ids, the round-robin switch (only for two or more) and its subtitle. A choice
    // of at least one agent clears the problem shown.
    void showChoice(const QStringList& selected, bool roundRobin, const QString& subtitle);
    // Says in red under the chips what keeps the import from starting.
    void showProblem(const QString& message);
    // The problem shown, or none.
    std::optional<QString> problem() const;

    FilterChip* chip(const QString& profileId) const;
    // Whether any agent is on offer.
    bool hasAgents() const;
    QStringList agentNames() const;
    SwitchRow* roundRobinRow() const { return m_roundRobin; }
    QString heading() const;

signals:
    void agentToggled(const QString& profileId, bool selected);
    void roundRobinToggled(bool on);

private:
    PlainLabel* m_heading;
    QWidget* m_chips;
    QList<std::pair<QString, FilterChip*>> m_chipOf;
    SwitchRow* m_roundRobin;
    PlainLabel* m_problem;
};

}  // namespace zelmo
