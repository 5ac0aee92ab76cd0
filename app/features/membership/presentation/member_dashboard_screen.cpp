/*
 * Builds the member's home page as one grid of figures drawn from two providers, the subscription
 * and the bills. A change in either runs refresh(), which reads both again and replaces the page
 * body, so nothing is carried over from one drawing to the next. The subscription's state decides
 * whether the grid, an error or a loading body appears; the bills only fill figures inside the
 * grid. The static helpers first pick bills out of the array and then turn the picked ones into
 * text, so they work without a screen.
 */
#include "features/membership/presentation/member_dashboard_screen.h"

#include "core/utils/formatters/fmt.h"
#include "features/membership/application/membership_providers.h"
#include "features/membership/presentation/membership_display.h"
#include "features/membership/presentation/widgets/body_state.h"
#include "features/membership/presentation/widgets/membership_page.h"
#include "features/membership/presentation/widgets/metric_grid.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"

#include <QVBoxLayout>

namespace zelmo {
namespace {

using Display = MembershipDisplay;

QIcon icon(QStringView glyph) {
    return MaterialIcons::icon(glyph, AppColors::brand());
}

}  // namespace

MemberDashboardScreen::MemberDashboardScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_page(new MembershipPage(QStringLiteral("Member Dashboard"), QStringLiteral("Your private workspace and membership status"))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    m_subscription = container.listen(memberSubscriptionProvider, [this](const state::AsyncValue<Json>&) { refresh(); });
    m_bills = container.listen(memberBillsProvider, [this](const state::AsyncValue<Json>&) { refresh(); });
    // Draws the first body from whatever both providers hold now, once m_page is in place.
    refresh();
}

// The pointers refer into `bills`, so that array must outlive the result and stay unchanged; a
// temporary must not be passed. A value that is not an array, such as the null refresh() uses
// while there are no bills, gives an empty list.
std::vector<const Json*> MemberDashboardScreen::billsDue(const Json& bills) {
    std::vector<const Json*> due;
    if (!bills.is_array()) {
        return due;
    }
    for (const Json& bill : bills) {
        const std::optional<QString> status = Display::text(bill, "status");
        // A bill with no status text passes both comparisons, because an empty optional differs
        // from any value, so it counts as due unless its proof awaits review.
        if (status != QLatin1String("paid") && status != QLatin1String("cancelled") && !Display::billAwaitingReview(bill)) {
            due.push_back(&bill);
        }
    }
    return due;
}

// Differs from billsDue only in the last test, so an unsettled bill lands in exactly one of the
// two lists. Change the settled statuses in both places, or the figures will disagree on what is
// settled.
std::vector<const Json*> MemberDashboardScreen::billsAwaitingReview(const Json& bills) {
    std::vector<const Json*> awaiting;
    if (!bills.is_array()) {
        return awaiting;
    }
    for (const Json& bill : bills) {
        const std::optional<QString> status = Display::text(bill, "status");
        if (status != QLatin1String("paid") && status != QLatin1String("cancelled") && Display::billAwaitingReview(bill)) {
            awaiting.push_back(&bill);
        }
    }
    return awaiting;
}

QString MemberDashboardScreen::awaitingReviewText(const std::vector<const Json*>& awaiting) {
    if (awaiting.empty()) {
        return QStringLiteral("None");
    }
    // Two bills of PHP 999.00 each give "PHP 1,998.00 (2 bills)"; a single one is named by its
    // number instead.
    Money sum = Display::amount(Json());
    for (const Json* bill : awaiting) {
        sum += Display::amount(Display::field(*bill, "amount"));
    }
    return Fmt::moneyWithCode(sum) + QStringLiteral(" (") + billsDueText(awaiting) + QLatin1Char(')');
}

QString MemberDashboardScreen::billsDueText(const std::vector<const Json*>& due) {
    if (due.empty()) {
        return QStringLiteral("None");
    }
    if (due.size() == 1) {
        return Display::text(*due.front(), "bill_number").value_or(QStringLiteral("1 bill"));
    }
    return QStringLiteral("%1 bills").arg(qsizetype(due.size()));
}

void MemberDashboardScreen::refresh() {
    const state::AsyncValue<Json> subscription = m_container.read(memberSubscriptionProvider);
    // Bills still loading, or failed, leave no bill due.
    const Json bills = m_container.read(memberBillsProvider).valueOrNull().value_or(Json());
    const std::vector<const Json*> due = billsDue(bills);
    Money amountDue = Display::amount(Json());  // PHP 0.00
    for (const Json* bill : due) {
        amountDue += Display::amount(Display::field(*bill, "amount"));
    }
    QWidget* body = subscription.when(
        [&](const Json& row) -> QWidget* {
            return new MetricGrid({
                {QStringLiteral("Current plan"), Display::text(row, "subscription_plans", "name").value_or(QStringLiteral("No plan")),
                 icon(u"card_membership")},
                {QStringLiteral("Subscription"), Display::label(Display::field(row, "status")), icon(u"verified")},
                {QStringLiteral("Amount due"), Fmt::moneyWithCode(amountDue), icon(u"payments")},
                {QStringLiteral("Current bill"), billsDueText(due), icon(u"receipt_long")},
                // A payment sent is not yet a payment taken: what waits for its review is shown apart.
                {QStringLiteral("Awaiting review"), awaitingReviewText(billsAwaitingReview(bills)), icon(u"hourglass_empty")},
            });
        },
        [](std::exception_ptr error) { return BodyState::failed(Display::failureText(error)); },
        [this] { return BodyState::loading(m_container.read(uiClockProvider)); });
    m_page->setBody(body);
}

}  // namespace zelmo
