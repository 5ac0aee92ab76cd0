#pragma once

#include "features/routing/domain/agent_choice.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <vector>

class QToolButton;
class QVBoxLayout;

namespace zelmo {

class AppCheckBox;
class PlainLabel;
class QuietScrollArea;

// The members of a ring group in ring order, ticked, then every other active user, unticked.
// Ticking appends a user, unticking removes one; in a group that rings in order each member shows
// its position and can be moved one place earlier or later. Rows are kept and updated where they
// are: a tick never moves or redraws the rows under the pointer, so ticks in quick succession land
// where they were aimed; only moving a member swaps two rows.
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
    struct Row {
        QString userId;
        QString name;
        QWidget* widget = nullptr;
        AppCheckBox* tick = nullptr;
        PlainLabel* badge = nullptr;
        QToolButton* earlier = nullptr;
        QToolButton* later = nullptr;
    };

    Row makeRow(const QString& userId, const AgentChoice* agent);
    void setTicked(const QString& userId, bool ticked);
    // Swaps the members at these places in the ring order, and their rows.
    void swapMembers(qsizetype first, qsizetype second);
    // Puts the rows into the layout in the order shown.
    void layOut();
    // Position badges, move buttons and ticks from the ring order.
    void refreshRows();

    std::vector<AgentChoice> m_agents;
    QStringList m_memberIds;
    bool m_sequential;
    QWidget* m_rows;
    QuietScrollArea* m_scroll;
    QVBoxLayout* m_column;
    std::vector<Row> m_shown;  // in the order shown
};

}  // namespace zelmo
