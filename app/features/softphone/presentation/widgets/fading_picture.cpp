#include "features/softphone/presentation/widgets/fading_picture.h"

#include "features/softphone/presentation/widgets/fade_in.h"

#include <QPainter>

namespace zelmo::detail {
namespace {

// What `area` of `host` shows, children included. Unlike a grab, the window colour is not painted
// under it, so the margins around a floating panel stay see-through.
QPixmap picture(QWidget* host, const QRect& area) {
    const qreal ratio = host->devicePixelRatioF();
    QPixmap pixmap(area.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    host->render(&pixmap, QPoint(), QRegion(area), QWidget::DrawChildren);
    return pixmap;
}

}  // namespace

FadingPicture::FadingPicture(QWidget* host, const QRect& area, Clock& clock, std::chrono::milliseconds duration)
    : QWidget(host),
      m_picture(picture(host, area)),
      m_animation(
          clock, duration, QEasingCurve::InCubic,
          [this](qreal value) {
              m_opacity = value;
              update();
          },
          [this] {
              hide();
              deleteLater();  // not here: this runs inside the animation's own frame
          }) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(area);
    show();
    raise();
    m_animation.start(1, 0);
}

FadingPicture* FadingPicture::crossFade(QWidget* host, const QRect& area, QWidget* incoming, Clock& clock,
                                        std::chrono::milliseconds duration) {
    // The picture taken below already holds what an earlier one still showed.
    auto* picture = new FadingPicture(host, area, clock, duration);
    for (FadingPicture* earlier : host->findChildren<FadingPicture*>(Qt::FindDirectChildrenOnly)) {
        if (earlier != picture) {
            earlier->hide();
            earlier->deleteLater();
        }
    }
    if (incoming) {
        FadeIn::start(incoming, clock, duration);
    }
    return picture;
}

void FadingPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    // Device pixels: the picture was taken at the screen's scale.
    painter.drawPixmap(0, 0, m_picture);
}

}  // namespace zelmo::detail
