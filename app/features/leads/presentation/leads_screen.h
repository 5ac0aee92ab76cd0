#pragma once

#include "features/auth/application/signed_in_user.h"
#include "features/booking/application/booking_form_opener_provider.h"
#include "features/leads/domain/lead.h"
#include "features/leads/domain/lead_batch.h"
#include "features/leads/domain/lead_call_status.h"
#include "shared/widgets/shown_result.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>
#include <tuple>
#include <vector>

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class Clock;
class LeadFilterBar;
class LeadTable;
class PageBody;
class SectionCard;
class WindowWidthWatcher;

// "/leads". An agent works "My Leads": the leads assigned to them with their progress, an outcome
// menu, calls, notes and, once bookings can be made, "Convert to Booking". Supervisors see every
// lead with how the lists are consumed, and import lists; they see the outcomes but do not set them.
class LeadsScreen : public QWidget {
    Q_OBJECT
public:
    LeadsScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    QWidget* header() const { return m_header; }
    // The figures above the table: the progress or consumption cards, a placeholder while the leads
    // load, nothing when they failed.
    QWidget* figures() const { return m_figures; }
    SectionCard* card() const { return m_card; }
    LeadFilterBar* filterBar() const { return m_filters; }
    LeadTable* table() const { return m_table; }
    PageBody* body() const { return m_body; }

private:
    // The filters a list of leads was read with: batch, outcome, search, callbacks only.
    using LeadsQuery = std::tuple<std::optional<QString>, std::optional<LeadCallStatus>, QString, bool>;

    struct Face {
        bool agent = false;
        bool supervisor = false;
        bool booking = false;
        bool phone = false;  // the filters above the table instead of in the card's header

        bool operator==(const Face&) const = default;
    };

    Face face() const;
    void showView();
    void showHeader();
    void showCard();
    void present(const state::AsyncValue<std::vector<Lead>>& leads);
    void showFigures();
    // Fetches the leads again; `withBatches` the batches too.
    void reload(bool withBatches = false);
    void connectTable();

    QCoro::Task<> addLeads();
    QCoro::Task<> newBooking();
    QCoro::Task<> _setStatus(Lead lead, LeadCallStatus status);
    QCoro::Task<> _convert(Lead lead);
    QCoro::Task<> _editNotes(Lead lead);

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    Clock& m_clock;
    std::optional<SignedInUser> m_user;
    BookingFormOpener m_opener;
    std::optional<Face> m_shownFace;
    WindowWidthWatcher* m_width = nullptr;
    state::AsyncValue<std::vector<Lead>> m_leads = state::AsyncValue<std::vector<Lead>>::loading();
    // The leads drawn, under the filters they were read with.
    ShownResult<std::vector<Lead>, LeadsQuery> m_shownLeads;
    ShownResult<std::vector<LeadBatch>> m_shownBatches;
    int m_batchCount = 0;
    PageBody* m_body;
    QWidget* m_headerSlot;
    QWidget* m_header = nullptr;
    QWidget* m_figuresSlot;
    QWidget* m_figures = nullptr;
    QWidget* m_cardSlot;
    SectionCard* m_card = nullptr;
    LeadFilterBar* m_filters = nullptr;
    LeadTable* m_table = nullptr;
    state::ProviderSubscription m_profileSubscription;
    state::ProviderSubscription m_openerSubscription;
    state::ProviderSubscription m_batchesSubscription;
    state::ProviderSubscription m_leadsSubscription;
};

}  // namespace zelmo
