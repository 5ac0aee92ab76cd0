#include "shared/widgets/scroll_clearance.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QHeaderView>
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
