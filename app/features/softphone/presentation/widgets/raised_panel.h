#pragma once

#include <QWidget>

namespace zelmo::detail {

// The frame of the floating softphone panels: the surface colour with rounded corners, a
// divider-coloured border and a soft shadow, so it reads as lying above the page.
class RaisedPanel : public QWidget {
    Q_OBJECT
public:
    // A negative radius gives fully rounded ends (a pill).
    explicit RaisedPanel(qreal radius, QWidget* parent = nullptr);

    // A solid colour in place of the surface and its border.
    void setFill(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QColor m_fill;
};

}  // namespace zelmo::detail
