/*
 * Paints one field as a flat button on a single line: label column, value, then an edit icon at
 * the right edge. Hover and press only change the background, and clicks come from
 * QAbstractButton.
 */
#include "features/client_sheet/presentation/zelmo_row_field.h"

#include "core/theme/icon_size.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_tool_tip.h"

#include <QPainter>

namespace zelmo {
namespace {

constexpr int kPadding = 6;
constexpr int kGap = 8;
constexpr qreal kRadius = 4;

}  // namespace

ZelmoRowField::ZelmoRowField(QString label, QString value, bool blank, int width, QWidget* parent)
    : QAbstractButton(parent), m_label(std::move(label)), m_value(std::move(value)), m_blank(blank), m_width(width) {
    setFixedSize(width, kHeight);
    setCursor(Qt::PointingHandCursor);
    // Label and value are both cut to fit when painted, so the tool tip is where the full text can
    // be read.
    setToolTip(plainToolTip(m_label + QStringLiteral(": ") + m_value));
    setAccessibleName(m_label);
}

void ZelmoRowField::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ZelmoRowField::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ZelmoRowField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovered || isDown()) {
        painter.setPen(Qt::NoPen);
        // Pressed wins over hovered, and it also tints a button held down from the keyboard
        // without the pointer on it.
        painter.setBrush(AppColors::withOpacity(AppColors::inactive(), isDown() ? 0.22 : 0.14));
        painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }
    const QFontMetrics metrics = fontMetrics();
    const QRect label(kPadding, 0, kLabelWidth, height());
    painter.setPen(AppColors::muted());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(m_label, Qt::ElideRight, label.width()));

    const QRect icon(width() - kPadding - IconSize::tiny, (height() - IconSize::tiny) / 2, IconSize::tiny, IconSize::tiny);
    // QRect::right() is left + width - 1, hence the + 1. If the label column were 100 wide,
    // right() would be 105 and the value would start at 105 + 1 + 8 = 114; it ends one gap before
    // the icon.
    const QRect value(label.right() + 1 + kGap, 0, icon.left() - kGap - label.right() - 1 - kGap, height());
    painter.setPen(m_blank ? AppColors::inactive() : palette().color(QPalette::WindowText));
    painter.drawText(value, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(m_value, Qt::ElideRight, value.width()));
    MaterialIcons::icon(u"edit", AppColors::muted()).paint(&painter, icon);
}

}  // namespace zelmo
