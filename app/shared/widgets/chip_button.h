#pragma once

#include <QAbstractButton>

class QPainter;

namespace zelmo {

// What the chips share: a checkable, fixed-size button 30 pixels high whose label sits in a rounded
// outline, tinted in the brand colour while checked. The kinds differ in what leads the label.
class ChipButton : public QAbstractButton {
    Q_OBJECT
public:
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    static constexpr int kPadX = 10;
    static constexpr int kHeight = 30;

    explicit ChipButton(const QString& label, QWidget* parent = nullptr);

    // The chip's size with `lead` pixels before the label.
    QSize sizeWithLead(int lead) const;
    // Readies `painter` (dimmed while disabled) and draws the outline; hovering tints an unchecked one.
    void paintOutline(QPainter& painter) const;
    // The label in `room`, in the brand colour while checked.
    void paintLabel(QPainter& painter, const QRectF& room) const;
    QColor accent() const;

private:
    QFont labelFont() const;
};

}  // namespace zelmo
