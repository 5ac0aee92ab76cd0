#pragma once

#include <QColor>
#include <QWidget>

namespace zelmo {

// A rounded box filled with a colour at a low opacity and, optionally, outlined in the same colour:
// the shared look of pills, notes and icon tiles. Children are laid out inside it as usual.
class TintedBox : public QWidget {
    Q_OBJECT
public:
    struct Tint {
        QColor color;
        qreal fillOpacity = 0.12;
        qreal outlineOpacity = 0;  // 0: no outline
        qreal radius = 8;          // negative: fully rounded (a pill or a circle)
    };

    explicit TintedBox(Tint tint, QWidget* parent = nullptr);

    const Tint& tint() const { return m_tint; }
    // Tints the box in another colour, opacities and radius unchanged.
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tint m_tint;
};

}  // namespace zelmo
