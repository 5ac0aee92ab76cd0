#pragma once

#include <QAbstractButton>

namespace zelmo {

// An on/off switch: a rounded track in the brand colour when on, the line colour when off, with a
// white knob. By default a click flips it; a switch that must show a stored value instead only
// asks (changeRequested) and waits to be set.
class AppSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 36;
    static constexpr int kHeight = 20;

    explicit AppSwitch(QWidget* parent = nullptr);

    // When false, clicks leave the state alone and only emit changeRequested.
    void setFollowsClicks(bool follows) { m_followsClicks = follows; }

    QSize sizeHint() const override { return {kWidth + 4, kHeight + 4}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void changeRequested(bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    bool m_followsClicks = true;
};

}  // namespace zelmo
