/*
 * Runs the edits of sheet rows as session jobs and brings the shown rows back in line with what is
 * stored. Each run() wraps its repository write in zelmoRowsReadAfter() and awaits that through
 * step(). The wrapper invalidates the rows after a success or a changed-row refusal and passes
 * failures on, so whatever follows the co_await happens only on success. There, adding and
 * deleting also invalidate the days, while deleting and colouring several rows take ids out of the
 * shared selection.
 */
#include "features/client_sheet/application/zelmo_row_jobs.h"

#include "features/client_sheet/application/zelmo_repository_provider.h"
#include "features/client_sheet/application/zelmo_sheet_providers.h"
#include "features/client_sheet/application/zelmo_grid_selection.h"

#include "state/provider_container.h"

#include <exception>
#include <type_traits>

namespace zelmo {
namespace {

const QString kChangingTheSheet = QStringLiteral("Changing the client sheet");

// `writing`, after which the rows are read again: also after a refusal saying a row changed since it was
// loaded, so that it shows as stored now. Any other failure keeps what is shown.
template <typename T>
QCoro::Task<T> zelmoRowsReadAfter(state::ProviderContainer& container, QCoro::Task<T> writing) {
    // The result must outlive the try block, and T may have no default constructor, hence the
    // optional. A bool stands in for void, since std::optional<void> is not allowed.
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> written;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(writing);
        } else {
            written.emplace(co_await std::move(writing));
        }
    } catch (...) {
        if (ZelmoRepository::isRowChanged(std::current_exception())) {
            container.invalidate(zelmoRowsProvider);
        }
        // Rethrows the same exception, so the edit still counts as failed even when the rows are
        // read again.
        throw;
    }
    container.invalidate(zelmoRowsProvider);
    if constexpr (!std::is_void_v<T>) {
        // Only a write that returned gets this far, so the optional holds a value.
        co_return std::move(*written);
    }
}

// Takes the given ids out of the selection and keeps the order of the rest: with a, b, c ticked
// and b, d given, a, c remain. The selection is read at the time of the call, after the write, so
// rows ticked while it ran stay ticked.
void leaveSelection(state::ProviderContainer& container, const QStringList& rowIds) {
    QStringList selection = container.read(zelmoSelectedRowsProvider);
    for (const QString& id : rowIds) {
        selection.removeAll(id);
    }
    container.notifier(zelmoSelectedRowsProvider).set(std::move(selection));
}

}  // namespace

ZelmoRowAdd::ZelmoRowAdd(state::ProviderContainer& container, ActionReporter reporter, QString dayId, bool isSpacer)
    : SessionJobOf(container, std::move(reporter), kChangingTheSheet), m_dayId(std::move(dayId)), m_isSpacer(isSpacer) {}

// The coroutine uses the job's own fields and container after suspending, so the job must outlive
// its run.
QCoro::Task<> ZelmoRowAdd::run() {
    const std::shared_ptr<ZelmoRepository> repository = container().read(zelmoRepositoryProvider);
    co_await step(zelmoRowsReadAfter(container(), repository->addRow(m_dayId, m_isSpacer)));
    container().invalidate(zelmoDaysProvider);
}

ZelmoRowsDelete::ZelmoRowsDelete(state::ProviderContainer& container, ActionReporter reporter, QStringList rowIds)
    : SessionJobOf(container, std::move(reporter), kChangingTheSheet), m_rowIds(std::move(rowIds)) {}

QCoro::Task<> ZelmoRowsDelete::run() {
    const std::shared_ptr<ZelmoRepository> repository = container().read(zelmoRepositoryProvider);
    co_await step(zelmoRowsReadAfter(container(), repository->deleteRows(m_rowIds)));
    container().invalidate(zelmoDaysProvider);
    // Comes after the awaited write, so a delete that fails leaves its rows ticked.
    leaveSelection(container(), m_rowIds);
}

ZelmoRowsColor::ZelmoRowsColor(state::ProviderContainer& container, ActionReporter reporter, QStringList rowIds,
                               QString colorKey)
    : SessionJobOf(container, std::move(reporter), kChangingTheSheet), m_rowIds(std::move(rowIds)),
      m_colorKey(std::move(colorKey)) {}

QCoro::Task<> ZelmoRowsColor::run() {
    const std::shared_ptr<ZelmoRepository> repository = container().read(zelmoRepositoryProvider);
    // The repository answers with the ids it passed over. If a, b, c were ticked and b comes back,
    // a and c stay ticked; if the call throws, the skipped list stays empty.
    m_skipped = co_await step(zelmoRowsReadAfter(container(), repository->setRowsColor(m_rowIds, m_colorKey)));
    leaveSelection(container(), m_skipped);
}

ZelmoRowColor::ZelmoRowColor(state::ProviderContainer& container, ActionReporter reporter, QString rowId, QString colorKey)
    : SessionJobOf(container, std::move(reporter), kChangingTheSheet), m_rowId(std::move(rowId)),
      m_colorKey(std::move(colorKey)) {}

QCoro::Task<> ZelmoRowColor::run() {
    const std::shared_ptr<ZelmoRepository> repository = container().read(zelmoRepositoryProvider);
    co_await step(zelmoRowsReadAfter(container(), repository->setRowColor(m_rowId, m_colorKey)));
}

ZelmoCellUpdate::ZelmoCellUpdate(state::ProviderContainer& container, ActionReporter reporter, ZelmoColumn column,
                                 ZelmoRow row, Json value)
    : SessionJobOf(container, std::move(reporter), kChangingTheSheet), m_column(std::move(column)), m_row(std::move(row)),
      m_value(std::move(value)) {}

QCoro::Task<> ZelmoCellUpdate::run() {
    const std::shared_ptr<ZelmoRepository> repository = container().read(zelmoRepositoryProvider);
    // The repository gets the whole row as loaded, not just its id.
    co_await step(zelmoRowsReadAfter(container(), repository->updateCell(m_column, m_row, m_value)));
}

ZelmoCellHighlight::ZelmoCellHighlight(state::ProviderContainer& container, ActionReporter reporter, ZelmoRow row,
                                       QString columnKey, std::optional<QString> colorKey)
    : SessionJobOf(container, std::move(reporter), kChangingTheSheet), m_row(std::move(row)),
      m_columnKey(std::move(columnKey)), m_colorKey(std::move(colorKey)) {}

QCoro::Task<> ZelmoCellHighlight::run() {
    const std::shared_ptr<ZelmoRepository> repository = container().read(zelmoRepositoryProvider);
    // The days are not invalidated, as a highlight changes no row count.
    co_await step(zelmoRowsReadAfter(container(), repository->setCellHighlight(m_colorKey, m_columnKey, m_row)));
}

}  // namespace zelmo
