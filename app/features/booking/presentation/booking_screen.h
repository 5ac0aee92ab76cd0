#pragma once

#include "features/auth/domain/profile.h"
#include "features/booking/data/booking_repository.h"
#include "features/booking/domain/booking.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class BookingPipelineBulkBar;
class BookingPipelineFilterBar;
class BookingPipelineTabs;
class BookingTable;
class Clock;
class PageBody;
class SectionCard;
class WindowWidthWatcher;

// "/booking". Agents submit bookings and follow their own to confirmation ("My Bookings");
// supervisors work every submission through its stages ("Booking Pipeline"), moving several at once.
// One stage at a time, chosen from tabs with live counts, narrowed by category and search; a row
// opens the booking's panel. The page reloads whenever the backend reports a change to the bookings.
class BookingScreen : public QWidget {
    Q_OBJECT
public:
    // Below this window width the filters stack; below the second the bulk bar does.
    static constexpr int kStackedFilters = 700;
    static constexpr int kCompactBulkBar = 800;

    BookingScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    PageBody* body() const { return m_body; }
    QWidget* header() const { return m_header; }
    BookingPipelineTabs* tabs() const { return m_tabs; }
    BookingPipelineFilterBar* filterBar() const { return m_filters; }
    // Supervisors only; hidden while nothing is ticked.
    BookingPipelineBulkBar* bulkBar() const { return m_bulkBar; }
    SectionCard* card() const { return m_card; }
    BookingTable* table() const { return m_table; }

private:
    struct Face {
        bool signedIn = false;
        bool supervisor = false;

        bool operator==(const Face&) const = default;
    };

    Face face() const;
    void showView();
    void showHeader();
    void showTable();
    void showEmptyState();
    void applyWidth(int windowWidth);
    void present(const state::AsyncValue<std::vector<Booking>>& bookings);
    void showCounts(const state::AsyncValue<BookingRepository::StatusCounts>& counts);
    void showSelection();
    void choose(BookingStatus tab);
    // Loads the list and the counts again.
    void reload();
    // The ticked ids in list order, then those no longer listed.
    std::vector<QString> selectedIds() const;

    QCoro::Task<> _move(BookingStatus target);
    QCoro::Task<> _newBooking();
    QCoro::Task<> _openDetail(Booking booking);

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    Clock& m_clock;
    std::optional<Profile> m_profile;
    std::optional<Face> m_shownFace;
    // What the rows on screen were listed for (stage and category): a reload for the same keeps
    // them up while it runs, another shows the placeholder.
    std::optional<std::pair<BookingStatus, std::optional<QString>>> m_rowsFor;
    // The search the rows on screen answer.
    std::optional<QString> m_searchFor;
    state::AsyncValue<std::vector<Booking>> m_bookings;
    bool m_detailOpen = false;
    PageBody* m_body;
    QWidget* m_headerSlot;
    QWidget* m_header = nullptr;
    BookingPipelineTabs* m_tabs;
    BookingPipelineFilterBar* m_filters;
    BookingPipelineBulkBar* m_bulkBar;
    QWidget* m_cardSlot;
    SectionCard* m_card = nullptr;
    BookingTable* m_table = nullptr;
    WindowWidthWatcher* m_width = nullptr;
    state::ProviderSubscription m_profileSubscription;
    state::ProviderSubscription m_tabSubscription;
    state::ProviderSubscription m_selectionSubscription;
    state::ProviderSubscription m_bookingsSubscription;
    state::ProviderSubscription m_countsSubscription;
    state::ProviderSubscription m_changesSubscription;
};

}  // namespace zelmo
