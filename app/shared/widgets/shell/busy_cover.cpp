/*
 * Stacks a logo, a text and a moving bar in a centred column over a painted layer, and fades the
 * whole through a graphics effect driven by m_fade. showText() reveals the cover; the class
 * neither hides itself again nor sets its own geometry, so both fall to its owner.
 */
#include "shared/widgets/shell/busy_cover.h"

#include "core/theme/theme_colors.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_logo.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/shell/indeterminate_bar.h"
#include "shared/widgets/typography.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kMaxContentWidth = 360;

}  // namespace

BusyCover::BusyCover(Clock& clock, QWidget* parent)
    : QWidget(parent), m_text(new PlainLabel),
      m_fade(clock, std::chrono::milliseconds(150), QEasingCurve::OutCubic, [this](qreal value) {
          // The cast relies on the constructor installing this effect before jump(0) makes the
          // first callback; building m_fade calls nothing back.
          static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(value);
      }) {
    setObjectName(QStringLiteral("busyCover"));
    setFocusPolicy(Qt::StrongFocus);
    setGraphicsEffect(new QGraphicsOpacityEffect(this));

    auto* content = new QWidget;
    content->setMaximumWidth(kMaxContentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    column->addWidget(new AppLogo(72, 36, content), 0, Qt::AlignHCenter);
    m_text->setParent(content);
    m_text->setAlignment(Qt::AlignHCenter);
    m_text->setWordWrap(true);
    m_text->setFont(Typography::title());
    Typography::setTextColorOnFill(m_text, AppColors::onColor());
    column->addWidget(m_text);
    column->addWidget(new IndeterminateBar(160, AppColors::onColor(), clock, content), 0, Qt::AlignHCenter);

    // The equal stretches centre the content while there is room; in a low window the scroll area
    // keeps a long text reachable.
    auto* centred = new QWidget;
    auto* centring = new QVBoxLayout(centred);
    centring->addStretch(1);
    centring->addWidget(content, 0, Qt::AlignHCenter);
    centring->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QuietScrollArea(centred, Qt::Vertical, this));
    m_fade.jump(0);
    hide();
}

void BusyCover::showText(const QString& text) {
    m_text->setText(text);
    // A cover already showing only changes its text, so successive steps do not restart the fade.
    if (isHidden()) {
        show();
        raise();
        setFocus();
        m_fade.start(0, 1);
    }
}

QString BusyCover::text() const { return m_text->text(); }

void BusyCover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The effect's opacity multiplies this one: at a fade value of 0.5 the layer is 0.48 opaque.
    painter.fillRect(rect(), AppColors::withOpacity(ThemeColors::of(ColorRole::Chrome), 0.96));
}

// QWidget ignores key events by default, which would pass them on to the parent.
void BusyCover::keyPressEvent(QKeyEvent* event) { event->accept(); }

void BusyCover::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

void BusyCover::mousePressEvent(QMouseEvent* event) { event->accept(); }

}  // namespace zelmo
