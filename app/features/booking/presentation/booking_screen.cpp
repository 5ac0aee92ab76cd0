/*
 * Binds the booking page's widgets to shared provider state. A user's action writes the tab or the
 * selection to its provider, and the listeners made in the constructor bring the change back into
 * the tabs, table and bulk bar, so the widgets are not updated directly by the action. Header and
 * table depend on who is signed in and are rebuilt when that changes, after which the last
 * bookings and the selection are put into the new table. Moving, adding and opening bookings run
 * as coroutines guarded by whileAlive, as the page may be destroyed while they wait.
 */
#include "features/booking/presentation/booking_screen.h"

#include "core/errors/app_failure.h"
#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "features/auth/application/session_controller.h"
#include "features/booking/application/booking_bulk_move.h"
#include "features/booking/application/booking_providers.h"
#include "features/booking/presentation/booking_detail_panel.h"
#include "features/booking/presentation/booking_form_dialog.h"
#include "features/booking/presentation/booking_pipeline_bulk_bar.h"
#include "features/booking/presentation/booking_pipeline_filter_bar.h"
#include "features/booking/presentation/booking_pipeline_tab.h"
#include "features/booking/presentation/booking_pipeline_tabs.h"
#include "features/booking/application/booking_screen_providers.h"
#include "features/booking/presentation/booking_table.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/reason_dialog.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/widget_slot.h"
#include "shared/widgets/window_width_watcher.h"

#include "state/provider_container.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo {
namespace {

namespace pipeline = booking_pipeline;

}  // namespace

BookingScreen::BookingScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_router(router),
      m_clock(*container.read(uiClockProvider)),
      m_headerSlot(new QWidget),
      m_tabs(new BookingPipelineTabs),
      m_filters(new BookingPipelineFilterBar(container)),
      m_bulkBar(new BookingPipelineBulkBar),
      m_cardSlot(new QWidget) {
    WidgetSlot::layoutOf(m_headerSlot);
    WidgetSlot::layoutOf(m_cardSlot);
    // The page does not scroll, so the card has to take the height the other parts leave.
    m_cardSlot->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Hidden until showSelection finds a supervisor with something ticked.
    m_bulkBar->hide();
    // The page itself does not scroll; the table does.
    m_body = new PageBody({m_headerSlot, m_tabs, m_filters, m_bulkBar, m_cardSlot}, false, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);

    connect(m_tabs, &BookingPipelineTabs::chosen, this, &BookingScreen::choose);
    connect(m_bulkBar, &BookingPipelineBulkBar::moveRequested, this, [this](BookingStatus target) { _move(target); });
    connect(m_bulkBar, &BookingPipelineBulkBar::clearRequested, this,
            [this] { m_container.notifier(pipeline::selectionProvider).set({}); });
    m_width = new WindowWidthWatcher(this, [this](int width) { applyWidth(width); });

    // The profile is listened to before the rest because its listener builds the header and the
    // table, through showView, that the later listeners fill.
    m_profileSubscription = container.listen(
        currentProfileProvider,
        [this](const std::optional<Profile>& profile) {
            m_profile = profile;
            showView();
        },
        true);
    m_tabSubscription = container.listen(
        pipeline::tabProvider,
        [this](const BookingStatus& tab) {
            m_tabs->setCurrent(tab);
            showEmptyState();
            showSelection();
        },
        true);
    m_selectionSubscription =
        container.listen(pipeline::selectionProvider, [this](const QSet<QString>&) { showSelection(); }, true);
    m_bookingsSubscription = container.listen(
        pipeline::bookingsProvider, [this](const state::AsyncValue<std::vector<Booking>>& bookings) { present(bookings); },
        true);
    m_countsSubscription = container.listen(
        pipeline::countsProvider,
        [this](const state::AsyncValue<BookingRepository::StatusCounts>& counts) { showCounts(counts); }, true);
    // Any new count from the feed (its first included) means the bookings may have changed.
    m_changesSubscription = container.listen(
        bookingsChangeProvider,
        [this](const std::optional<state::AsyncValue<int>>& previous, const state::AsyncValue<int>& next) {
            // While the feed is loading or has failed without a value there is no count to
            // compare, so nothing is reloaded.
            if (!next.hasValue()) {
                return;
            }
            // Going from 5 to 5 is skipped, while 5 to 6 reloads, and so does a 5 that follows no
            // value at all.
            if (previous && previous->hasValue() && previous->value() == next.value()) {
                return;
            }
            reload();
        });
}

