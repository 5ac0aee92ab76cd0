/*
 * Shows keyed rows through a Qt table view and swaps loading, empty and error pages into its
 * place. The model holds columns and rows; the delegate paints them and reports clicks by index,
 * which the table turns into the row's key before passing the signal on. setRows, showLoading and
 * showError pick the page through showPage, and page() reads it back from the stack, so that state
 * is kept in one place only.
 */
#include "shared/widgets/data_table.h"

#include "shared/widgets/data_table_delegate.h"
#include "shared/widgets/data_table_footer.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/data_table_view.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/reload_failure_line.h"
#include "shared/widgets/table_skeleton.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kHeadingHeight = 44;
constexpr int kSkeletonRows = 8;

}  // namespace

// m_model is declared first in the class, so it exists when the skeleton reads its column count.
// The view, the footer and the placeholders start without a parent and get one from the layouts
// and the stack.
DataTable::DataTable(QList<DataColumn> columns, QWidget* parent, Clock* clock)
    : QWidget(parent),
      m_model(new DataTableModel(std::move(columns), this)),
      m_view(new DataTableView),
      m_footer(new DataTableFooter(nullptr, clock)),
      m_pages(new QStackedWidget(this)),
      m_loading(new TableSkeleton(kSkeletonRows, int(m_model->columns().size()), nullptr, clock)),
      m_empty(new EmptyState(MaterialIcons::icon(u"inbox"), QStringLiteral("Nothing here yet"), QString())),
      m_failureLine(new ReloadFailureLine) {
    m_view->setModel(m_model);
    setDelegate(new DataTableDelegate(*m_model, this));
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->setMouseTracking(true);
    m_view->setFrameShape(QFrame::NoFrame);
    // Headings line up with the cells' text: 16 pixels at the table's edges, 22 between columns.
    m_view->setStyleSheet(QStringLiteral("QTableView { border: none; border-radius: 0; }"
                                         "QHeaderView::section { padding: 0 11px; }"
                                         "QHeaderView::section:first { padding-left: 16px; }"
                                         "QHeaderView::section:last { padding-right: 16px; }"));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setFocusPolicy(Qt::StrongFocus);
    QHeaderView* rows = m_view->verticalHeader();
    rows->hide();
    // With fixed sections the hidden vertical header alone sets the row height; the delegate is
    // not asked for it.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(DataTableDelegate::kRowHeight);
    QHeaderView* heading = m_view->horizontalHeader();
    heading->setSectionResizeMode(QHeaderView::Fixed);
    heading->setHighlightSections(false);
    heading->setFixedHeight(kHeadingHeight);
    // Headings answer the pointer only where a click sorts: a table without a sortable column has
    // headings that neither light up nor press, and the hand shows over the sortable ones alone.
    const QList<DataColumn>& declared = m_model->columns();
    heading->setSectionsClickable(std::any_of(declared.begin(), declared.end(), [](const DataColumn& c) { return c.sortable; }));
    heading->setSortIndicatorShown(false);
    heading->setMouseTracking(true);
    heading->viewport()->installEventFilter(this);
    connect(heading, &QHeaderView::sectionClicked, this, &DataTable::sortBy);
    m_view->viewport()->installEventFilter(this);
    setSelection(Selection::none);

    // Enter and a double click both arrive here; a mouse button still down marks the double click.
    connect(m_view, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        // A double click on a row that opens on a click has opened it already with its first click.
        if (!m_activatesOnClick || QGuiApplication::mouseButtons() == Qt::NoButton) {
            emit rowActivated(m_model->row(index.row()).key);
        }
    });
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (m_activatesOnClick) {
            emit rowActivated(m_model->row(index.row()).key);
        }
    });
    // setModel above created this selection model, so the connection has to come after it.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit selectionChanged(selectedKeys()); });

    // The footer shares a page with the view, so it disappears with the rows while another page
    // shows.
    auto* rowsPage = new QWidget;
    auto* rowsColumn = new QVBoxLayout(rowsPage);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    rowsColumn->addWidget(m_view, 1);
    rowsColumn->addWidget(m_footer);
    m_pages->addWidget(rowsPage);
    auto* loadingPage = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loadingPage);
    loadingColumn->setContentsMargins(DataTableDelegate::kEdgeMargin, kHeadingHeight / 2, DataTableDelegate::kEdgeMargin, 0);
    loadingColumn->addWidget(m_loading);
    m_pages->addWidget(loadingPage);
    m_pages->addWidget(m_empty);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_failureLine);
    outer->addWidget(m_pages);
}

