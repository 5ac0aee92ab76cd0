#pragma once

#include "features/client_sheet/domain/zelmo_column.h"
#include "features/client_sheet/domain/zelmo_row.h"

#include "shared/widgets/shown_result.h"
#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

class QStackedWidget;
class QTableView;

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class ReloadFailureLine;
class TablePhoneControls;
class ZelmoGridDelegate;
class ZelmoGridModel;
class ZelmoGridToolbar;

// One day of the client sheet as a spreadsheet: a toolbar (title, selection actions, "Spacer",
// "Add row") over the painted sheet, or the loading, failed and empty states in its place. A reload
// that fails keeps the sheet under a thin line with Retry, but rows read for another day or search
// never stand for this one's. It
// follows the column definitions, the day's rows, the signed-in profile and the row selection, and
// writes every change through the sheet repository, then invalidates the lists that changed; a
// reloaded list is applied by row id, so scroll position and ticks stay. A row's open button shows
// the row's detail.
class ZelmoGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 38;
    static constexpr int kHeaderHeight = 36;
    static constexpr int kLeadWidth = 84;

    ZelmoGrid(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);
    ~ZelmoGrid() override;

    ZelmoGridModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }
    ZelmoGridToolbar* toolbar() const { return m_toolbar; }
    const ReloadFailureLine* reloadFailureLine() const { return m_failureLine; }
    // Whether the sheet (not the skeleton, a failure or the empty state) is on screen.
    bool showsSheet() const;
    // 84 plus the sum of the column widths.
    int sheetWidth() const;

    // Adds a regular row or a spacer to the picked day, after the last row shown.
    QCoro::Task<> _addRow(bool isSpacer = false);
    // Opens the cell editor for the cell and writes what it answers.
    QCoro::Task<> _edit(ZelmoRow row, ZelmoColumn column);
    // Writes a cell's highlight (none clears it).
    QCoro::Task<> _setHighlight(ZelmoRow row, ZelmoColumn column, std::optional<QString> colorKey);
    // Watches the result of an edit's job (which reads the rows again whatever happens to the grid): a
    // failure is a toast. True when the edit went through.
    QCoro::Task<bool> _watch(QCoro::Task<> job);
    QCoro::Task<> _deleteSelected();
    QCoro::Task<> _colorSelected(QString colorKey);
    QCoro::Task<> _deleteRow(QString spacerId);
    // Ticks or unticks a row in the shared selection.
    void toggle(const QString& rowId);

private:
    void showColumns(const state::AsyncValue<std::vector<ZelmoColumn>>& columns);
    void showRows(const state::AsyncValue<std::vector<ZelmoRow>>& rows);
    void showBody();
    void showReloadFailure();
    void showTitle();
    void layoutColumns();
    void openHighlightMenu(int row, int column, const QPoint& globalPos);
    bool canDelete() const;

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    ZelmoGridToolbar* m_toolbar;
    ZelmoGridModel* m_model;
    ZelmoGridDelegate* m_delegate;
    QTableView* m_view;
    QStackedWidget* m_pages;
    QWidget* m_skeleton;
    QWidget* m_message = nullptr;
    ReloadFailureLine* m_failureLine;
    TablePhoneControls* m_phone;
    state::AsyncValue<std::vector<ZelmoColumn>> m_columns;
    ShownResult<std::vector<ZelmoColumn>> m_shownColumns;
    // The day and the search the rows were read for.
    using RowsQuery = std::pair<std::optional<QString>, QString>;
    ShownResult<std::vector<ZelmoRow>, RowsQuery> m_shownRows;
    // Where the day's rows stand (the rows themselves live in the model).
    bool m_rowsLoading = true;
    bool m_addingRow = false;
    std::exception_ptr m_rowsError;
    state::ProviderSubscription m_columnsSubscription;
    state::ProviderSubscription m_rowsSubscription;
    state::ProviderSubscription m_profileSubscription;
    state::ProviderSubscription m_selectionSubscription;
    state::ProviderSubscription m_daysSubscription;
    state::ProviderSubscription m_daySubscription;
};

}  // namespace zelmo
