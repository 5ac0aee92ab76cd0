#pragma once

#include <QColor>
#include <QWidget>

namespace zelmo::detail {

// The top row of a floating softphone panel: a light tint of a status colour, rounded at the top to
// follow the panel's corners, over a divider line.
class HeaderTint : public QWidget {
    Q_OBJECT
public:
    explicit HeaderTint(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    const QColor& color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

}  // namespace zelmo::detail
