#pragma once

#include "base/timer.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace zelmo {

class Clock;

// The twelve telephone keys in three columns and four rows. Each key hands on its character; with
// letters shown, the keys carry their letters ("+" under "0") and are named "Dial 2, ABC" for
// assistive tools. Keys of no set height fill the space they are given with 10-pixel gaps; keys of
// a set height (the dock's narrow keypads) sit closer, with smaller corners.
class CallingKeypad : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool letters = false;
        bool plusOnHold = false;  // a long press on "0" gives "+"
        bool compact = false;     // smaller characters
        bool dark = false;        // light keys on a dark sheet
        int keyHeight = 0;        // each key's height; 0 to share the height given
        Clock* clock = nullptr;   // times the long press; the system clock when none
    };

    CallingKeypad(Options options, std::function<void(QString)> onKey, QWidget* parent = nullptr);

    // The key showing `character`.
    QWidget* key(const QString& character) const;
    // Presses a key as a tap (or, for "0" with `plusOnHold`, a long press) would.
    void press(const QString& character, bool longPress = false);

private:
    Options m_options;
    std::function<void(QString)> m_onKey;
    std::unique_ptr<Timer> m_hold;
};

}  // namespace zelmo
