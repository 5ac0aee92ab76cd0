/*
 * Shows the user's payslips as total cards above one card per payslip. The constructor builds a
 * fixed header and an empty slot, then listens to the payslips provider. Each change it reports
 * goes through show(), which builds a widget for the data, error or loading state and swaps it
 * into the slot. Refresh and the error panel's retry both only invalidate the provider, and the
 * new state comes back by the same path.
 */
#include "features/payroll/presentation/my_payslips_screen.h"

#include "core/errors/app_failure.h"
#include "core/theme/style_role.h"
#include "features/auth/application/session_controller.h"
#include "features/payroll/application/payroll_providers.h"
#include "features/payroll/domain/payroll_amount.h"
#include "features/payroll/presentation/widgets/payslip_card.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/widget_slot.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// The member pointer picks which amount to add up, so one loop serves gross, net and tax. With net
// pays of 1,000 and 1,500, passing &PayrollItem::netPay gives 2,500.
Money sum(const std::vector<PayrollItem>& payslips, Money PayrollItem::*amount) {
    // The start value carries the payroll currency, and it is also the result for an empty list.
    Money total = PayrollAmount::zero();
    for (const PayrollItem& payslip : payslips) {
        total += payslip.*amount;
    }
    return total;
}

}  // namespace

// The router is part of every page's constructor; this page never navigates.
MyPayslipsScreen::MyPayslipsScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_refresh(new QPushButton(MaterialIcons::icon(u"refresh", AppColors::brand()), QStringLiteral("Refresh"))),
      m_contentSlot(new QWidget) {
    StyleRoles::apply(m_refresh, StyleRole::Outlined);
    // Nothing is redrawn here; the listener set up below brings the new state to show().
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_container.invalidate(myPayslipsProvider); });
    auto* header = new PageHeader(QStringLiteral("My Payslips"), QStringLiteral("Your own pay, period by period"), {m_refresh});
    // Gives the slot its layout before show() puts the first widget into it.
    WidgetSlot::layoutOf(m_contentSlot);
    auto* body = new PageBody({header, m_contentSlot}, true, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
    // Comes last because show() needs the slot prepared above. The subscription is kept as a
    // member, so it lives as long as the page does.
    m_payslips = container.listen(
        myPayslipsProvider, [this](const state::AsyncValue<std::vector<PayrollItem>>& payslips) { show(payslips); }, true);
}

void MyPayslipsScreen::show(const state::AsyncValue<std::vector<PayrollItem>>& payslips) {
    Clock* clock = m_container.read(uiClockProvider);
    QWidget* content = payslips.when(
        [this](const std::vector<PayrollItem>& items) -> QWidget* {
            // Without this case an empty result would show four cards of zeros and nothing below
            // them.
            if (items.empty()) {
                return new EmptyState(MaterialIcons::icon(u"inbox", AppColors::brand()), QStringLiteral("No payslips yet"),
                                      QStringLiteral("A payslip appears here once payroll for a period has been approved."));
            }
            return list(items);
        },
        [this](std::exception_ptr error) -> QWidget* {
            // The panel shows the failure's message, and its retry asks for the payslips again
            // just as the refresh button does.
            return EmptyState::error(AppFailure::from(error).message(), [this] { m_container.invalidate(myPayslipsProvider); });
        },
        [clock]() -> QWidget* { return new TableSkeleton(8, 4, nullptr, clock); });
    // Takes both the old widget and its successor, so m_content must still point to the old one
    // here and is moved on only afterwards.
    WidgetSlot::replace(m_contentSlot, m_content, content);
    m_content = content;
}

// Builds the whole column anew from the given payslips and keeps no pointer to its cards, so new
// data means a new list and not an update in place. The caller puts the result into the slot.
QWidget* MyPayslipsScreen::list(const std::vector<PayrollItem>& payslips) const {
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new StatCardRow({
        new StatCard(QStringLiteral("Payslips"), QString::number(payslips.size()), MaterialIcons::icon(u"inbox", AppColors::brand()),
                     AppColors::brand()),
        new StatCard(QStringLiteral("Total gross"), PayrollAmount::peso(sum(payslips, &PayrollItem::grossPay)),
                     MaterialIcons::icon(u"trending_up", AppColors::info()), AppColors::info()),
        new StatCard(QStringLiteral("Total net"), PayrollAmount::peso(sum(payslips, &PayrollItem::netPay)),
                     MaterialIcons::icon(u"check_circle", AppColors::success()), AppColors::success()),
        new StatCard(QStringLiteral("Tax withheld"), PayrollAmount::peso(sum(payslips, &PayrollItem::withholdingTax)),
                     MaterialIcons::icon(u"inbox", AppColors::warning()), AppColors::warning()),
    }));
    // Read once and not listened to: a later change of the profile alone does not rebuild the
    // cards. Without a profile the fallback role is an empty text.
    const std::optional<Profile> profile = m_container.read(currentProfileProvider);
    const QString fallbackRole = profile ? profile->role().label() : QString();
    // The cards keep the order in which the provider delivered the payslips; nothing is sorted
    // here.
    for (const PayrollItem& payslip : payslips) {
        column->addWidget(new PayslipCard(payslip, fallbackRole));
    }
    return list;
}

}  // namespace zelmo
