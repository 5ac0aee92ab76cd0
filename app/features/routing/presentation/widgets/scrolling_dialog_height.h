#pragma once

#include <QWidget>

#include <algorithm>

namespace zelmo {

// How tall a dialog's scrolling content is shown: all of it when it fits, else as much as leaves
// room for the title and the buttons in the window (at most `maximum`).
class ScrollingDialogHeight {
public:
    ScrollingDialogHeight() = delete;

    static int of(const QWidget* content, const QWidget* parent, int maximum) {
        constexpr int kChrome = 200;  // title, buttons and margins
        constexpr int kLeast = 160;
        const int window = parent ? parent->window()->height() : maximum + kChrome;
        return std::max(kLeast, std::min({content->sizeHint().height(), window - kChrome, maximum}));
    }
};

}  // namespace zelmo
