/*
 * Shows the selected day's rows as a table under a toolbar and turns clicks into changes. Provider
 * listeners feed the model, the toolbar, the title and the failure line, and showBody() picks the
 * page to show: the skeleton, the table or a message. Clicks from the delegate arrive as indexes,
 * are resolved through the model and lead to coroutines that start a session job and wait for it
 * in _watch(), which reports a failure as a toast. No write touches the model directly; changed
 * rows come back through the rows listener.
 */
#include "features/client_sheet/presentation/zelmo_grid.h"

#include "core/errors/app_failure.h"
#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/while_alive.h"
#include "features/auth/application/session_controller.h"
#include "features/client_sheet/application/zelmo_row_jobs.h"
#include "features/client_sheet/application/zelmo_selection_providers.h"
#include "features/client_sheet/application/zelmo_sheet_providers.h"
#include "features/client_sheet/presentation/zelmo_cell_editor.h"
#include "features/client_sheet/presentation/zelmo_grid_delegate.h"
#include "features/client_sheet/presentation/zelmo_grid_menus.h"
#include "features/client_sheet/presentation/zelmo_grid_model.h"
#include "features/client_sheet/application/zelmo_grid_selection.h"
#include "features/client_sheet/presentation/zelmo_grid_toolbar.h"
#include "features/client_sheet/presentation/zelmo_row_detail.h"
#include "features/softphone/presentation/phone_controls/table_phone_controls.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table_view.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/reload_failure_line.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/table_skeleton.h"

#include "state/provider_container.h"

#include <QFrame>
#include <QHeaderView>
#include <QScrollBar>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace zelmo {

namespace {

// The text of a failure for the body's error state.
QString messageOf(std::exception_ptr error) { return AppFailure::from(std::move(error)).message(); }

}  // namespace

