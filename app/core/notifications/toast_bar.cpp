/*
 * Draws one toast as a rounded, coloured bar holding an icon, a wrapping message and an optional
 * button. The constructor builds the row once and fixes the text colours, while paintEvent asks
 * for the background colour at each paint. The bar neither places nor closes itself: ToastHost
 * sets its geometry from heightForWidth and reacts to actionTriggered.
 */
#include "core/notifications/toast_bar.h"

#include "core/theme/spacing.h"
#include "core/theme/theme_colors.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace zelmo {
namespace {

constexpr qreal kRadius = 4;

QStringView glyphOf(ToastKind kind) {
    switch (kind) {
    case ToastKind::success:
        return u"check_circle";
    case ToastKind::error:
        return u"error_outline";
    case ToastKind::warning:
        return u"warning";
    case ToastKind::info:
        // Leaves the switch for the shared return below, which also gives a value outside the enum
        // a glyph.
        break;
    }
    return u"info";
}

}  // namespace

ToastBar::ToastBar(ToastKind kind, const QString& message, QWidget* parent) : ToastBar(kind, message, QString(), parent) {}

ToastBar::ToastBar(ToastKind kind, const QString& message, const QString& actionLabel, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_message(new PlainLabel(message, this)) {
    // paintEvent draws the background, so a style sheet background is kept off.
    setAttribute(Qt::WA_StyledBackground, false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::large, Spacing::medium, Spacing::large, Spacing::medium);
    row->setSpacing(Spacing::medium);
    // Aligned to the top so that the icon stays beside the first line when the message wraps.
    row->addWidget(new IconView(MaterialIcons::icon(glyphOf(kind)), ThemeColors::of(ColorRole::OnColor), 20, this), 0, Qt::AlignTop);
    // Wrapping makes the height depend on the width, which is why heightForWidth matters to
    // whoever places the bar.
    m_message->setWordWrap(true);
    // The application's sheet sets a text colour for every QWidget; a sheet on the label itself
    // overrides it.
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColors::of(ColorRole::OnColor).name()));
    m_message->setTextInteractionFlags(Qt::NoTextInteraction);
    row->addWidget(m_message, 1, Qt::AlignVCenter);
    if (!actionLabel.isEmpty()) {
        m_action = new QPushButton(actionLabel, this);
        m_action->setObjectName(QStringLiteral("toastAction"));
        m_action->setFlat(true);
        m_action->setCursor(Qt::PointingHandCursor);
        // Without its own sheet the button would take the application's rule for flat buttons,
        // with a border and accent-coloured text.
        m_action->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: bold; border: none; padding: 0 4px; }")
                                    .arg(ThemeColors::of(ColorRole::OnColor).name()));
        connect(m_action, &QPushButton::clicked, this, &ToastBar::actionTriggered);
        row->addWidget(m_action, 0, Qt::AlignVCenter);
    }

    auto* shadow = new QGraphicsDropShadowEffect(this);
    // Below the bar the shadow reaches 4 + 18 = 22 pixels, within the 24 of
    // ToastHost::kShadowReach. Raising the blur or the offset past that would leave remains on
    // screen when a toast is removed.
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(ThemeColors::shadow(70));
    setGraphicsEffect(shadow);
}

QString ToastBar::message() const { return m_message->text(); }

QColor ToastBar::color() const {
    switch (m_kind) {
    case ToastKind::success:
        return AppColors::success();
    case ToastKind::error:
        return AppColors::danger();
    case ToastKind::warning:
        return AppColors::warning();
    case ToastKind::info:
        break;
    }
    return AppColors::info();
}

// The layout counts its margins, the icon and the button before wrapping the message, so the
// result is the height of the whole bar.
int ToastBar::heightForWidth(int width) const { return layout()->heightForWidth(width); }

void ToastBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color());
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

}  // namespace zelmo
