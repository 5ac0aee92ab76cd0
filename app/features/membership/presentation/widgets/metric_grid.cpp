/*
 * Turns each metric into a card, in the order given; an empty list leaves an empty grid.
 */
#include "features/membership/presentation/widgets/metric_grid.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/wrap_layout.h"

namespace zelmo {

MetricGrid::MetricGrid(const QList<Metric>& metrics, QWidget* parent) : QWidget(parent) {
    auto* layout = new WrapLayout(16, this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const Metric& metric : metrics) {
        auto* card = new StatCard(metric.label, metric.value, metric.icon, AppColors::brand());
        // One width for all keeps a long label or value from making its card wider than the
        // others.
        card->setFixedWidth(kCardWidth);
        layout->addWidget(card);
    }
}

}  // namespace zelmo
