/*
 * Shows the booking categories as tiles and starts the creating, editing, switching and deleting
 * of them. Two subscriptions feed the screen: the categories go straight to m_list, while the
 * booking counts are kept in m_usage and lead to a redraw when they differ. Building the list
 * joins both, so each tile carries its category and its count. Clicks start coroutines that open a
 * dialog or run a session job, and each wait goes through whileAlive because the screen may be
 * destroyed in the meantime.
 */
#include "features/booking/presentation/booking_categories_screen.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "features/booking/application/booking_category_delete.h"
#include "features/booking/application/booking_category_reload.h"
#include "features/booking/application/booking_category_save.h"
#include "features/booking/application/booking_providers.h"
#include "features/booking/application/booking_categories_providers.h"
#include "features/booking/presentation/booking_category_dialog.h"
#include "features/booking/presentation/booking_category_tile.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/confirmed_delete.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/tile_column.h"

#include "state/provider_container.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// Size of the placeholder, handed to m_list as its shape.
constexpr int kSkeletonRows = 8;
constexpr int kSkeletonColumns = 4;
// Each category gets the next sort order, ten apart, so others can be slotted in between later.
constexpr int kSortStep = 10;

}  // namespace

BookingCategoriesScreen::BookingCategoriesScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_list({.list = [this](const std::vector<BookingCategory>& categories) { return list(categories); },
              .empty =
                  [this] {
                      // The action passes an empty list rather than none; either way the first
                      // category gets sort order 0.
                      return new EmptyState(MaterialIcons::icon(u"sell", AppColors::brand()),
                                            QStringLiteral("No categories yet"),
                                            QStringLiteral("Bookings need at least one category before an agent can "
                                                           "submit anything."),
                                            QStringLiteral("New Category"),
                                            [this] { _edit(std::nullopt, std::vector<BookingCategory>{}); });
                  },
              .retry = [this] { reloadBookingCategories(m_container); },
              .shape = {kSkeletonRows, kSkeletonColumns, false},
              .clock = container.read(uiClockProvider)}) {
    auto* add = new QPushButton(MaterialIcons::icon(u"add", palette().color(QPalette::HighlightedText)),
                                QStringLiteral("New Category"));
    // The rows are read at the click, not when the button is made, so the sort order follows the
    // list as it is then.
    connect(add, &QPushButton::clicked, this, [this] { _edit(std::nullopt, m_list.rows().valueOrNull()); });
    m_header = new PageHeader(QStringLiteral("Booking Categories"),
                              QStringLiteral("ALOHA, HAWAII and anything else you book against"), {add});
    // The card holds the slot of m_list, so placeholder, failure, empty state and list change
    // places inside it while the card itself stays.
    m_card = new SectionCard(m_list.slot(), QMargins(0, 0, 0, 0), QStringLiteral("Categories"));
    auto* note = new InfoNote(QStringLiteral("Deactivating a category hides it from new bookings and lead imports but "
                                             "leaves every historic record labelled. Deleting is only possible while "
                                             "nothing references it."));
    m_body = new PageBody({m_header, m_card, note}, true, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);

    // Both subscriptions are members declared after m_list and m_usage, so they are destroyed
    // before the state their callbacks use.
    m_categoriesSubscription = container.listen(
        bookingCategoriesProvider,
        [this](const state::AsyncValue<std::vector<BookingCategory>>& categories) {
            // Every change anywhere reloads the categories; only a changed category redraws the list.
            m_list.show(categories);
        },
        true);
    // While the counts load, or when they failed, every category counts no bookings.
    m_usageSubscription = container.listen(
        booking_categories::categoryUsageProvider,
        [this](const state::AsyncValue<std::map<QString, qint64>>& usage) {
            // A reload keeps the counts shown until it ends; the same counts keep the list as it is.
            std::map<QString, qint64> counts = usage.valueOrNull().value_or(std::map<QString, qint64>{});
            // A missing value has become an empty map, and m_usage starts out empty, so a first
            // load without counts returns here and causes no redraw.
            if (usage.isRefreshing() || counts == m_usage) {
                return;
            }
            // Stored before the redraw, because list() takes the counts from m_usage while it
            // builds the tiles.
            m_usage = std::move(counts);
            m_list.redraw();
        },
        true);
}