// Widgets and connections are made first and subscriptions last, because the callbacks write to
// the model, the toolbar and the pages. m_shownRows gets a function that reads the current day and
// search text, which lets it tell rows of another query from a reload of the same one.
ZelmoGrid::ZelmoGrid(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_router(router),
      m_toolbar(new ZelmoGridToolbar),
      m_model(new ZelmoGridModel(this)),
      m_delegate(new ZelmoGridDelegate(*m_model, this)),
      m_view(new DataTableView),
      m_pages(new QStackedWidget),
      m_skeleton(new TableSkeleton(8, 6, nullptr, container.read(uiClockProvider))),
      m_failureLine(new ReloadFailureLine),
      m_phone(new TablePhoneControls(container, router, this)),
      m_shownRows([&container] { return RowsQuery(container.read(selectedDayProvider), container.read(zelmoSearchProvider)); }) {
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setShowGrid(false);
    // Ticked rows are kept in zelmoSelectedRowsProvider, so the view's own selection is switched
    // off and cannot disagree with it.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView* header = m_view->horizontalHeader();
    // Fixed sections cannot be dragged, so the widths set by layoutColumns() hold.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setFixedHeight(kHeaderHeight);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setTextElideMode(Qt::ElideRight);
    // Colours and the bottom line come from the theme's heading style, so they follow a theme change.
    header->setStyleSheet(QStringLiteral(
        "QHeaderView::section { padding: 0 8px; min-height: 0; border-right: 1px solid palette(mid); font-weight: 600; }"));

    auto* divider = new QFrame;
    StyleRoles::apply(divider, StyleRole::Divider);
    // The skeleton and the table are the two lasting pages; showBody() adds and removes a third
    // for messages.
    m_pages->addWidget(m_skeleton);
    m_pages->addWidget(m_view);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(divider);
    layout->addWidget(m_failureLine);
    layout->addWidget(m_pages, 1);

    connect(m_toolbar, &ZelmoGridToolbar::addRowClicked, this, [this](bool isSpacer) { _addRow(isSpacer); });
    connect(m_toolbar, &ZelmoGridToolbar::deleteClicked, this, [this] { _deleteSelected(); });
    connect(m_toolbar, &ZelmoGridToolbar::colorChosen, this, [this](const QString& key) { _colorSelected(key); });
    // Clearing changes the provider alone; its listener below then brings the model and the
    // toolbar in line.
    connect(m_toolbar, &ZelmoGridToolbar::clearClicked, this,
            [this] { m_container.notifier(zelmoSelectedRowsProvider).set({}); });
    // An index is good only until the next reload, so it is resolved at the click. The grid's own
    // coroutines get an id or a copied record, and a write that first waits for a dialog still
    // goes to the row that was clicked.
    connect(m_delegate, &ZelmoGridDelegate::tickClicked, this, [this](int row) { toggle(m_model->rowAt(row).id); });
    connect(m_delegate, &ZelmoGridDelegate::openClicked, this,
            [this](int row) { ZelmoRowDetail::show(this, m_container, m_router, m_model->rowAt(row)); });
    connect(m_delegate, &ZelmoGridDelegate::removeSpacerClicked, this,
            [this](int row) { _deleteRow(m_model->rowAt(row).id); });
    connect(m_delegate, &ZelmoGridDelegate::cellClicked, this,
            [this](int row, int column) { _edit(m_model->rowAt(row), *m_model->columnAt(column)); });
    connect(m_delegate, &ZelmoGridDelegate::cellContextRequested, this, &ZelmoGrid::openHighlightMenu);
    connect(m_delegate, &ZelmoGridDelegate::numberClicked, this, [this](int row, int column, const QPoint& at) {
        PhoneNumberChipOptions options;
        options.compact = true;
        m_phone->openMenu(m_model->text(row, column), options, at);
    });

    m_columnsSubscription = container.listen(
        zelmoColumnsProvider,
        [this](const state::AsyncValue<std::vector<ZelmoColumn>>& columns) { showColumns(columns); }, true);
    m_rowsSubscription = container.listen(
        zelmoRowsProvider, [this](const state::AsyncValue<std::vector<ZelmoRow>>& rows) { showRows(rows); }, true);
    m_selectionSubscription = container.listen(
        zelmoSelectedRowsProvider,
        [this](const QStringList& ids) {
            m_model->setSelection(ids);
            m_toolbar->showSelection(int(ids.size()), canDelete());
        },
        true);
    // The role can change while rows stay ticked, so the toolbar is refreshed here too, with the
    // count the model already holds.
    m_profileSubscription = container.listen(
        currentProfileProvider,
        [this](const std::optional<Profile>&) {
            m_toolbar->showSelection(int(m_model->selection().size()), canDelete());
        },
        true);
    // The title needs both the list of days and the selected day. Either can change on its own, so
    // both listeners call showTitle().
    m_daysSubscription =
        container.listen(zelmoDaysProvider, [this](const state::AsyncValue<std::vector<ZelmoDay>>&) { showTitle(); }, true);
    m_daySubscription =
        container.listen(selectedDayProvider, [this](const std::optional<QString>&) { showTitle(); }, true);
}

ZelmoGrid::~ZelmoGrid() = default;

bool ZelmoGrid::showsSheet() const { return m_pages->currentWidget() == m_view; }

// Adds the widths up before cutting to a whole number, so fractions count: columns of 120.5 and
// 99.5 add 220 to the lead width.
int ZelmoGrid::sheetWidth() const {
    double width = kLeadWidth;
    for (const ZelmoColumn& column : m_model->columns()) {
        width += column.width;
    }
    return int(width);
}

// False while there is no profile, so the toolbar is told that deleting is possible only once an
// admin or super admin is known.
bool ZelmoGrid::canDelete() const {
    const std::optional<Profile> profile = m_container.read(currentProfileProvider);
    return profile && (profile->role() == AppRole::admin || profile->role() == AppRole::superAdmin);
}

// Stays at "Rows" while no day is selected, while the days have no value, or when the selected id
// is not among them.
void ZelmoGrid::showTitle() {
    QString title = QStringLiteral("Rows");
    const std::optional<QString> dayId = m_container.read(selectedDayProvider);
    const std::optional<std::vector<ZelmoDay>> days = m_container.read(zelmoDaysProvider).valueOrNull();
    if (dayId && days) {
        for (const ZelmoDay& day : *days) {
            if (day.id == *dayId) {
                title = day.label;
            }
        }
    }
    m_toolbar->setTitle(title);
}

// Columns without a value leave the model's columns as they were; showBody() shows the skeleton or
// the error in place of the table then.
void ZelmoGrid::showColumns(const state::AsyncValue<std::vector<ZelmoColumn>>& columns) {
    if (m_shownColumns.needsDrawing(columns)) {
        m_columns = columns;
        if (columns.hasValue()) {
            m_model->setColumns(columns.value());
            // Must follow setColumns(), because it reads the number and widths of the columns from
            // the model.
            layoutColumns();
        }
        showBody();
    }
    showReloadFailure();
}

void ZelmoGrid::showRows(const state::AsyncValue<std::vector<ZelmoRow>>& rows) {
    // A grid is made for each day picked: rows that a reload carries into a new grid may be the
    // previous day's, so it waits for its own.
    const bool carried = rows.isRefreshing() && !m_shownRows.hasDrawnData();
    // For example, Tuesday's new grid is handed Monday's 40 rows while the reload runs: it has
    // drawn no data yet, so they count as loading and the skeleton shows. Once it has drawn its
    // own rows, later refreshes pass through unchanged.
    const state::AsyncValue<std::vector<ZelmoRow>> next = carried ? state::AsyncValue<std::vector<ZelmoRow>>::loading() : rows;
    if (m_shownRows.needsDrawing(next)) {
        m_rowsLoading = next.isLoading();
        m_rowsError = next.error();
        // With no value the model is emptied, so old rows do not linger behind the skeleton or an
        // error. This has to come before showBody(), which decides by the row count.
        m_model->setRows(next.valueOrNull().value_or(std::vector<ZelmoRow>{}));
        showBody();
        // Another day or search starts at its first row.
        if (m_shownRows.drewAnotherQuery()) {
            m_view->verticalScrollBar()->setValue(0);
        }
    }
    showReloadFailure();
}

// There is one line for two sources: a failure of the rows goes before one of the columns.
// Retrying reloads both, so it does not matter which of them is shown.
void ZelmoGrid::showReloadFailure() {
    const std::exception_ptr failure = m_shownRows.reloadFailure() ? m_shownRows.reloadFailure() : m_shownColumns.reloadFailure();
    m_failureLine->follow(failure, [this] {
        m_container.invalidate(zelmoRowsProvider);
        m_container.invalidate(zelmoColumnsProvider);
    });
}

// View column 0 is the lead column and the sheet's columns start at 1: with three of them
// columnCount() is 4 and the loop covers 1 to 3. Each width is cut to a whole number by itself, so
// 120.5 becomes 120.
void ZelmoGrid::layoutColumns() {
    m_view->setColumnWidth(0, kLeadWidth);
    for (int i = 1; i < m_model->columnCount(); ++i) {
        m_view->setColumnWidth(i, int(m_model->columnAt(i)->width));
    }
}

// The order of the tests is the rule. Loading goes first and errors come before the row count,
// because a model emptied by a load or a failure would otherwise read as "No rows for this day".
// An error in the columns outranks one in the rows.
void ZelmoGrid::showBody() {
    QWidget* next = nullptr;
    if (m_columns.isLoading() || m_rowsLoading) {
        next = m_skeleton;
    } else if (m_columns.hasError()) {
        next = EmptyState::error(messageOf(m_columns.error()), [this] { m_container.invalidate(zelmoColumnsProvider); });
    } else if (m_rowsError) {
        next = EmptyState::error(messageOf(m_rowsError), [this] { m_container.invalidate(zelmoRowsProvider); });
    } else if (m_model->rowCount() == 0) {
        next = new EmptyState(MaterialIcons::icon(u"inbox", AppColors::brand()), QStringLiteral("No rows for this day"),
                              QStringLiteral("Add the first one, or paste from the sheet."), QStringLiteral("Add row"),
                              [this] { _addRow(false); });
    } else {
        next = m_view;
    }
    // Only a message page is ever removed. It is deleted later rather than at once, because this
    // call may stem from a press on that message's own button.
    if (m_message && m_message != next) {
        m_pages->removeWidget(m_message);
        m_message->deleteLater();
        m_message = nullptr;
    }
    if (next != m_view && next != m_skeleton) {
        m_message = next;
        m_pages->addWidget(next);
    }
    m_pages->setCurrentWidget(next);
}

// Changes a copy and sets the whole list, so the ticks are redrawn by the provider's listener and
// not here. A newly ticked row goes to the end, which keeps the ids in the order of ticking.
void ZelmoGrid::toggle(const QString& rowId) {
    QStringList selection = m_container.read(zelmoSelectedRowsProvider);
    if (selection.contains(rowId)) {
        selection.removeAll(rowId);
    } else {
        selection.append(rowId);
    }
    m_container.notifier(zelmoSelectedRowsProvider).set(std::move(selection));
}

void ZelmoGrid::openHighlightMenu(int row, int column, const QPoint& globalPos) {
    QMenu* menu = ZelmoGridMenus::highlightMenu(this);
    // Copies, because popup() returns at once and the rows may be loaded again before a colour is
    // picked.
    const ZelmoRow record = m_model->rowAt(row);
    const ZelmoColumn definition = *m_model->columnAt(column);
    connect(menu, &QMenu::triggered, this, [this, record, definition](QAction* action) {
        const QVariant key = action->data();
        // An action that carries no data passes on no colour at all, which is not the same as an
        // empty key.
        _setHighlight(record, definition, key.isValid() ? std::optional<QString>(key.toString()) : std::nullopt);
    });
    menu->popup(globalPos);
}

// The day is read at the press, before any wait, so the row goes to the day that was open then,
// even if another is picked meanwhile.
QCoro::Task<> ZelmoGrid::_addRow(bool isSpacer) {
    state::ProviderContainer& container = m_container;
    const std::optional<QString> dayId = container.read(selectedDayProvider);
    // A second press while a row is being added would add a second row, not the one the user waits for.
    if (!dayId || m_addingRow) {
        co_return;
    }
    m_addingRow = true;
    QCoro::Task<bool> writing =
        _watch(startSessionJob<ZelmoRowAdd>(container, ActionReporter(this), *dayId, isSpacer)->result());
    co_await whileAlive(this, std::move(writing));
    // Reached after a failed write as well, because _watch() answers false instead of throwing;
    // otherwise one failure would block every later press.
    m_addingRow = false;
}

QCoro::Task<> ZelmoGrid::_deleteSelected() {
    state::ProviderContainer& container = m_container;
    // Read once, before the question: if it asks about 3 rows, those 3 are deleted, even if the
    // ticks change while the dialog is open.
    const QStringList ids = container.read(zelmoSelectedRowsProvider);
    if (ids.isEmpty()) {
        co_return;
    }
    QCoro::Task<bool> asking = ConfirmDialog::confirm(
        QStringLiteral("Delete ") + QString::number(ids.size()) + QStringLiteral(" row(s)?"),
        QStringLiteral("The rows and their edit history go with them. The contacts they created stay, because calls "
                       "and bookings may reference them."),
        QStringLiteral("Delete"), this);
    if (!co_await whileAlive(this, std::move(asking))) {
        co_return;
    }
    QCoro::Task<bool> writing = _watch(startSessionJob<ZelmoRowsDelete>(container, ActionReporter(this), ids)->result());
    co_await whileAlive(this, std::move(writing));
}

QCoro::Task<> ZelmoGrid::_colorSelected(QString colorKey) {
    state::ProviderContainer& container = m_container;
    const QStringList ids = container.read(zelmoSelectedRowsProvider);
    // The job itself is kept, not just its task, because skipped() is read after it has finished.
    const auto job = startSessionJob<ZelmoRowsColor>(container, ActionReporter(this), ids, std::move(colorKey));
    QCoro::Task<bool> writing = _watch(job->result());
    // A failed write has already been reported by _watch(), so no second toast follows.
    if (!co_await whileAlive(this, std::move(writing))) {
        co_return;
    }
    // Rows that are gone do not make the job fail: with 5 ticked and 2 deleted by others it still
    // ends well, and the toast says 2 were skipped.
    const QStringList& gone = job->skipped();
    if (gone.isEmpty()) {
        co_return;
    }
    AppToast::warning(this, gone.size() == 1 ? QStringLiteral("Skipped 1 row that someone else deleted.")
                                             : QStringLiteral("Skipped %1 rows that someone else deleted.").arg(gone.size()));
}

// Asks nothing first, unlike _deleteSelected(), and uses the same job with a list of one id.
QCoro::Task<> ZelmoGrid::_deleteRow(QString spacerId) {
    QCoro::Task<bool> writing =
        _watch(startSessionJob<ZelmoRowsDelete>(m_container, ActionReporter(this), QStringList{spacerId})->result());
    co_await whileAlive(this, std::move(writing));
}

// Row and column are taken by value, since the coroutine outlives the click and the model may get
// new rows while the editor is open.
QCoro::Task<> ZelmoGrid::_edit(ZelmoRow row, ZelmoColumn column) {
    QCoro::Task<std::optional<ZelmoCellResult>> editing = ZelmoCellEditor::show(m_container, column, row, this);
    const std::optional<ZelmoCellResult> result = co_await whileAlive(this, std::move(editing));
    // No result means the editor was cancelled and nothing is written. A result that holds null is
    // a real answer, "Clear", and goes on to the job.
    if (!result) {
        co_return;
    }
    QCoro::Task<bool> writing = _watch(
        startSessionJob<ZelmoCellUpdate>(m_container, ActionReporter(this), std::move(column), std::move(row), result->value)
            ->result());
    co_await whileAlive(this, std::move(writing));
}

// Only the column's key goes to the job, along with the whole row; no colour is passed on as it
// is.
QCoro::Task<> ZelmoGrid::_setHighlight(ZelmoRow row, ZelmoColumn column, std::optional<QString> colorKey) {
    QCoro::Task<bool> writing = _watch(
        startSessionJob<ZelmoCellHighlight>(m_container, ActionReporter(this), std::move(row), column.key, std::move(colorKey))
            ->result());
    co_await whileAlive(this, std::move(writing));
}

// Answers true when the job succeeded and false once its failure has been shown, so callers can go
// on without a try block of their own.
QCoro::Task<bool> ZelmoGrid::_watch(QCoro::Task<> job) {
    try {
        co_await whileAlive(this, std::move(job));
    } catch (const OwnerGone&) {
        // Has to stand before the catch-all: when the grid is gone there is no widget left to show
        // a toast on, so the exception passes on and ends the callers too.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
        co_return false;
    }
    co_return true;
}

}  // namespace zelmo
