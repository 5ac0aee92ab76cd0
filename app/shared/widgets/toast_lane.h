#pragma once

#include <QWidget>

namespace zelmo {

// The strip of the window that the shell keeps free of controls, beside the softphone's corner at
// the bottom; the toast host shows toasts in it, so a toast never lies over something to click.
// It draws nothing and lets every click through.
class ToastLane : public QWidget {
    Q_OBJECT
public:
    // The least height the shell keeps for it: one line of toast and its margins.
    static constexpr int kHeight = 64;

    explicit ToastLane(QWidget* parent = nullptr);
};

}  // namespace zelmo
