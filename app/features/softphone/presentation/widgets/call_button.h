#pragma once

#include <QAbstractButton>
#include <QStringView>

#include <functional>

namespace zelmo::detail {

// One of the dock's round call controls with its caption below: red when it ends the call, blue
// while its option is on, grey while it cannot be used.
class CallButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QStringView icon;  // a glyph of the icon font
        QString caption;
        bool active = false;
        bool danger = false;
    };

    // No action: shown disabled.
    CallButton(Look look, std::function<void()> action, QWidget* parent = nullptr);

    const Look& look() const { return m_look; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

}  // namespace zelmo::detail