// The view does not own its delegate. A previous one is deleted only when this table is its
// parent, so the view's built-in one is left alone. Deletion is deferred in case the delegate is
// still handling an event.
void DataTable::setDelegate(DataTableDelegate* delegate) {
    QAbstractItemDelegate* previous = m_view->itemDelegate();
    m_view->setItemDelegate(delegate);
    if (previous && previous->parent() == this) {
        previous->deleteLater();
    }
    // The key is looked up when the click arrives, because sorting and refreshing can move rows.
    connect(delegate, &DataTableDelegate::callClicked, this, [this](const QModelIndex& index) {
        emit callRequested(m_model->row(index.row()).key, m_model->cell(index).text);
    });
    connect(delegate, &DataTableDelegate::numberClicked, this, [this](const QModelIndex& index, const QPoint& at) {
        emit numberClicked(m_model->row(index.row()).key, m_model->cell(index).text, at);
    });
    connect(delegate, &DataTableDelegate::actionClicked, this, [this](const QModelIndex& index, const QString& id) {
        emit actionTriggered(m_model->row(index.row()).key, id);
    });
}

void DataTable::setRows(QList<DataRow> rows) {
    // The placeholder stands in only for a first list or another query's: their rows start at the top.
    const bool afterLoading = page() == Page::loading;
    m_model->setRows(std::move(rows));
    // The old page had to be read before this call changes it. Rows that follow the error or empty
    // page are not scrolled back.
    showPage(m_model->rowCount() == 0 ? Page::empty : Page::rows);
    if (afterLoading) {
        showFirstRows();
    }
}

void DataTable::showFirstRows() {
    m_view->verticalScrollBar()->setValue(0);
    m_view->horizontalScrollBar()->setValue(0);
}

void DataTable::showLoading() {
    m_failureLine->follow(nullptr, {});
    showPage(Page::loading);
}

void DataTable::showReloadFailure(std::exception_ptr failure, std::function<void()> retry) {
    m_failureLine->follow(std::move(failure), std::move(retry));
}

// Each failure gets a new page, since the message and the retry are handed over when it is built.
// The old page is deleted later because its own retry may have led to this call.
void DataTable::showError(const QString& message, std::function<void()> retry) {
    m_failureLine->follow(nullptr, {});
    if (m_error) {
        m_pages->removeWidget(m_error);
        m_error->deleteLater();
    }
    m_error = EmptyState::error(message, std::move(retry));
    m_pages->addWidget(m_error);
    showPage(Page::error);
}

// Puts the new page at the old one's index, then removes the old. Whether it is showing has to be
// read first, because removing the current widget makes the stack switch to another.
void DataTable::setEmptyState(const QIcon& icon, const QString& title, const QString& message,
                              const std::optional<QString>& actionLabel, std::function<void()> onAction) {
    const bool shown = page() == Page::empty;
    auto* replacement = new EmptyState(icon, title, message, actionLabel, std::move(onAction));
    m_pages->insertWidget(m_pages->indexOf(m_empty), replacement);
    m_pages->removeWidget(m_empty);
    m_empty->deleteLater();
    m_empty = replacement;
    if (shown) {
        showPage(Page::empty);
    }
}

// The rows and loading widgets sit inside wrapper pages, so their parents are compared; the empty
// and error pages are in the stack themselves. m_error is null until the first showError.
DataTable::Page DataTable::page() const {
    QWidget* current = m_pages->currentWidget();
    if (current == m_loading->parentWidget()) {
        return Page::loading;
    }
    if (current == m_empty) {
        return Page::empty;
    }
    if (m_error && current == m_error) {
        return Page::error;
    }
    return Page::rows;
}

void DataTable::showPage(Page page) {
    switch (page) {
    case Page::rows:
        m_pages->setCurrentWidget(m_view->parentWidget());
        break;
    case Page::loading:
        m_pages->setCurrentWidget(m_loading->parentWidget());
        break;
    case Page::empty:
        m_pages->setCurrentWidget(m_empty);
        break;
    case Page::error:
        m_pages->setCurrentWidget(m_error);
        break;
    }
}

