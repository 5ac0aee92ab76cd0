#pragma once

#include <QMargins>
#include <QWidget>

namespace zelmo {

class Clock;

// A list's loading placeholder: a TableSkeleton of `rows` by `columns` within `padding`, with the
// height below it left empty when `fillsHeight` (so the bars keep to the top of a tall card).
class PaddedSkeleton : public QWidget {
    Q_OBJECT
public:
    PaddedSkeleton(int rows, int columns, QMargins padding, Clock* clock, bool fillsHeight = false,
                   QWidget* parent = nullptr);
};

}  // namespace zelmo