// Reduces the profile to the two facts the layout depends on. Admins and super admins are
// supervisors; with nobody signed in both flags stay false.
BookingScreen::Face BookingScreen::face() const {
    Face face;
    face.signedIn = m_profile.has_value();
    if (m_profile) {
        const AppRole role = m_profile->role();
        face.supervisor = role == AppRole::admin || role == AppRole::superAdmin;
    }
    return face;
}

void BookingScreen::showView() {
    // Nobody signed in: an empty page.
    m_body->setVisible(m_profile.has_value());
    const Face now = face();
    // A profile update that leaves both flags alone, such as a changed name or one agent replaced
    // by another, stops here and keeps the table with its rows. An agent who becomes an admin gets
    // a new header and table.
    if (m_shownFace == now) {
        return;
    }
    m_shownFace = now;
    showHeader();
    showTable();
    showSelection();
    // A new table starts without rows, so the bookings received last are shown again. On the first
    // run, from the profile listener, the bookings have no subscription yet and their own listener
    // does this.
    if (m_bookingsSubscription.isActive()) {
        present(m_bookings);
    }
}

void BookingScreen::showHeader() {
    auto* add = PageHeader::actionButton(MaterialIcons::icon(u"add", palette().color(QPalette::HighlightedText)),
                                         QStringLiteral("New Booking"), false);
    connect(add, &QPushButton::clicked, this, [this] { _newBooking(); });
    auto* refresh = PageHeader::actionButton(MaterialIcons::icon(u"refresh", AppColors::brand()),
                                             QStringLiteral("Refresh"), true);
    connect(refresh, &QPushButton::clicked, this, &BookingScreen::reload);
    auto* header = face().supervisor
                       ? new PageHeader(QStringLiteral("Booking Pipeline"),
                                        QStringLiteral("Work every submission through to confirmed"), {add, refresh})
                       : new PageHeader(QStringLiteral("My Bookings"),
                                        QStringLiteral("Submit a booking and follow it to confirmation"), {add, refresh});
    // m_header still names the header shown so far, null the first time, so it may be overwritten
    // only after the swap.
    WidgetSlot::replace(m_headerSlot, m_header, header);
    m_header = header;
}

// Replaces the table instead of changing it, because its columns are fixed at construction by the
// supervisor flag.
void BookingScreen::showTable() {
    m_table = new BookingTable(m_container, m_router, face().supervisor, m_clock);
    // The new table has no rows to keep up, so a load in progress must show the placeholder.
    m_rowsFor.reset();
    connect(m_table, &BookingTable::openRequested, this, [this](const Booking& booking) { _openDetail(booking); });
    connect(m_table, &BookingTable::tickToggled, this, [this](const QString& id, bool ticked) {
        // Changes a copy and hands the whole set back. The tick appears in the table only when the
        // selection listener passes the new set on through showSelection.
        QSet<QString> selection = m_container.read(pipeline::selectionProvider);
        if (ticked) {
            selection.insert(id);
        } else {
            selection.remove(id);
        }
        m_container.notifier(pipeline::selectionProvider).set(std::move(selection));
    });
    connect(m_table, &BookingTable::selectAllToggled, this, [this](bool ticked) {
        // Starts from an empty set, so unticking clears the whole selection, and ticking replaces
        // it with the listed bookings, dropping ids that are no longer in the list.
        QSet<QString> selection;
        if (ticked) {
            for (const Booking& booking : m_table->bookings()) {
                selection.insert(booking.id);
            }
        }
        m_container.notifier(pipeline::selectionProvider).set(std::move(selection));
    });
    showEmptyState();
    auto* card = new SectionCard(m_table, QMargins(0, 0, 0, 0), std::nullopt, {}, true);
    WidgetSlot::replace(m_cardSlot, m_card, card);
    m_card = card;
}

