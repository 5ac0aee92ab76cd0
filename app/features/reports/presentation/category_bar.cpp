/*
 * Lays out a row of name, painted track and count. The name and the count have fixed widths and
 * the track stretches over the rest, so tracks in rows of equal width line up. The track keeps its
 * count and maximum and asks filledWidth for the coloured part at each paint, so a resize needs no
 * stored width.
 */
#include "features/reports/presentation/category_bar.h"

#include "core/theme/chart_palette.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zelmo {

class CategoryBar::Track : public QWidget {
public:
    Track(int count, int max) : m_count(count), m_max(max) {
        setFixedHeight(kTrackHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const qreal radius = 4;
        painter.setBrush(ChartPalette::grid(palette()));
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.setBrush(ChartPalette::series(palette(), 0));
        painter.drawRoundedRect(QRectF(0, 0, filledWidth(width(), m_count, m_max), height()), radius, radius);
    }

private:
    int m_count;
    int m_max;
};

CategoryBar::CategoryBar(const QString& name, int count, int max, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* label = new ElidedLabel(name, 1);
    label->setFixedWidth(kNameWidth);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(label);
    row->addWidget(new Track(count, max), 1);
    auto* number = new PlainLabel(QString::number(count));
    number->setFixedWidth(kCountWidth);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(number);
}

int CategoryBar::filledWidth(int width, int count, int max) {
    constexpr int kSliver = 3;
    // No share can be worked out without a positive maximum, and zero would divide by zero below.
    if (max <= 0) {
        return kSliver;
    }
    // The product is taken in 64 bits so that a large count can't overflow it, and the division
    // truncates: 200 wide with 1 of 3 gives 66. The upper bound is raised to the sliver because
    // std::clamp needs low <= high, as with a width of 2.
    return std::clamp(static_cast<int>(static_cast<qint64>(width) * count / max), kSliver, std::max(kSliver, width));
}

}  // namespace zelmo
