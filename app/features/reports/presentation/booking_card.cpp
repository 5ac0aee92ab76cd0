/*
 * Shows the period's booking counts as four tiles with category bars below them. The listener on
 * the funnel provider picks the loading, error or filled view, and the error view gets a callback
 * that invalidates the provider. For a filled result, show lays out the tiles and bars anew, and
 * decidedCaption supplies the percentage for the Confirmed tile.
 */
#include "features/reports/presentation/booking_card.h"

#include "features/reports/presentation/category_bar.h"
#include "features/reports/presentation/reports_screen_providers.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kLoadingHeight = 180;

}  // namespace

BookingCard::BookingCard(state::ProviderContainer& container, QWidget* parent)
    : ReportCard(QStringLiteral("Bookings"), {}, kLoadingHeight, parent), m_container(container) {
    m_subscription = container.listen(
        reports::funnelProvider,
        [this](const state::AsyncValue<BookingFunnel>& funnel) {
            if (funnel.isLoading()) {
                showLoading();
            } else if (funnel.hasError()) {
                showError(funnel.error(), [this] { m_container.invalidate(reports::funnelProvider); });
            } else {
                // Reached only when the state is neither loading nor failed, so the value is taken
                // without a further check.
                show(*funnel.valueOrNull());
            }
        },
        true);
}

QString BookingCard::decidedCaption(const BookingFunnel& funnel) {
    const int decided = funnel.confirmed + funnel.rejected;
    // Adds half the divisor in whole-number arithmetic so that halves round up: 1 confirmed and 7
    // rejected give (200 + 8) / 16 = 13, where the exact share is 12.5%. With nothing decided the
    // division is skipped, as it would be by zero.
    const int percent = decided == 0 ? 0 : (funnel.confirmed * 200 + decided) / (2 * decided);
    return QStringLiteral("%1% of decided").arg(percent);
}

void BookingCard::show(const BookingFunnel& funnel) {
        if (funnel.total == 0) {
        showContent(new EmptyState(MaterialIcons::icon(u"event_note", AppColors::brand()),
                                   QStringLiteral("No bookings in this period"),
                                   QStringLiteral("Submitted bookings are summarised here.")));
        return;
    }
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new StatCardRow({
        new StatCard(QStringLiteral("Submitted"), QString::number(funnel.total), MaterialIcons::icon(u"event_note", AppColors::brand()),
                     AppColors::brand()),
        new StatCard(QStringLiteral("Confirmed"), QString::number(funnel.confirmed),
                     MaterialIcons::icon(u"check_circle", AppColors::success()), AppColors::success(), decidedCaption(funnel)),
        new StatCard(QStringLiteral("Rejected"), QString::number(funnel.rejected), MaterialIcons::icon(u"cancel", AppColors::danger()),
                     AppColors::danger()),
        new StatCard(QStringLiteral("Still open"), QString::number(funnel.other), MaterialIcons::icon(u"schedule", AppColors::warning()),
                     AppColors::warning()),
    }));
    if (!funnel.byCategory.empty()) {
        auto* caption = new PlainLabel(QStringLiteral("BY CATEGORY"));
        caption->setFont(Typography::overline());
        Typography::setMuted(caption);
        column->addWidget(caption);
        // Serves as the common scale for the bars, so byCategory has to come with its largest
        // count first. Each entry holds the count in first and the label in second.
        const int max = funnel.byCategory.front().first;
        // With 11 categories the first 8 get a bar; with 3, all 3 do.
        const std::size_t shown = std::min<std::size_t>(funnel.byCategory.size(), kMaxBars);
        for (std::size_t i = 0; i < shown; ++i) {
            column->addWidget(new CategoryBar(funnel.byCategory[i].second, funnel.byCategory[i].first, max));
        }
    }
    showContent(content);
}

}  // namespace zelmo
