#pragma once

#include <QAbstractButton>

namespace zelmo {

// A filled round button holding only an icon, such as a player's play and pause: the brand colour
// (the theme's highlight), or the theme's line colour while disabled.
class RoundIconButton : public QAbstractButton {
    Q_OBJECT
public:
    RoundIconButton(int diameter, int iconSize, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_diameter;
};

}  // namespace zelmo
