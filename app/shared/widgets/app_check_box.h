#pragma once

#include <QCheckBox>

namespace zelmo {

// A check box drawn in the application's style: an 18-pixel rounded box, filled with the brand colour
// and a white check mark when ticked, and its label in the text colour.
class AppCheckBox : public QCheckBox {
    Q_OBJECT
public:
    static constexpr int kBox = 18;
    static constexpr int kGap = 8;

    explicit AppCheckBox(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
};

}  // namespace zelmo
