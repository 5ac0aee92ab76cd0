/*
 * Shows the member's subscription as a single card of plan, status, price and dates. The listener
 * passes each state of the subscription provider to show(), which chooses between the card, a note
 * that none is assigned, an error and a loading body. The screen is read-only: it keeps the
 * subscription to the provider but no copy of the row, and each drawing builds the card anew.
 */
#include "features/membership/presentation/member_subscription_screen.h"

#include "features/membership/application/membership_providers.h"
#include "features/membership/presentation/membership_display.h"
#include "features/membership/presentation/widgets/body_state.h"
#include "features/membership/presentation/widgets/detail_line.h"
#include "features/membership/presentation/widgets/membership_page.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/section_card.h"

#include <QVBoxLayout>

namespace zelmo {
namespace {

using Display = MembershipDisplay;

QWidget* subscriptionCard(const Json& row) {
    auto* details = new QWidget;
    auto* column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new DetailLine(QStringLiteral("Status"), Display::label(Display::field(row, "status"))));
    column->addWidget(new DetailLine(QStringLiteral("Monthly price"), Display::money(Display::field(row, "price"))));
    column->addWidget(new DetailLine(QStringLiteral("Period end"), Display::date(Display::field(row, "current_period_end"))));
    column->addWidget(new DetailLine(QStringLiteral("Next billing date"), Display::date(Display::field(row, "next_billing_date"))));
    // The plan's name is the card's title; a row that carries none is titled "Membership", so the
    // card still has a heading.
    return new SectionCard(details, QMargins(20, 12, 20, 16),
                           Display::text(row, "subscription_plans", "name").value_or(QStringLiteral("Membership")));
}

}  // namespace

MemberSubscriptionScreen::MemberSubscriptionScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_page(new MembershipPage(QStringLiteral("My Subscription"), QStringLiteral("Plan, billing period and renewal"))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    // Registered once m_page exists, because show() sets its body.
    m_subscription =
        container.listen(memberSubscriptionProvider, [this](const state::AsyncValue<Json>& subscription) { show(subscription); }, true);
}

void MemberSubscriptionScreen::show(const state::AsyncValue<Json>& subscription) {
    m_page->setBody(subscription.when(
        [](const Json& row) -> QWidget* {
            // A successful load can still hold no subscription. Anything but an object, null
            // included, gives the note, so subscriptionCard can count on a row with named fields.
            return row.is_object() ? subscriptionCard(row) : BodyState::empty(QStringLiteral("No subscription has been assigned yet."));
        },
        [](std::exception_ptr error) { return BodyState::failed(Display::failureText(error)); },
        [this] { return BodyState::loading(m_container.read(uiClockProvider)); }));
}

}  // namespace zelmo
