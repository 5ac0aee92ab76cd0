#pragma once

#include "features/routing/domain/ring_group.h"

#include <QFrame>

class QToolButton;

namespace zelmo {

// One ring group: its name with the strategy (and "Inactive"), the members in ring order, the
// strategy's description, the ring time and its edit and delete buttons. A click on the card edits.
class RingGroupCard : public QFrame {
    Q_OBJECT
public:
    explicit RingGroupCard(const RingGroup& group, QWidget* parent = nullptr);

    // The members line ("No members -- …" for an empty group).
    static QString membersText(const RingGroup& group);

    QToolButton* editButton() const { return m_edit; }
    QToolButton* deleteButton() const { return m_delete; }

signals:
    void editRequested();
    void deleteRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QToolButton* m_edit;
    QToolButton* m_delete;
};

}  // namespace zelmo
