/*
 * Shows the period's calls as a legend, a summary and a daily chart, and saves the same days as a
 * CSV file. The provider's listener stores the days in m_points first and then picks the loading,
 * error or filled view, so the export works from what was last delivered. For a filled result,
 * show builds new widgets from the days. exportCsv is a coroutine that waits for the file to be
 * saved and then reports the path or the failure on the card.
 */
#include "features/reports/presentation/call_volume_card.h"

#include "core/errors/app_failure.h"
#include "core/notifications/app_toast.h"
#include "core/theme/chart_palette.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/export/file_exporter.h"
#include "features/reports/presentation/call_volume_chart.h"
#include "features/reports/presentation/call_volume_csv.h"
#include "features/reports/presentation/reports_screen_providers.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/file_saver_provider.h"
#include "shared/providers/url_launcher_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/color_dot.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/export_notice.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"

#include "base/clock.h"
#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kLoadingHeight = 240;

QPushButton* csvButton() {
    auto* button = new QPushButton(MaterialIcons::icon(u"download", AppColors::brand()),
                                   QStringLiteral("CSV"));
    button->setFlat(true);
    return button;
}

// A small filled circle of the series' colour and its label.
QWidget* swatch(const QColor& colour, const QString& label) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* dot = new QLabel;
    dot->setPixmap(ColorDot::icon(colour, 10).pixmap(10, 10));
    row->addWidget(dot);
    row->addWidget(new PlainLabel(label));
    return box;
}

}  // namespace

CallVolumeCard::CallVolumeCard(state::ProviderContainer& container, QWidget* parent)
    : ReportCard(QStringLiteral("Call volume"), {csvButton()}, kLoadingHeight, parent), m_container(container) {
    // The button was created inside the base class's argument list, so no pointer to it was kept
    // and it is looked up among the children. This relies on it being the first push button found
    // in the card at this point.
    m_export = findChild<QPushButton*>();
    connect(m_export, &QPushButton::clicked, this, [this] { exportCsv(m_points); });
    m_subscription = container.listen(
        reports::callsProvider,
        [this](const state::AsyncValue<std::vector<DailyPoint>>& points) {
            // Without a value the list becomes empty, which makes a click on the CSV button do
            // nothing.
            m_points = points.valueOrNull().value_or(std::vector<DailyPoint>{});
            // Cleared before the content changes, so that chart() gives null unless show has built
            // a new chart.
            m_chart = nullptr;
            if (points.isLoading()) {
                showLoading();
            } else if (points.hasError()) {
                showError(points.error(), [this] { m_container.invalidate(reports::callsProvider); });
            } else {
                show(m_points);
            }
        },
        true);
}

QString CallVolumeCard::summary(const std::vector<DailyPoint>& points) {
    int total = 0;
    int answered = 0;
    for (const DailyPoint& point : points) {
        total += point.total();
        answered += point.answered;
    }
    QString text = QStringLiteral("%1 calls  -  %2 answered").arg(total).arg(answered);
    // For 5 answered of 16 this gives (1000 + 16) / 32 = 31. Without calls the percentage is left
    // out, which also avoids dividing by zero.
    if (total > 0) {
        // Halves round up.
        text += QStringLiteral("  (%1%)").arg((answered * 200 + total) / (2 * total));
    }
    return text;
}

void CallVolumeCard::show(const std::vector<DailyPoint>& points) {
    // Also true for an empty list, so no days at all and days without calls both end in the empty
    // state, with m_chart left null.
    const bool quiet = std::all_of(points.begin(), points.end(), [](const DailyPoint& p) { return p.total() == 0; });
    if (quiet) {
        showContent(new EmptyState(MaterialIcons::icon(u"insights", AppColors::brand()),
                                   QStringLiteral("No calls in this period"),
                                   QStringLiteral("Pick a wider range, or check back once calls start.")));
        return;
    }
    int inbound = 0;
    int outbound = 0;
    for (const DailyPoint& point : points) {
        inbound += point.inbound;
        outbound += point.outbound;
    }
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* legend = new QHBoxLayout;
    legend->setSpacing(16);
    // Indexes 0 and 1 are the ones the chart uses for its inbound and outbound areas; change them
    // together, or the legend no longer matches the lines.
    legend->addWidget(swatch(ChartPalette::series(palette(), 0), QStringLiteral("Inbound (%1)").arg(inbound)));
    legend->addWidget(swatch(ChartPalette::series(palette(), 1), QStringLiteral("Outbound (%1)").arg(outbound)));
    legend->addStretch(1);
    auto* totals = new PlainLabel(summary(points));
    totals->setObjectName(QStringLiteral("callSummary"));
    legend->addWidget(totals);
    column->addLayout(legend);
    m_chart = new CallVolumeChart;
    m_chart->setPoints(points);
    column->addWidget(m_chart);
    showContent(content);
}

// The days are taken by value, so the coroutine's frame owns them whatever later happens to
// m_points.
QCoro::Task<> CallVolumeCard::exportCsv(std::vector<DailyPoint> points) {
    if (points.empty()) {
        co_return;
    }
    try {
        FileSaverClient* saver = m_container.read(fileSaverProvider);
        if (!saver) {
            // Thrown inside the try, so an absent saver ends in the same error toast as a failed
            // save.
            throw AppFailure(QStringLiteral("Saving files is not available here."));
        }
        const QDate today = m_container.read(appClockProvider)->now().toLocalTime().date();
        // A local of the coroutine, so it stays in the frame while the save is awaited.
        FileExporter exporter(*saver);
        QCoro::Task<QString> saving = exporter.save(CallVolumeCsv::fileName(today), CallVolumeCsv::of(points));
        const QString path = co_await whileAlive(this, std::move(saving));
        ExportNotice::show(this, m_container.read(urlLauncherProvider), QStringLiteral("Call volume exported"), path);
    } catch (const OwnerGone&) {
        // Has to come before the catch-all: the toast there uses this, which must not be touched
        // once the card is gone.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

}  // namespace zelmo
