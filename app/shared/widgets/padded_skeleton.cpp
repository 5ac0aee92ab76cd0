/*
 * Puts one TableSkeleton in a padded column; a stretch added below it takes the spare height,
 * which the skeleton would otherwise be given.
 */
#include "shared/widgets/padded_skeleton.h"

#include "shared/widgets/table_skeleton.h"

#include <QVBoxLayout>

namespace zelmo {

PaddedSkeleton::PaddedSkeleton(int rows, int columns, QMargins padding, Clock* clock, bool fillsHeight, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding);
    column->addWidget(new TableSkeleton(rows, columns, nullptr, clock));
    if (fillsHeight) {
        column->addStretch(1);
    }
}

}  // namespace zelmo
