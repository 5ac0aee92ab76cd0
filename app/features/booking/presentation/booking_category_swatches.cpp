/*
 * Builds a row of round colour buttons from the theme's category palette and keeps exactly the
 * chosen one marked. The constructor makes one button for each palette entry and pushes it in
 * palette order, so index n means the same colour in both lists. A click stores the colour, sets
 * the checked state of the whole row again and then emits chosenChanged, so a listener already
 * sees the new choice in chosen().
 */
#include "features/booking/presentation/booking_category_swatches.h"

#include "core/theme/theme_colors.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace zelmo {
namespace {

// One colour of the palette; checked while it is the chosen colour.
class Swatch : public QAbstractButton {
public:
    Swatch(QColor color, QWidget* parent) : QAbstractButton(parent), m_color(std::move(color)) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(BookingCategorySwatches::kSwatch, BookingCategorySwatches::kSwatch);
        setAccessibleName(m_color.name(QColor::HexRgb).toUpper());
        setToolTip(accessibleName());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 2 px inset leaves room for the outline: half of the 2.5 px pen, 1.25 px, falls
        // outside the ellipse and would otherwise be clipped at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(isChecked() ? QPen(ThemeColors::of(ColorRole::Text, false), 2.5) : Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(box);
        if (isChecked()) {
            QPainterPath tick;
            const QPointF c = box.center();
            tick.moveTo(c.x() - 5.5, c.y() + 0.5);
            tick.lineTo(c.x() - 1.5, c.y() + 4.5);
            tick.lineTo(c.x() + 6, c.y() - 4);
            painter.setPen(QPen(ThemeColors::of(ColorRole::OnColor), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(tick);
        }
    }

private:
    QColor m_color;
};

}  // namespace

BookingCategorySwatches::BookingCategorySwatches(QColor chosen, QWidget* parent)
    : QWidget(parent), m_chosen(std::move(chosen)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const QRgb value : ThemeColors::categoryChoices()) {
        const QColor color = QColor::fromRgba(value);
        auto* swatch = new Swatch(color, this);
        swatch->setChecked(m_chosen.rgba() == value);
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            m_chosen = color;
            // Qt has already toggled the clicked button by now, so a press on the chosen swatch
            // has just unchecked it. Setting them all from the colour checks it again and clears
            // the previous choice.
            for (std::size_t n = 0; n < m_swatches.size(); ++n) {
                m_swatches[n]->setChecked(ThemeColors::categoryChoices()[n] == color.rgba());
            }
            emit chosenChanged(color);
        });
        row->addWidget(swatch);
        m_swatches.push_back(swatch);
    }
    row->addStretch(1);
}

}  // namespace zelmo
