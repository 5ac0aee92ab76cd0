#pragma once

#include "shared/widgets/data_column.h"
#include "shared/widgets/data_row.h"

#include <QIcon>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QStackedWidget;
class QTableView;

namespace zelmo {

class Clock;
class DataTableDelegate;
class DataTableFooter;
class DataTableModel;
class ReloadFailureLine;

// A list screen's table: columns declared once, rows painted by a delegate (any number of rows, no
// widget per cell), sorting by a click on a sortable heading, row selection, a paging or "load
// more" footer, and the loading, empty and failed states in its place. New rows are applied by key,
// so a refresh keeps the selection and the scroll position and repaints only the rows that changed;
// the page says when rows answer a new filter (showFirstRows), which starts again from the top.
class DataTable : public QWidget {
    Q_OBJECT
public:
    enum class Selection { none, single, multi };

    // The loading bars and the footer's spinner move on `clock` (the UI clock), the system clock when none
    // is given.
    explicit DataTable(QList<DataColumn> columns, QWidget* parent = nullptr, Clock* clock = nullptr);

    // Shows `rows`, or the empty state when there are none.
    void setRows(QList<DataRow> rows);
    // Scrolls back to the first rows: the rows in place answer another query (a new filter or search),
    // whose first rows are what the user asked to see. A reload of the same query keeps the position.
    void showFirstRows();
    // A placeholder of table bars stands in for the rows until the next setRows.
    void showLoading();
    // The failure's message and "Try again" in place of the rows.
    void showError(const QString& message, std::function<void()> retry);
    // A thin line over the rows saying that reading them again failed (none when `failure` is null); the
    // rows stay.
    void showReloadFailure(std::exception_ptr failure, std::function<void()> retry);
    const ReloadFailureLine* reloadFailureLine() const { return m_failureLine; }
    // What an empty list shows (by default a plain "Nothing here yet"), with a button when given one.
    void setEmptyState(const QIcon& icon, const QString& title, const QString& message,
                       const std::optional<QString>& actionLabel = std::nullopt, std::function<void()> onAction = {});

    void setSelection(Selection selection);
    QStringList selectedKeys() const;
    void selectKeys(const QStringList& keys);
    // Below this width the columns keep their sizes and the table scrolls sideways.
    void setMinimumTableWidth(int width);
    // A single click on a row activates it too (a double click and Enter always do), for lists whose
    // rows open their details.
    void setActivatesOnClick(bool activates) { m_activatesOnClick = activates; }

    DataTableModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }
    DataTableFooter* footer() const { return m_footer; }
    // The rows' painter; a replacement must paint the same model.
    void setDelegate(DataTableDelegate* delegate);

    enum class Page { rows, loading, empty, error };
    Page page() const;

signals:
    void rowActivated(const QString& key);
    void selectionChanged(const QStringList& keys);
    // The call action of a phone cell: the row's key and the number as stored.
    void callRequested(const QString& key, const QString& number);
    // A click on a phone cell's number, for the number's menu at `globalPos`.
    void numberClicked(const QString& key, const QString& number, const QPoint& globalPos);
    // A press on an icon button of an actions cell: the row's key and the button's id.
    void actionTriggered(const QString& key, const QString& actionId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutColumns();
    void sortBy(int column);
    void showPage(Page page);

    DataTableModel* m_model;
    QTableView* m_view;
    bool m_activatesOnClick = false;
    DataTableFooter* m_footer;
    QStackedWidget* m_pages;
    QWidget* m_loading;
    QWidget* m_empty;
    QWidget* m_error = nullptr;
    ReloadFailureLine* m_failureLine;
    int m_minimumWidth = 0;
};

}  // namespace zelmo
