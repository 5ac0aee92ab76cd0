#pragma once

#include <QWidget>

namespace zelmo {

class AppSlider;
class PlainLabel;

// A slider over whole steps (5 to 120 in fives, say) with its value and a unit at the right. A value
// that is not one of the steps, such as one stored before the steps existed, keeps the thumb at
// the nearest step and the label and value() on the stored value until the user moves the thumb.
class SteppedSlider : public QWidget {
    Q_OBJECT
public:
    SteppedSlider(int minimum, int maximum, int step, QString suffix, QWidget* parent = nullptr);

    // Shows `value` as it is; emits nothing.
    void setValue(int value);
    int value() const { return m_value; }
    QString valueText() const;
    AppSlider* slider() const { return m_slider; }

signals:
    void valueChanged(int value);

private:
    void moved(int position);

    int m_minimum;
    int m_step;
    QString m_suffix;
    int m_value;
    AppSlider* m_slider;
    PlainLabel* m_label;
};

}  // namespace zelmo
