#include "shared/widgets/data_table_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOption>

namespace zelmo {

DataTableView::DataTableView(QWidget* parent) : QTableView(parent) {
    // Only an opaque viewport is scrolled by moving its pixels; otherwise every step repaints it all.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void DataTableView::paintEvent(QPaintEvent* event) {
    {
        // What Qt paints under a viewport that is not opaque: its fill, then the style sheet's background.
        QWidget* area = viewport();
        QPainter painter(area);
        painter.setClipRegion(event->region());
        painter.fillRect(event->rect(), area->palette().brush(area->backgroundRole()));
        if (area->testAttribute(Qt::WA_StyledBackground)) {
            QStyleOption option;
            option.initFrom(area);
            area->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, area);
        }
    }
    QTableView::paintEvent(event);
}

void DataTableView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    if (topLeft == bottomRight || !topLeft.isValid() || !bottomRight.isValid()) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // One cell at a time: for a single cell Qt marks exactly its rectangle. Rows out of sight need
    // no painting.
    const int firstShown = qMax(0, rowAt(0));
    const int lastShown = rowAt(viewport()->height() - 1);
    const int first = qMax(topLeft.row(), firstShown);
    const int last = lastShown < 0 ? bottomRight.row() : qMin(bottomRight.row(), lastShown);
    for (int row = first; row <= last; ++row) {
        for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
            const QModelIndex cell = model()->index(row, column, topLeft.parent());
            QTableView::dataChanged(cell, cell, roles);
        }
    }
}

}  // namespace zelmo
