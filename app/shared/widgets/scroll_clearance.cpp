#include "shared/widgets/scroll_clearance.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace zelmo {

ScrollClearance::ScrollClearance(QAbstractScrollArea* area) : QObject(area), m_area(area) {
    QScrollBar* bar = area->verticalScrollBar();
    m_natural = bar->maximum();
    connect(bar, &QScrollBar::rangeChanged, this, [this](int, int maximum) { rangeChanged(maximum); });
}

void ScrollClearance::set(QAbstractScrollArea* area, int pixels) {
    auto* clearance = area->findChild<ScrollClearance*>(QString(), Qt::FindDirectChildrenOnly);
    if (!clearance && pixels <= 0) {
        return;
    }
    if (!clearance) {
        clearance = new ScrollClearance(area);
    }
    clearance->setPixels(std::max(pixels, 0));
}

int ScrollClearance::of(const QAbstractScrollArea* area) {
    const auto* clearance = area->findChild<ScrollClearance*>(QString(), Qt::FindDirectChildrenOnly);
    return clearance ? clearance->m_pixels : 0;
}

bool ScrollClearance::reaches(const QAbstractScrollArea* area, int depth) {
    const auto* clearance = area->findChild<ScrollClearance*>(QString(), Qt::FindDirectChildrenOnly);
    if ((clearance ? clearance->m_natural : area->verticalScrollBar()->maximum()) > 0) {
        return true;  // it scrolls, so its end passes the whole viewport
    }
    // Content that fits: rows end where the last one does, a scrolled widget where it does.
    int height = area->viewport()->height();
    if (const auto* table = qobject_cast<const QTableView*>(area)) {
        height = table->verticalHeader()->length();
    } else if (const auto* view = qobject_cast<const QAbstractItemView*>(area); view && view->model()) {
        const int rows = view->model()->rowCount(view->rootIndex());
        height = rows > 0 ? view->visualRect(view->model()->index(rows - 1, 0, view->rootIndex())).bottom() + 1 : 0;
    } else if (const auto* scroller = qobject_cast<const QScrollArea*>(area); scroller && scroller->widget()) {
        // Where what it holds ends: a widget resized to a roomy viewport may hold less, such as a
        // message centred in it, which ends well above the widget's own bottom.
        const QWidget* content = scroller->widget();
        const QRect held = content->childrenRect();
        height = held.isEmpty() ? content->height() : held.bottom() + 1;
    }
    return height > depth;
}

void ScrollClearance::setPixels(int pixels) {
    if (pixels == m_pixels) {
        return;
    }
    m_pixels = pixels;
    apply();
}

void ScrollClearance::rangeChanged(int maximum) {
    if (m_applying) {
        return;
    }
    // Qt has laid the area out again and set the range its content needs.
    m_natural = maximum;
    apply();
}

void ScrollClearance::apply() {
    if (!m_area) {
        return;
    }
    m_applying = true;
    m_area->verticalScrollBar()->setMaximum(m_natural + steps());
    m_applying = false;
}

int ScrollClearance::steps() const {
    const auto* view = qobject_cast<const QAbstractItemView*>(m_area.data());
    if (m_pixels == 0 || !view || view->verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
        return m_pixels;
    }
    int row = view->sizeHintForRow(0);
    if (const auto* table = qobject_cast<const QTableView*>(view)) {
        row = table->verticalHeader()->defaultSectionSize();
    }
    row = std::max(row, 1);
    return (m_pixels + row - 1) / row;
}

}  // namespace zelmo
