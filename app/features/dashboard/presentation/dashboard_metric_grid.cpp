/*
 * Places the cards by hand, without a QLayout. columnsAt() chooses between one full row and about
 * half as many columns, and rowHeight() takes the tallest card. Both heightForWidth() and
 * resizeEvent() work from these two, so the height asked for matches the geometry set.
 */
#include "features/dashboard/presentation/dashboard_metric_grid.h"

#include <QResizeEvent>

#include <algorithm>

namespace zelmo {

DashboardMetricGrid::DashboardMetricGrid(const QList<StatCard*>& cards, int cardWidth, QWidget* parent)
    : QWidget(parent), m_cards(cards), m_cardWidth(cardWidth) {
    for (StatCard* card : cards) {
        card->setParent(this);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int DashboardMetricGrid::columnsAt(int width) const {
    const int count = static_cast<int>(m_cards.size());
    // Four cards of 150 need 4 * 150 + 3 * 8 = 624 pixels; at 623 they go two to a row. An odd
    // count rounds up, and the floor of 1 keeps the divisions by columns valid when there are no
    // cards.
    const bool roomy = count * m_cardWidth + (count - 1) * kGap <= width;
    return std::max(1, roomy ? count : (count + 1) / 2);
}

int DashboardMetricGrid::rowHeight() const {
    int height = 0;
    for (const StatCard* card : m_cards) {
        height = std::max(height, card->sizeHint().height());
    }
    return height;
}

int DashboardMetricGrid::heightForWidth(int width) const {
    const int count = static_cast<int>(m_cards.size());
    const int columns = columnsAt(width);
    // Rounds up: five cards in three columns take (5 + 2) / 3 = 2 rows.
    const int rows = (count + columns - 1) / columns;
    return rows * rowHeight() + std::max(0, rows - 1) * kGap;
}

QSize DashboardMetricGrid::sizeHint() const {
    const int count = static_cast<int>(m_cards.size());
    const int width = count * m_cardWidth + std::max(0, count - 1) * kGap;
    return {width, heightForWidth(width)};
}

QSize DashboardMetricGrid::minimumSizeHint() const { return {0, rowHeight()}; }

void DashboardMetricGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    const int columns = columnsAt(width);
    const int cardWidth = (width - (columns - 1) * kGap) / columns;
    const int height = rowHeight();
    // The cards around do not ask for a height at a width, so the rows' height is made a minimum.
    const int needed = heightForWidth(width);
    // Set only on a change, since a new minimum can make the parent lay out and resize this widget
    // again.
    if (minimumHeight() != needed) {
        setMinimumHeight(needed);
    }
    for (int index = 0; index < m_cards.size(); ++index) {
        const int row = index / columns;
        const int column = index % columns;
        m_cards[index]->setGeometry(column * (cardWidth + kGap), row * (height + kGap), cardWidth, height);
    }
}

}  // namespace zelmo
