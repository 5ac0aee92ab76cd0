#pragma once

#include "core/errors/app_failure.h"
#include "shared/widgets/shown_result.h"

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

    // Follows each result of the list's provider: `present` draws it when it changes what is on screen
    // (through show() above), rows of another query from their first row, and a failed reload of the
    // same query leaves the rows under the table's thin failure line. `Table` also offers
    // showReloadFailure(failure, retry) and showFirstRows().
    template <class Table, class Row, class Query, class Present>
    static void follow(Table& table, ShownResult<std::vector<Row>, Query>& shown,
                       const state::AsyncValue<std::vector<Row>>& rows, Present&& present, std::function<void()> retry) {
        if (shown.needsDrawing(rows)) {
            present(rows);
            if (shown.drewAnotherQuery()) {
                table.showFirstRows();
            }
        }
        table.showReloadFailure(shown.reloadFailure(), std::move(retry));
    }
};

}  // namespace zelmo
