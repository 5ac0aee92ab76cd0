#include "features/softphone/presentation/widgets/corner_switcher.h"

#include "features/softphone/presentation/widgets/fading_picture.h"

namespace zelmo::detail {

CornerSwitcher::CornerSwitcher(Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_resize(clock, kResize, QEasingCurve::OutCubic,
               [this](qreal value) {
                   place(QSize(qRound(m_from.width() + (m_to.width() - m_from.width()) * value),
                               qRound(m_from.height() + (m_to.height() - m_from.height()) * value)));
               }),
      m_clock(clock) {
    setObjectName(QStringLiteral("softphoneCorner"));
    hide();
}

void CornerSwitcher::setPanel(QWidget* panel) {
    if (panel == m_panel) {
        return;
    }
    QWidget* old = m_panel;
    if (old && panel) {
        FadingPicture::crossFade(this, old->geometry(), panel, m_clock, kFade);
    }
    if (old) {
        // Deleted once the event loop is back: the change that replaces it may come from a click inside it.
        old->hide();
        old->deleteLater();
    }
    m_panel = panel;
    if (!panel) {
        m_resize.stop();
        for (FadingPicture* picture : findChildren<FadingPicture*>(Qt::FindDirectChildrenOnly)) {
            picture->hide();
            picture->deleteLater();
        }
        hide();
        return;
    }
    if (panel->parentWidget() != this) {
        panel->setParent(this);
    }
    panel->adjustSize();
    panel->show();
    panel->raise();
    // Pictures of the old panel lie above the new one while they fade.
    for (FadingPicture* picture : findChildren<FadingPicture*>(Qt::FindDirectChildrenOnly)) {
        picture->raise();
    }
    if (old) {
        resizeTowards(panel->size());
    } else {
        m_resize.stop();
        place(panel->size());
    }
    show();
}

void CornerSwitcher::panelResized() {
    if (!m_panel) {
        return;
    }
    m_panel->adjustSize();
    if (m_panel->size() != (isResizing() ? m_to : size())) {
        resizeTowards(m_panel->size());
    } else {
        place(size());
    }
}

void CornerSwitcher::resizeTowards(const QSize& target) {
    // A new change starts from the size on screen now.
    m_from = size();
    m_to = target;
    m_resize.start(0, 1);
}

void CornerSwitcher::setAnchor(const QPoint& bottomRight) {
    m_anchor = bottomRight;
    place(size());
}

void CornerSwitcher::place(const QSize& size) {
    setGeometry(QRect(m_anchor - QPoint(size.width(), size.height()) + QPoint(1, 1), size));
    hangChildren();
    raise();
}

void CornerSwitcher::hangChildren() {
    // Everything inside hangs from the bottom-right corner.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->move(width() - child->width(), height() - child->height());
    }
}

}  // namespace zelmo::detail