void BookingScreen::showEmptyState() {
    // Both the tab listener and showTable come here, and the table may not have been built yet.
    if (!m_table) {
        return;
    }
    const BookingStatus tab = m_container.read(pipeline::tabProvider);
    // The label is lowered to finish the sentence: "Pending" gives "Nothing pending".
    const QString title = QStringLiteral("Nothing ") + tab.label().toLower();
    if (tab == BookingStatus::pending) {
        m_table->setEmptyState(MaterialIcons::icon(tab.icon(), tab.color()), title, QStringLiteral("New submissions land here."),
                               QStringLiteral("New Booking"), [this] { _newBooking(); });
    } else {
        m_table->setEmptyState(MaterialIcons::icon(tab.icon(), tab.color()), title,
                               QStringLiteral("Move a booking into this stage and it will show up."));
    }
}

// Both limits are exclusive. At 750 the filters stay side by side while the bulk bar is compact;
// at 700 the filters are still side by side, at 699 they stack.
void BookingScreen::applyWidth(int windowWidth) {
    m_filters->setStacked(windowWidth < kStackedFilters);
    m_bulkBar->setCompact(windowWidth < kCompactBulkBar);
}

void BookingScreen::present(const state::AsyncValue<std::vector<Booking>>& bookings) {
    // Kept even without a table, so that showView can present it once there is one.
    m_bookings = bookings;
    if (!m_table) {
        return;
    }
    // Read once before the branches, so the rows and the pair remembered for them belong to the
    // same stage and category.
    const std::pair listed(m_container.read(pipeline::tabProvider), m_container.read(pipeline::categoryFilterProvider));
    bookings.when(
        [this, &listed, &bookings](const std::vector<Booking>& list) {
            m_table->setBookings(list);
            // The rows of another search start at their first row (another stage or category comes
            // after the loading bars, which do that already).
            if (!bookings.isRefreshing()) {
                // Rows that arrive during a refresh may still answer the previous search, so the
                // search is compared only once the list has settled. With "ann" remembered and
                // "anna" in force, the table goes to its top; a reload for "anna" again leaves the
                // scroll position alone. The first list has nothing to compare with.
                const QString search = m_container.read(pipeline::searchProvider);
                if (m_searchFor && *m_searchFor != search) {
                    m_table->table()->showFirstRows();
                }
                m_searchFor = search;
            }
            m_rowsFor = listed;
        },
        [this](std::exception_ptr error) {
            // The message has replaced the rows, so a retry has to show the loading placeholder.
            m_rowsFor.reset();
            m_table->showError(AppFailure::from(error).message(), [this] { reload(); });
        },
        [this, &listed] {
            // A search keystroke or the backend's change reloads the rows on screen: they stay up
            // until the new ones replace them. Another stage or category starts over.
            if (m_rowsFor != listed || !m_table->showsRows()) {
                // Forgotten along with the rows: going to another stage and back before its list
                // arrives shows the placeholder again, as the first stage's rows are gone.
                m_rowsFor.reset();
                m_table->showLoading();
            }
        });
    // The bulk bar and the ticks are brought up to date after any of the three outcomes.
    showSelection();
}

// Without a value the map is empty and the tabs show 0, as does a stage the counts do not mention.
void BookingScreen::showCounts(const state::AsyncValue<BookingRepository::StatusCounts>& counts) {
    const BookingRepository::StatusCounts shown = counts.valueOrNull().value_or(BookingRepository::StatusCounts{});
    for (const auto stage : BookingPipelineTabs::kStages) {
        const auto found = shown.find(stage);
        m_tabs->setCount(stage, found == shown.end() ? 0 : int(found->second));
    }
    // The Pending list also holds the bookings returned to their agent; its count says so, as the
    // sidebar's badge does (which counts every category).
    if (const auto pending = shown.find(BookingStatus::pending); pending != shown.end()) {
        // With 12 counted and a category chosen, the tooltip reads "12 bookings pending or
        // returned in this category". The tab looked up next exists because pending is one of
        // kStages.
        const bool oneCategory = m_container.read(pipeline::categoryFilterProvider).has_value();
        m_tabs->tab(BookingStatus::pending)
            ->setToolTip(QStringLiteral("%1 bookings pending or returned%2")
                             .arg(pending->second)
                             .arg(oneCategory ? QStringLiteral(" in this category") : QString()));
    }
}

// Passes the shared selection to the table and the bulk bar. It also runs when the tab, the view
// or the bookings change, since the bar is given the current stage and depends on the role.
void BookingScreen::showSelection() {
    const QSet<QString> selection = m_container.read(pipeline::selectionProvider);
    if (m_table) {
        m_table->setSelection(selection);
    }
    const bool shown = face().supervisor && !selection.isEmpty();
    if (shown) {
        // The number covers the whole selection, including ticked bookings that a search or
        // category has since taken off the list.
        m_bulkBar->showSelection(int(selection.size()), m_container.read(pipeline::tabProvider));
    }
    m_bulkBar->setVisible(shown);
}

