#pragma once

#include <QObject>

class QWidget;

namespace zelmo {

// One rule for the whole application: a drop-down, spin box, date field or slider takes the mouse
// wheel only while it has the keyboard focus. Otherwise the wheel scrolls the page around it, so
// scrolling down a form never changes a value on the way; a control outside any scrolling area
// ignores it. Such controls are focused by a click or the Tab key, never by the wheel itself.
class WheelToPage : public QObject {
    Q_OBJECT
public:
    // Installs the rule on the application, once.
    static void install();

    // Whether the wheel would change the value of `widget`.
    static bool takesValueFromWheel(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace zelmo
