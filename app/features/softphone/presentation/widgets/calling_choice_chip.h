#pragma once

#include <QAbstractButton>
#include <QColor>

namespace zelmo {

// A choice chip in its own colour: outlined while free, filled with the colour at 18% and outlined in
// it while chosen. Clicking chooses it; only the owner un-chooses it (by choosing another).
class CallingChoiceChip : public QAbstractButton {
    Q_OBJECT
public:
    CallingChoiceChip(const QString& label, const QColor& color, QWidget* parent = nullptr);

    const QColor& color() const { return m_color; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

}  // namespace zelmo
