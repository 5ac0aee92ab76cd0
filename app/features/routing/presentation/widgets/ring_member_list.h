#pragma once

#include "features/routing/domain/agent_choice.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <vector>

class QVBoxLayout;

namespace zelmo {

class AppCheckBox;
class QuietScrollArea;

// The members of a ring group in ring order, ticked, then every other active user, unticked.
// Ticking appends a user, unticking removes one; in a group that rings in order each member shows
// its position and can be moved one place earlier or later.
class RingMemberList : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxHeight = 240;

    RingMemberList(std::vector<AgentChoice> agents, QStringList memberIds, bool sequential, QWidget* parent = nullptr);

    void setSequential(bool sequential);
    const QStringList& memberIds() const { return m_memberIds; }
    // The rows' names in the order shown, "Unknown user" for a member no longer active.
    QStringList rowNames() const;
    AppCheckBox* checkBox(int row) const;
    // Moves a member one place; false at the end it would move past.
    bool moveEarlier(const QString& userId);
    bool moveLater(const QString& userId);

signals:
    void membersChanged(const QStringList& memberIds);

private:
    void rebuild();
    QWidget* row(const QString& userId, const AgentChoice* agent, int position);
    void setTicked(const QString& userId, bool ticked);

    std::vector<AgentChoice> m_agents;
    QStringList m_memberIds;
    bool m_sequential;
    QWidget* m_rows;
    QuietScrollArea* m_scroll;
    QVBoxLayout* m_column;
    std::vector<AppCheckBox*> m_boxes;  // the rows' ticks, in the order shown
};

}  // namespace zelmo
