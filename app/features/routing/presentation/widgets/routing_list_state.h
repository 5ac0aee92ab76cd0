#pragma once

#include "core/errors/app_failure.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/table_skeleton.h"

#include "base/clock.h"
#include "state/async_value.h"

#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace zelmo {

// What a routing tab shows for its list: the placeholder while it first loads, the failure with
// "Try again", or the content. A list read again keeps what it showed until the new value comes.
template <class T>
QWidget* routingListState(const state::AsyncValue<T>& value, int skeletonColumns, Clock* clock, std::function<void()> retry,
                          const std::function<QWidget*(const T&)>& content) {
    constexpr int kSkeletonRows = 8;
    return value.when([&](const T& data) -> QWidget* { return content(data); },
                      [&](std::exception_ptr error) -> QWidget* {
                          return EmptyState::error(AppFailure::from(error).message(), std::move(retry));
                      },
                      [&]() -> QWidget* {
                          auto* placeholder = new QWidget;
                          auto* column = new QVBoxLayout(placeholder);
                          column->setContentsMargins(0, 16, 0, 0);
                          column->addWidget(new TableSkeleton(kSkeletonRows, skeletonColumns, nullptr, clock));
                          column->addStretch(1);
                          return placeholder;
                      });
}

}  // namespace zelmo