void BookingScreen::choose(BookingStatus tab) {
    m_container.notifier(pipeline::tabProvider).set(tab);
    // Ticks belong to the stage they were made in; if kept, a bulk move would take along bookings
    // from the stage just left.
    m_container.notifier(pipeline::selectionProvider).set({});
}

// Both are dropped together, so the tab badges are read again along with the rows.
void BookingScreen::reload() {
    m_container.invalidate(pipeline::bookingsProvider);
    m_container.invalidate(pipeline::countsProvider);
}

// Walks the list and takes each ticked id out of the copy, so what is left at the end is not
// listed. Listed A, B, C with C, Z, A and X ticked gives A, C, X, Z. It needs a table; the bulk
// bar that leads here is shown only for a supervisor.
std::vector<QString> BookingScreen::selectedIds() const {
    QSet<QString> rest = m_container.read(pipeline::selectionProvider);
    std::vector<QString> ids;
    for (const Booking& booking : m_table->bookings()) {
        if (rest.remove(booking.id)) {
            ids.push_back(booking.id);
        }
    }
    QStringList unlisted(rest.begin(), rest.end());
    // A QSet has no fixed order, so the remainder is sorted to give the same order for the same
    // ticks.
    unlisted.sort();
    ids.insert(ids.end(), unlisted.begin(), unlisted.end());
    return ids;
}

// Moves the ticked bookings to a stage as one job, first asking for a reason if that stage is
// rejected. The caller drops the returned task; a QCoro task starts at once and runs on without
// it.
QCoro::Task<> BookingScreen::_move(BookingStatus target) {
    // Taken before the dialog opens, so the number in its title, the bookings moved and the
    // closing message agree even if the selection changes meanwhile.
    const std::vector<QString> ids = selectedIds();
    const QString count = QString::number(ids.size());
    std::optional<QString> note;
    if (target == BookingStatus::rejected) {
        QCoro::Task<std::optional<QString>> asking = ReasonDialog::askFor(
            QStringLiteral("Reject ") + count + QStringLiteral(" booking(s)"), QStringLiteral("Reason"), this);
        note = co_await whileAlive(this, std::move(asking));
        // No answer means the rejection was called off, so nothing is moved.
        if (!note) {
            co_return;
        }
    }
    try {
        const auto job = startSessionJob<BookingBulkMove>(m_container, ActionReporter(this), ids, target, note);
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        // The page is gone, so the handler below, which uses it as the toast's parent, must not
        // run. This catch has to stay ahead of the general one.
        throw;
    } catch (...) {
        // The selection stays; the bookings moved before the failure come in through the change feed.
        AppToast::error(this, std::current_exception());
        co_return;
    }
    AppToast::success(this, count + QStringLiteral(" booking(s) moved to ") + target.label() + QStringLiteral("."));
}

// The form gets no booking to edit, and the category in force is passed along with it. Its result
// is not needed here.
QCoro::Task<> BookingScreen::_newBooking() {
    // The form's save reads the lists again.
    QCoro::Task<bool> form =
        BookingFormDialog::show(this, m_container, std::nullopt, m_container.read(pipeline::categoryFilterProvider));
    co_await whileAlive(this, std::move(form));
}

// Takes the booking by value, so the coroutine has its own copy whatever happens to the table's
// list while the panel is open.
QCoro::Task<> BookingScreen::_openDetail(Booking booking) {
    // A click and a row activation both end in openRequested, so a second request can come while
    // the panel is open; it is ignored.
    if (m_detailOpen) {
        co_return;
    }
    m_detailOpen = true;
    // The panel's actions read the lists again after each change they make; this covers a change the
    // panel saw come in (a page that has gone meanwhile reads its lists afresh from the next revision).
    QCoro::Task<std::optional<bool>> panel = BookingDetailPanel::show(this, m_container, m_router, std::move(booking));
    const std::optional<bool> changed = co_await whileAlive(this, std::move(panel));
    // A panel that closes without a result counts as unchanged.
    if (changed.value_or(false)) {
        reload();
    }
    m_detailOpen = false;
}

}  // namespace zelmo
