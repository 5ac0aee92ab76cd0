#include "features/softphone/presentation/widgets/fade_in.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace zelmo::detail {

FadeIn::FadeIn(QWidget* target, Clock& clock, std::chrono::milliseconds duration)
    : QObject(target),
      m_animation(
          clock, duration, QEasingCurve::OutCubic,
          [target](qreal value) {
              if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(target->graphicsEffect())) {
                  effect->setOpacity(value);
              }
          },
          [this, target] {
              target->setGraphicsEffect(nullptr);
              deleteLater();  // not here: this runs inside the animation's own frame
          }) {
    target->setGraphicsEffect(new QGraphicsOpacityEffect(target));
    m_animation.start(0, 1);
}

void FadeIn::start(QWidget* target, Clock& clock, std::chrono::milliseconds duration) {
    // A new fade replaces one still running on the same widget.
    qDeleteAll(target->findChildren<FadeIn*>(Qt::FindDirectChildrenOnly));
    new FadeIn(target, clock, duration);
}

}  // namespace zelmo::detail
