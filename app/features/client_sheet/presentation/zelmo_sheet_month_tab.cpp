/*
 * Draws one month as a rounded, clickable tab. The picked state is set at construction and has no
 * setter, so another choice needs a new tab. It decides font weight, outline, fill and text
 * colour, and sizing and painting share one font so that the measured width fits the drawn name.
 */
#include "features/client_sheet/presentation/zelmo_sheet_month_tab.h"

#include "shared/widgets/app_colors.h"

#include <QFontMetrics>
#include <QPainter>

namespace zelmo {
namespace {

constexpr int kPadX = 12;
constexpr int kPadY = 8;
constexpr qreal kRadius = 8;
constexpr qreal kFontSize = 12.5;

}  // namespace

ZelmoSheetMonthTab::ZelmoSheetMonthTab(const QString& name, bool picked, QWidget* parent)
    : QAbstractButton(parent), m_picked(picked) {
    setText(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QFont ZelmoSheetMonthTab::labelFont() const {
    QFont font = this->font();
    // Converts pixels to points at 96 pixels per inch: 12.5 * 0.75 = 9.375.
    font.setPointSizeF(kFontSize * 0.75);
    font.setWeight(m_picked ? QFont::Bold : QFont::Medium);
    return font;
}

QSize ZelmoSheetMonthTab::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    return {metrics.horizontalAdvance(text()) + 2 * kPadX + 2, metrics.height() + 2 * kPadY};
}

void ZelmoSheetMonthTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor brand = AppColors::brand();
    const qreal border = m_picked ? 1.5 : 1.0;
    // A pen is centred on its path, so the box shrinks by half the border on each side (0.75 for a
    // border of 1.5); otherwise the widget's edge would cut the outline.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QColor fill = brand;
    fill.setAlphaF(0.12);
    painter.setBrush(m_picked ? QBrush(fill) : Qt::NoBrush);
    painter.setPen(QPen(m_picked ? brand : palette().color(QPalette::Mid), border));
    painter.drawRoundedRect(box, kRadius, kRadius);
    painter.setFont(labelFont());
    painter.setPen(m_picked ? brand : AppColors::muted());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace zelmo
