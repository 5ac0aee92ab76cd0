/*
 * Builds a row of buttons from kStages inside a sideways scroller and reports a click as the stage
 * it stands for. The current stage and the counts come from the owner through setCurrent and
 * setCount, which match tabs by status.
 */
#include "features/booking/presentation/booking_pipeline_tabs.h"

#include "features/booking/presentation/booking_pipeline_tab.h"
#include "shared/widgets/quiet_scroll_area.h"

#include <QHBoxLayout>

namespace zelmo {

BookingPipelineTabs::BookingPipelineTabs(QWidget* parent) : QWidget(parent) {
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 2);
    row->setSpacing(8);
    for (const auto value : kStages) {
        auto* tab = new BookingPipelineTab(value);
        connect(tab, &QAbstractButton::clicked, this, [this, value] { emit chosen(value); });
        row->addWidget(tab);
        m_tabs.push_back(tab);
    }
    // The stretch takes the spare width, so the tabs stay together at the left.
    row->addStretch(1);
    auto* scroller = new QuietScrollArea(strip, Qt::Horizontal);
    scroller->setFixedHeight(BookingPipelineTab::kHeight + 10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Null for a status outside kStages, such as returned; setCount then does nothing.
BookingPipelineTab* BookingPipelineTabs::tab(BookingStatus status) const {
    for (BookingPipelineTab* tab : m_tabs) {
        if (tab->status() == status) {
            return tab;
        }
    }
    return nullptr;
}

// Goes over the whole row, so the tab chosen before is unchecked in the same pass.
void BookingPipelineTabs::setCurrent(BookingStatus status) {
    for (BookingPipelineTab* tab : m_tabs) {
        tab->setChecked(tab->status() == status);
    }
}

void BookingPipelineTabs::setCount(BookingStatus status, int count) {
    if (BookingPipelineTab* shown = tab(status)) {
        shown->setCount(count);
    }
}

}  // namespace zelmo
