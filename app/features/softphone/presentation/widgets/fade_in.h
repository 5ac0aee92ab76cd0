#pragma once

#include "shared/widgets/shell/clock_animation.h"

#include <QObject>

#include <chrono>

class QWidget;

namespace zelmo::detail {

// Brings a widget in from transparent over a fixed time on the given clock, then lets it paint
// without the effect again. Owned by the widget, so it ends with it.
class FadeIn : public QObject {
    Q_OBJECT
public:
    static void start(QWidget* target, Clock& clock, std::chrono::milliseconds duration);

private:
    FadeIn(QWidget* target, Clock& clock, std::chrono::milliseconds duration);

    ClockAnimation m_animation;
};

}  // namespace zelmo::detail
