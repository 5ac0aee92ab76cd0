/*
 * Lists the payments a member has sent, one line each, and redraws when the payments provider
 * reports a change. The listener hands each state to show(), which picks the list, a note that
 * there are none, an error or a loading body; list() then turns the rows into text. Nothing is
 * sorted here, so the lines keep the order the provider gives them.
 */
#include "features/membership/presentation/member_payment_history_screen.h"

#include "features/membership/application/membership_providers.h"
#include "features/membership/presentation/membership_display.h"
#include "features/membership/presentation/widgets/body_state.h"
#include "features/membership/presentation/widgets/membership_page.h"
#include "features/membership/presentation/widgets/record_list.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/plain_label.h"

#include <QStringList>
#include <QVBoxLayout>

namespace zelmo {
namespace {

using Display = MembershipDisplay;

}  // namespace

MemberPaymentHistoryScreen::MemberPaymentHistoryScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_page(new MembershipPage(QStringLiteral("Payment History"), QStringLiteral("Payments you sent and their review"))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    // Registered after m_page is in place, because show() writes to it.
    m_payments = container.listen(memberPaymentsProvider, [this](const state::AsyncValue<Json>& payments) { show(payments); }, true);
}

void MemberPaymentHistoryScreen::show(const state::AsyncValue<Json>& payments) {
    m_page->setBody(payments.when(
        [](const Json& rows) -> QWidget* {
            // list() is static, so this lambda can call it without capturing the screen. No rows
            // give a note rather than a blank list.
            return rows.empty() ? BodyState::empty(QStringLiteral("No payments sent yet.")) : list(rows);
        },
        [](std::exception_ptr error) { return BodyState::failed(Display::failureText(error)); },
        [this] { return BodyState::loading(m_container.read(uiClockProvider)); }));
}

QWidget* MemberPaymentHistoryScreen::list(const Json& payments) {
    QList<RecordList::Line> lines;
    for (const Json& payment : payments) {
        const QString bill = Display::text(payment, "member_bills", "bill_number").value_or(QStringLiteral("Bill"));
        QStringList details{QStringLiteral("Sent ") + Display::date(Display::field(payment, "submitted_at"))};
        if (const std::optional<QString> reference = Display::text(payment, "reference_number")) {
            details << QStringLiteral("Ref ") + *reference;
        }
        // A rejection comes first, then a pending review, then the plain status label. A pending
        // payment with reference 123 reads as its sent date, then "Ref 123", then "Awaiting
        // Review"; without a reference the middle part is left out.
        details << Display::rejection(payment).value_or(Display::awaitingReview(payment) ? QStringLiteral("Awaiting Review")
                                                                                         : Display::label(Display::field(payment, "status")));
        auto* amount = new PlainLabel(Display::money(Display::field(payment, "amount")));
        lines.append({bill, details.join(QStringLiteral(" • ")), amount});
    }
    return new RecordList(lines);
}

}  // namespace zelmo
