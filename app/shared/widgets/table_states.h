#pragma once

#include "core/errors/app_failure.h"

#include "state/async_value.h"

#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace zelmo {

// How a list screen's table follows the list it reads: the rows once they are read, the failure's
// message with a retry, or the table's loading placeholder. `Table` offers showLoading() and
// showError(message, retry).
class TableStates {
public:
    TableStates() = delete;

    template <class Table, class Row, class ShowRows>
    static void show(Table& table, const state::AsyncValue<std::vector<Row>>& rows, ShowRows&& showRows,
                     std::function<void()> retry) {
        rows.when([&showRows](const std::vector<Row>& list) { showRows(list); },
                  [&table, &retry](std::exception_ptr error) {
                      table.showError(AppFailure::from(error).message(), std::move(retry));
                  },
                  [&table] { table.showLoading(); });
    }
};

}  // namespace zelmo
