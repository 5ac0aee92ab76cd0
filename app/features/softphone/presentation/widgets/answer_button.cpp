/*
 * Paints a button by hand in two shapes and swaps its icon for a child spinner while an action
 * runs. iconRect() is the shared measure: painting puts the glyph there and setRunning() centres
 * the spinner on it, so the two line up at any size. The running flag changes the look alone; the
 * enabled state is left to the owner.
 */
#include "features/softphone/presentation/widgets/answer_button.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/spinner.h"

#include <QPainter>

namespace zelmo::detail {
namespace {

constexpr int kWideHeight = 56;
constexpr int kCircle = 76;
constexpr int kCaptionGap = 8;

QFont labelFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

AnswerButton::AnswerButton(Shape shape, bool accept, Clock& clock, QWidget* parent)
    : QAbstractButton(parent), m_shape(shape), m_accept(accept) {
    const QString caption = accept ? QStringLiteral("Accept") : QStringLiteral("Decline");
    setText(caption);
    setAccessibleName(shape == Shape::round ? caption + QStringLiteral(" incoming call") : caption);
    setObjectName(accept ? QStringLiteral("acceptButton") : QStringLiteral("declineButton"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);  // Enter and Escape belong to the overlay, never to one button
    const bool outlined = shape == Shape::wide && !accept;
    m_spinner = new Spinner(shape == Shape::round ? 28 : 20, outlined ? AppColors::danger() : AppColors::onColor(), this, &clock);
    m_spinner->hide();
    if (shape == Shape::wide) {
        setFixedHeight(kWideHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        // The hint measures the caption, so the text must be set by now.
        setFixedSize(sizeHint());
    }
}

void AnswerButton::setRunning(bool running) {
    m_running = running;
    m_spinner->setVisible(running);
    // The spinner sits in no layout, so it is placed by hand: the icon's centre less half the
    // spinner's own size.
    m_spinner->move(iconRect().center() - QPoint(m_spinner->width() / 2, m_spinner->height() / 2));
    update();
}

QSize AnswerButton::sizeHint() const {
    if (m_shape == Shape::wide) {
        return {160, kWideHeight};
    }
    const QFontMetrics metrics(labelFont(font()));
    // A caption narrower than the circle gives 76 + 8 = 84 pixels of width; a longer one widens
    // the button instead of being cut.
    return {qMax(kCircle, metrics.horizontalAdvance(text())) + 8, kCircle + kCaptionGap + metrics.height()};
}

QRect AnswerButton::iconRect() const {
    if (m_shape == Shape::round) {
        const int icon = 30;
        // In a button 84 wide the icon starts at x (84 - 30) / 2 = 27 and y (76 - 30) / 2 = 23;
        // the circle's height is used because the caption lies below it.
        return {(width() - icon) / 2, (kCircle - icon) / 2, icon, icon};
    }
    const QFontMetrics metrics(labelFont(font()));
    const int icon = 22;
    // Icon, gap and caption are centred as one group: a caption 50 wide makes 82, so in a width of
    // 160 the icon starts at 39.
    const int content = icon + 10 + metrics.horizontalAdvance(text());
    return {(width() - content) / 2, (height() - icon) / 2, icon, icon};
}

void AnswerButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // Passing the flag unchanged moves the spinner to the new icon position.
    setRunning(m_running);
}

void AnswerButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tone = m_accept ? AppColors::success() : AppColors::danger();
    const bool outlined = m_shape == Shape::wide && !m_accept;
    // A running button keeps full strength even when disabled, so only an idle disabled one looks
    // faded.
    const qreal opacity = isEnabled() || m_running ? 1.0 : 0.45;
    // Hovering over an enabled button gives the same shade as holding it down.
    const bool pressed = isDown() || (underMouse() && isEnabled());
    const auto glyph = m_accept ? u"call" : u"call_end";
    painter.setOpacity(opacity);
    if (m_shape == Shape::round) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(pressed ? tone.darker(112) : tone);
        painter.drawEllipse(QRectF((width() - kCircle) / 2.0, 0, kCircle, kCircle));
        if (!m_running) {
            MaterialIcons::icon(glyph, AppColors::onColor()).paint(&painter, iconRect());
        }
        painter.setFont(labelFont(font()));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(0, kCircle + kCaptionGap, width(), height() - kCircle - kCaptionGap),
                         Qt::AlignHCenter | Qt::AlignTop, text());
        return;
    }
    // Inset by half the 1.5-pixel pen, so the outline is not clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    if (outlined) {
        painter.setPen(QPen(tone, 1.5));
        painter.setBrush(pressed ? AppColors::withOpacity(tone, 0.08) : QColor(Qt::transparent));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(pressed ? tone.darker(112) : tone);
    }
    painter.drawRoundedRect(box, 12, 12);
    const QColor foreground = outlined ? tone : AppColors::onColor();
    const QRect icon = iconRect();
    if (!m_running) {
        MaterialIcons::icon(glyph, foreground).paint(&painter, icon);
    }
    painter.setFont(labelFont(font()));
    painter.setPen(foreground);
    painter.drawText(QRect(icon.right() + 10, 0, width() - icon.right() - 10, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
}

}  // namespace zelmo::detail
