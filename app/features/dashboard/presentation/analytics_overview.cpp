/*
 * Fills the analytics card. When the calls provider delivers its daily points, they are summed and
 * laid out as a grid of stat cards. The base card supplies the title, the link and the loading and
 * error views.
 */
#include "features/dashboard/presentation/analytics_overview.h"

#include "features/dashboard/application/dashboard_figures.h"
#include "features/dashboard/application/dashboard_providers.h"
#include "features/dashboard/presentation/dashboard_metric_grid.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/stat_card.h"

namespace zelmo {

AnalyticsOverview::AnalyticsOverview(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : DashboardCard(QStringLiteral("Analytics - last 30 days"), QStringLiteral("Open reports"),
                    QStringLiteral("/reports"), router, 92, parent) {
    // Captures nothing from the card, so what is drawn depends on the delivered points alone.
    follow(container, dashboard::callsProvider, [](const std::vector<DailyPoint>& days) -> QWidget* {
        // The counts and the rate come from one sum and so agree: 60 inbound, 40 outbound and 75
        // answered give a total of 100, a rate of 75% and "75 answered". Without calls the rate
        // reads "0%".
        const DashboardFigures::CallTotals totals = DashboardFigures::callTotals(days);
        const QColor violet = AppColors::sms();
        return new DashboardMetricGrid({
            new StatCard(QStringLiteral("Total calls"), QString::number(totals.total()),
                         MaterialIcons::icon(u"insights", AppColors::brand()), AppColors::brand(),
                         QStringLiteral("Inbound and outbound")),
            new StatCard(QStringLiteral("Inbound"), QString::number(totals.inbound),
                         MaterialIcons::icon(u"call_received", AppColors::success()),
                         AppColors::success()),
            new StatCard(QStringLiteral("Outbound"), QString::number(totals.outbound),
                         MaterialIcons::icon(u"call_made", AppColors::info()), AppColors::info()),
            new StatCard(QStringLiteral("Answer rate"), DashboardFigures::percent(totals.answered, totals.total()),
                         MaterialIcons::icon(u"trending_up", violet), violet,
                         QStringLiteral("%1 answered").arg(totals.answered)),
        });
    });
}

}  // namespace zelmo
