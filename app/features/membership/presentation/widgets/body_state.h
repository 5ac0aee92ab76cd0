#pragma once

#include <QString>

class QWidget;

namespace zelmo {

class Clock;

// What a membership page shows in place of its content: a spinner while its data loads, the
// failure's text in red when the read failed, or a line of text when there is nothing to list.
class BodyState {
public:
    BodyState() = delete;

    // The spinner turns on `clock` (the UI clock).
    static QWidget* loading(Clock* clock);
    static QWidget* failed(const QString& text);
    static QWidget* empty(const QString& text);
};

}  // namespace zelmo
