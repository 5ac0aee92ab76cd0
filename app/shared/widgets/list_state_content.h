#pragma once

#include "core/errors/app_failure.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/padded_skeleton.h"
#include "shared/widgets/section_card.h"

#include "base/clock.h"
#include "state/async_value.h"

#include <QMargins>
#include <QWidget>

#include <exception>
#include <functional>
#include <vector>

namespace zelmo {

// What a list screen shows for the rows it reads: the list, `empty` when there are no rows, the
// failure's text with a retry, or a padded skeleton of the list's shape while it loads. A framed
// screen puts each of these states on a card of its own; the list brings its own cards.
class ListStateContent {
public:
    ListStateContent() = delete;

    struct Shape {
        int skeletonRows = 0;
        int skeletonColumns = 0;
        bool framed = false;
    };

    template <class Row>
    static QWidget* of(const state::AsyncValue<std::vector<Row>>& rows,
                       const std::function<QWidget*(const std::vector<Row>&)>& list, const std::function<QWidget*()>& empty,
                       const std::function<void()>& retry, Shape shape, Clock* clock) {
        const auto framed = [shape](QWidget* state) -> QWidget* {
            return shape.framed ? new SectionCard(state, QMargins(0, 0, 0, 0)) : state;
        };
        return rows.when(
            [&](const std::vector<Row>& value) -> QWidget* { return value.empty() ? framed(empty()) : list(value); },
            [&](std::exception_ptr error) -> QWidget* {
                return framed(EmptyState::error(AppFailure::from(error).message(), retry));
            },
            [&]() -> QWidget* {
                return framed(new PaddedSkeleton(shape.skeletonRows, shape.skeletonColumns, QMargins(16, 16, 16, 16), clock));
            });
    }
};

}  // namespace zelmo
