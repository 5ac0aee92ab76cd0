#pragma once

#include <QFrame>

#include <functional>

class QHBoxLayout;

namespace zelmo {

// One row of the payroll page's lists: a title block and trailing widgets, optionally tinted as the
// shown one, which runs `onTap` when clicked (and is inert without it).
class PayrollTapRow : public QFrame {
    Q_OBJECT
public:
    PayrollTapRow(QWidget* titleBlock, const QList<QWidget*>& trailing, std::function<void()> onTap, bool highlighted = false,
                  QWidget* parent = nullptr);

    bool isTappable() const { return static_cast<bool>(m_onTap); }
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

}  // namespace zelmo
