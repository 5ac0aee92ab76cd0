#include "shared/widgets/table_skeleton.h"

#include "shared/widgets/skeleton.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace zelmo {

TableSkeleton::TableSkeleton(int rows, int columns, QWidget* parent, Clock* clock) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRowPitch - kBarHeight);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The rows that do not fit are hidden, so the layout must not hold the height open for them.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    for (int r = 0; r < qMax(1, rows); ++r) {
        auto* row = new QWidget(this);
        auto* bars = new QHBoxLayout(row);
        bars->setContentsMargins(0, 0, 0, 0);
        bars->setSpacing(16);
        for (int c = 0; c < qMax(1, columns); ++c) {
            bars->addWidget(new Skeleton(kBarHeight, std::nullopt, 6, row, clock), 1);
        }
        column->addWidget(row);
        m_rows.append(row);
    }
}

int TableSkeleton::shownRows() const {
    int shown = 0;
    for (QWidget* row : m_rows) {
        shown += row->isVisibleTo(this) ? 1 : 0;
    }
    return shown;
}

QSize TableSkeleton::sizeHint() const {
    return {200, int(m_rows.size()) * kRowPitch};
}

QSize TableSkeleton::minimumSizeHint() const { return {0, kBarHeight}; }

void TableSkeleton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only as many rows as fit; the block never shrinks below one row.
    const int fit = qMax(1, event->size().height() / kRowPitch);
    for (int r = 0; r < m_rows.size(); ++r) {
        m_rows[r]->setVisible(r < fit);
    }
}

}  // namespace zelmo
