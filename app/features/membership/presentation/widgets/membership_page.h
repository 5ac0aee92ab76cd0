#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace zelmo {

// The frame of every membership page: the title with its subtitle and the page's actions, then the
// body, which the page swaps as its data loads; the whole scrolls.
class MembershipPage : public QWidget {
    Q_OBJECT
public:
    MembershipPage(const QString& title, const QString& subtitle, const QList<QWidget*>& actions = {},
                   QWidget* parent = nullptr);

    // Shows `body` in place of the one shown before, which goes once control is back.
    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }

private:
    QWidget* m_slot;
    QWidget* m_body = nullptr;
};

}  // namespace zelmo