// Looks up with find instead of operator[], which would insert a zero entry for an unused category
// and make equal counts look changed at the next comparison with m_usage.
qint64 BookingCategoriesScreen::usageOf(const QString& categoryId) const {
    const auto found = m_usage.find(categoryId);
    return found == m_usage.end() ? 0 : found->second;
}

std::vector<BookingCategoryTile*> BookingCategoriesScreen::tiles() const {
    return TileColumn::tilesIn<BookingCategoryTile>(m_list.content());
}

// Builds a fresh column on each call. The count is fixed into a tile when it is made, which is why
// changed counts need a redraw.
QWidget* BookingCategoriesScreen::list(const std::vector<BookingCategory>& categories) {
    auto* list = new TileColumn;
    for (const BookingCategory& category : categories) {
        const qint64 count = usageOf(category.id);
        auto* tile = new BookingCategoryTile(category, count);
        // The handlers hold copies of the category and count, as the vector and the loop variables
        // may be gone by the time of a click.
        connect(tile, &BookingCategoryTile::toggleRequested, this, [this, category] { _toggle(category); });
        connect(tile, &BookingCategoryTile::editRequested, this,
                [this, category] { _edit(category, m_list.rows().valueOrNull()); });
        connect(tile, &BookingCategoryTile::deleteRequested, this, [this, category, count] { _delete(category, count); });
        list->addTile(tile);
    }
    return list;
}

// The parameters are taken by value so that they live in the coroutine's frame; a reference could
// dangle once the coroutine is suspended.
QCoro::Task<> BookingCategoriesScreen::_edit(std::optional<BookingCategory> category,
                                             std::optional<std::vector<BookingCategory>> list) {
    state::ProviderContainer& container = m_container;
    // With three categories loaded a new one gets 10 * 3 = 30; without a loaded list it gets 0. An
    // edited category keeps its own order, whatever is passed here.
    const int sortOrder = list ? kSortStep * int(list->size()) : 0;
    QPointer<BookingCategoryDialog> dialog =
        new BookingCategoryDialog(container, std::move(category), sortOrder, window()->width(), this);
    // The dialog's save reads the categories again itself.
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    co_await whileAlive(this, std::move(asking));
}

// Sends the category's values unchanged apart from the inverted isActive, since the save takes the
// full set and not just the switch.
QCoro::Task<> BookingCategoriesScreen::_toggle(BookingCategory category) {
    try {
        const auto job = startSessionJob<BookingCategorySave>(
            m_container, ActionReporter(this),
            BookingCategorySave::Category{.id = category.id,
                                          .name = category.name,
                                          .color = category.color,
                                          .isActive = !category.isActive,
                                          .sortOrder = category.sortOrder});
        // Starting the job and waiting for it share one try block, so a failure of either ends in
        // the toast below.
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        // Must come before the catch-all: the toast there needs this screen, so an OwnerGone is
        // passed on and not shown.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

QCoro::Task<> BookingCategoriesScreen::_delete(BookingCategory category, qint64 count) {
    // The count is the one the tile was drawn with. A category with 3 bookings ends here with a
    // warning that names the 3, and no confirmation is asked.
    if (count >= 1) {
        AppToast::warning(this, category.name + QStringLiteral(" is used by ") + QString::number(count) +
                                    QStringLiteral(" booking(s). Deactivate it instead so the history keeps its label."));
        co_return;
    }
    state::ProviderContainer& container = m_container;
    // The delete is handed over as a callable, so this function starts no job itself. The id is
    // copied into it because the call may come after a suspension.
    QCoro::Task<> deleting = ConfirmedDelete::run(
        this, QStringLiteral("Delete ") + category.name + QStringLiteral("?"),
        QStringLiteral("No bookings reference this category, so it can be removed outright. Lead batches pointing at it "
                       "will lose their campaign label."),
        [this, &container, id = category.id] {
            return startSessionJob<BookingCategoryDelete>(container, ActionReporter(this), id)->result();
        },
        QStringLiteral("Category deleted."));
    co_await whileAlive(this, std::move(deleting));
}

}  // namespace zelmo
