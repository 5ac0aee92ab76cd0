/*
 * Shows the signed-in member's bills as cards and opens the payment dialog for those that can be
 * paid. The screen listens to memberBillsProvider, and show() replaces the page's whole body for
 * each value it is given: the cards, an empty notice, a failure text or a loading state. A card's
 * Pay button starts _submitPayment, which uses m_dialog to keep to one dialog at a time.
 */
#include "features/membership/presentation/member_bills_screen.h"

#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "features/membership/application/membership_providers.h"
#include "features/membership/presentation/membership_display.h"
#include "features/membership/presentation/pay_bill_dialog.h"
#include "features/membership/presentation/widgets/body_state.h"
#include "features/membership/presentation/widgets/membership_page.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

using Display = MembershipDisplay;

// A bill can be paid until it is settled; a rejected proof can be replaced.
bool payable(const Json& bill) {
    // The status is optional, and a missing one equals none of the texts below, so such a bill
    // can't be paid.
    const std::optional<QString> status = Display::text(bill, "status");
    // A proof waiting for review comes first: a bill still marked "rejected" with a new proof
    // waiting gives false, and gives true once nothing is waiting.
    return !Display::billAwaitingReview(bill) &&
           (status == QLatin1String("unpaid") || status == QLatin1String("overdue") || status == QLatin1String("rejected"));
}

}  // namespace

MemberBillsScreen::MemberBillsScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_page(new MembershipPage(QStringLiteral("My Bills"), QStringLiteral("Monthly bills, payment proofs and review status"))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    // Comes last because the callback runs show(), which needs m_page to exist.
    m_bills = container.listen(memberBillsProvider, [this](const state::AsyncValue<Json>& bills) { show(bills); }, true);
}

void MemberBillsScreen::show(const state::AsyncValue<Json>& bills) {
    // The three functions stand for rows, a failure and a read still under way; whichever applies
    // builds the new body.
    m_page->setBody(bills.when(
        [this](const Json& rows) -> QWidget* {
            if (rows.empty()) {
                return BodyState::empty(QStringLiteral("No bills yet."));
            }
            auto* cards = new QWidget;
            auto* column = new QVBoxLayout(cards);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(12);
            for (const Json& bill : rows) {
                column->addWidget(billCard(bill));
            }
            return cards;
        },
        [](std::exception_ptr error) { return BodyState::failed(Display::failureText(error)); },
        [this] { return BodyState::loading(m_container.read(uiClockProvider)); }));
}

QWidget* MemberBillsScreen::billCard(const Json& bill) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A bill without a number is titled "Bill", so the card keeps a heading.
    auto* number = new PlainLabel(Display::text(bill, "bill_number").value_or(QStringLiteral("Bill")));
    number->setFont(Typography::title());
    auto* line = new PlainLabel(Display::date(Display::field(bill, "due_date")) + QStringLiteral(" • ") + Display::billStatus(bill));
    Typography::setMuted(line);
    texts->addWidget(number);
    texts->addWidget(line);
    // A rejected proof says why, so the member knows what to send again.
    const Json* latest = Display::latestSubmission(bill);
    // `latest` is null for a bill without submissions. The reason is left out while a newer proof
    // awaits review, since it would speak of the one already replaced.
    if (const std::optional<QString> rejected = latest ? Display::rejection(*latest) : std::nullopt; rejected && !Display::billAwaitingReview(bill)) {
        auto* reason = new PlainLabel(*rejected);
        reason->setWordWrap(true);
        Typography::setTextColor(reason, AppColors::danger());
        texts->addWidget(reason);
    }
    // The stretch of 1 gives the texts the spare width, which pushes the amount and the button to
    // the right edge.
    row->addLayout(texts, 1);
    auto* amount = new PlainLabel(Display::money(Display::field(bill, "amount")));
    QFont bold = Typography::strong();
    bold.setBold(true);
    amount->setFont(bold);
    row->addWidget(amount, 0, Qt::AlignVCenter);
    if (payable(bill)) {
        auto* pay = new QPushButton(QStringLiteral("Pay"));
        // The bill is captured by value: the reference points into rows that may be gone by the
        // time the button is clicked.
        connect(pay, &QPushButton::clicked, this, [this, bill] { _submitPayment(bill); });
        row->addWidget(pay, 0, Qt::AlignVCenter);
    }
    return new SectionCard(content, QMargins(20, 16, 20, 16));
}

QCoro::Task<> MemberBillsScreen::_submitPayment(Json bill) {
    // A second click on Pay while a dialog is open does nothing.
    if (m_dialog) {
        co_return;
    }
    state::ProviderContainer& container = m_container;
    // The dialog can be destroyed while this coroutine is suspended, so it is held in a QPointer,
    // which turns null then and doesn't dangle.
    QPointer<PayBillDialog> dialog = new PayBillDialog(container, std::move(bill), this);
    m_dialog = dialog;
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    co_await whileAlive(this, std::move(asking));
    // Cleared after the wait and not before, so the check at the top holds for as long as the
    // dialog is asking. The dialog's answer isn't used here.
    m_dialog = nullptr;
}

}  // namespace zelmo
