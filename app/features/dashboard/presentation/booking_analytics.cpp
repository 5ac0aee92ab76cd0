/*
 * Fills the bookings card. The provider delivers the funnel already counted, so the callback just
 * puts its numbers into stat cards and works out the one rate. Title, link, loading and error
 * views come from the base card.
 */
#include "features/dashboard/presentation/booking_analytics.h"

#include "features/dashboard/application/dashboard_figures.h"
#include "features/dashboard/application/dashboard_providers.h"
#include "features/dashboard/presentation/dashboard_metric_grid.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/stat_card.h"

namespace zelmo {

BookingAnalytics::BookingAnalytics(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : DashboardCard(QStringLiteral("Bookings - last 30 days"), QStringLiteral("Open bookings"),
                    QStringLiteral("/booking"), router, 92, parent) {
    follow(container, dashboard::bookingsProvider, [](const BookingFunnel& funnel) -> QWidget* {
        // The rate leaves out bookings not yet decided: with 60 submitted, 30 confirmed and 10
        // rejected it is 30 of 40, or 75%, not 50%. While none is decided the whole is 0 and it
        // reads "0%".
        return new DashboardMetricGrid({
            new StatCard(QStringLiteral("Submitted"), QString::number(funnel.total),
                         MaterialIcons::icon(u"event_note", AppColors::brand()), AppColors::brand()),
            new StatCard(QStringLiteral("Pending"), QString::number(funnel.other),
                         MaterialIcons::icon(u"schedule", AppColors::warning()), AppColors::warning()),
            new StatCard(QStringLiteral("Confirmed"), QString::number(funnel.confirmed),
                         MaterialIcons::icon(u"check_circle", AppColors::success()),
                         AppColors::success()),
            new StatCard(QStringLiteral("Confirmation rate"),
                         DashboardFigures::percent(funnel.confirmed, funnel.confirmed + funnel.rejected),
                         MaterialIcons::icon(u"trending_up", AppColors::info()), AppColors::info(),
                         QStringLiteral("%1 rejected").arg(funnel.rejected)),
        });
    });
}

}  // namespace zelmo