void DataTable::setSelection(Selection selection) {
    switch (selection) {
    case Selection::none:
        m_view->setSelectionMode(QAbstractItemView::NoSelection);
        break;
    case Selection::single:
        m_view->setSelectionMode(QAbstractItemView::SingleSelection);
        break;
    case Selection::multi:
        m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        break;
    }
}

// The selection model promises no order, so the rows are sorted to return the keys from top to
// bottom as shown.
QStringList DataTable::selectedKeys() const {
    QList<int> rows;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows()) {
        rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    QStringList keys;
    for (int row : rows) {
        keys.append(m_model->row(row).key);
    }
    return keys;
}

// Replaces the selection. Keys without a row are skipped, so a list of unknown keys clears it, as
// an empty list does.
void DataTable::selectKeys(const QStringList& keys) {
    QItemSelection selection;
    for (const QString& key : keys) {
        const int row = m_model->rowOf(key);
        if (row >= 0) {
            // The range spans the full row, because selectedRows counts a row only when all its
            // columns are selected.
            selection.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
        }
    }
    m_view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void DataTable::setMinimumTableWidth(int width) {
    m_minimumWidth = width;
    layoutColumns();
}

// A first click on a column sorts ascending, the next descending, the one after ascending again; a
// different column starts at ascending.
void DataTable::sortBy(int column) {
    const QList<DataColumn>& columns = m_model->columns();
    if (column < 0 || column >= columns.size() || !columns[column].sortable) {
        return;
    }
    const Qt::SortOrder order = m_model->sortColumn() == column && m_model->sortOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    m_model->sort(column, order);
}

bool DataTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport() && event->type() == QEvent::Resize) {
        layoutColumns();
    }
    QHeaderView* heading = m_view->horizontalHeader();
    // Moves without a pressed button arrive because the heading has mouse tracking on. A column of
    // -1 means the pointer is past the last heading.
    if (watched == heading->viewport() && event->type() == QEvent::MouseMove) {
        const int column = heading->logicalIndexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        const QList<DataColumn>& columns = m_model->columns();
        const bool sortable = column >= 0 && column < columns.size() && columns[column].sortable;
        if (sortable) {
            heading->viewport()->setCursor(Qt::PointingHandCursor);
        } else {
            heading->viewport()->unsetCursor();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DataTable::layoutColumns() {
    // Fixed columns take their width; the others share what is left, and below the minimum width the
    // table keeps its shape and scrolls sideways.
    const QList<DataColumn>& columns = m_model->columns();
    int fixed = 0;
    int shares = 0;
    int least = 0;
    for (const DataColumn& column : columns) {
        fixed += column.width;
        // A stretch below 1 counts as 1 here and in the loop below; the two must agree or the
        // shares do not add up.
        shares += column.width > 0 ? 0 : qMax(1, column.stretch);
        least += column.width > 0 ? column.width : column.least;
    }
    // The columns are spread over the widest of three: the viewport, the set minimum, and the sum
    // of fixed and least widths. A 600 pixel viewport with a minimum of 900 gives 900, so 300
    // pixels scroll.
    const int available = qMax(m_view->viewport()->width(), qMax(m_minimumWidth, least));
    int left = qMax(0, available - fixed);
    QHeaderView* heading = m_view->horizontalHeader();
    for (int c = 0; c < columns.size(); ++c) {
        const DataColumn& column = columns[c];
        if (column.width > 0) {
            heading->resizeSection(c, column.width);
            continue;
        }
        // Each column takes its share of what is still left, so the last one picks up the
        // rounding: 650 pixels at stretch 2 and 1 give 650 * 2 / 3 = 433, then 217 * 1 / 1 = 217.
        // A least width above the share is met at the cost of the columns after it.
        const int share = qMax(1, column.stretch);
        const int width = qMax(shares > 0 ? left * share / shares : 0, column.least);
        heading->resizeSection(c, qMax(width, 40));
        left = qMax(0, left - width);
        shares -= share;
    }
}

}  // namespace zelmo
