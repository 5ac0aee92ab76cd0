/*
 * Draws the daily inbound and outbound calls as filled lines over category axes. The constructor
 * builds the chart once, with two line series that feed two areas; only the areas are added to the
 * chart. setPoints then replaces the lines' points and the day labels and calls rescale, which
 * fits both axes to the number of days and the highest count. applyColours runs at construction
 * and again on a palette change, because the areas and axes hold copies of the colours.
 */
#include "features/reports/presentation/call_volume_chart.h"

#include "core/theme/chart_palette.h"
#include "shared/widgets/plain_tool_tip.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QEasingCurve>
#include <QEvent>
#include <QLineSeries>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace zelmo {
namespace {

constexpr int kAnimationMs = 150;
constexpr qreal kFillOpacity = 0.08;
constexpr int kLineWidth = 2;

// A round step for the count axis, so that it has about four lines.
int countStep(int highest) {
    // The floor of 1 keeps the logarithm from going below 0 and covers a highest count of 0. For
    // 37, rough is 9.25 and magnitude 1, so 1, 2 and 5 are too small and the step is 10; for 120,
    // rough is 30 and magnitude 10, so the step is 50.
    const double rough = std::max(1.0, highest / 4.0);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * magnitude >= rough) {
            return std::max(1, static_cast<int>(factor * magnitude));
        }
    }
    return static_cast<int>(10 * magnitude);
}

}  // namespace

CallVolumeChart::CallVolumeChart(QWidget* parent)
    : QChartView(parent),
      m_inbound(line(QStringLiteral("Inbound"))),
      m_outbound(line(QStringLiteral("Outbound"))),
      m_inboundArea(new QAreaSeries(m_inbound)),
      m_outboundArea(new QAreaSeries(m_outbound)),
      m_days(new QCategoryAxis),
      m_counts(new QCategoryAxis) {
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 8, 8, 0));
    chart->setBackgroundRoundness(0);
    // Changes move; the first figures simply appear.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setAnimationDuration(kAnimationMs);
    chart->setAnimationEasingCurve(QEasingCurve::Linear);
    for (QAreaSeries* area : {m_inboundArea, m_outboundArea}) {
        chart->addSeries(area);
    }
    for (QCategoryAxis* axis : {m_days, m_counts}) {
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setLineVisible(false);
        axis->setTitleVisible(false);
    }
    m_days->setGridLineVisible(false);
    chart->addAxis(m_days, Qt::AlignBottom);
    chart->addAxis(m_counts, Qt::AlignLeft);
    // An axis can be attached only once it and the series are both in the chart, so this follows
    // addSeries and addAxis.
    for (QAreaSeries* area : {m_inboundArea, m_outboundArea}) {
        area->attachAxis(m_days);
        area->attachAxis(m_counts);
    }
    // The lines take no part in the chart themselves (the areas draw them), but they report hovering.
    const auto hover = [this](int series) {
        // Captures series by value, since the returned handler outlives this call.
        return [this, series](const QPointF& point, bool state) {
            if (state) {
                QToolTip::showText(QCursor::pos(), plainToolTip(hoverText(series, qRound(point.y()))), this);
            } else {
                QToolTip::hideText();
            }
        };
    };
    connect(m_inboundArea, &QAreaSeries::hovered, this, hover(0));
    connect(m_outboundArea, &QAreaSeries::hovered, this, hover(1));
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent"));
    setFixedHeight(kHeight);
    applyColours();
}

QLineSeries* CallVolumeChart::line(const QString& name) {
    // The view is the parent because the line is never added to the chart, which would otherwise
    // take ownership of it.
    auto* series = new QLineSeries(this);
    series->setName(name);
    series->setPointsVisible(false);
    return series;
}

// 30 days give 35 / 6 = 5, and 90 days give 95 / 6 = 15. The lower bound matters for 0 days, where
// 5 / 6 would give a step of 0.
int CallVolumeChart::labelStep(int days) { return std::clamp((days + 5) / 6, 1, 30); }

QString CallVolumeChart::hoverText(int series, int count) {
    return (series == 0 ? QStringLiteral("Inbound") : QStringLiteral("Outbound")) + QStringLiteral("  ") +
           QString::number(count);
}

void CallVolumeChart::setPoints(const std::vector<DailyPoint>& points) {
    // Asked before the points are replaced: on the first call the lines are still empty, so
    // animation stays off until there is something to move from.
    if (!m_inbound->points().isEmpty()) {
        chart()->setAnimationOptions(QChart::SeriesAnimations);
    }
    QList<QPointF> inbound;
    QList<QPointF> outbound;
    int highest = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        inbound.append(QPointF(static_cast<qreal>(i), points[i].inbound));
        outbound.append(QPointF(static_cast<qreal>(i), points[i].outbound));
        highest = std::max({highest, points[i].inbound, points[i].outbound});
    }
    m_inbound->replace(inbound);
    m_outbound->replace(outbound);

    // Old labels go first, since QCategoryAxis accepts a further category only if its label is
    // unused and its value lies above the last one. The loop runs over a returned list, not the
    // axis's own storage, so removing does not disturb it.
    for (const QString& label : m_days->categoriesLabels()) {
        m_days->remove(label);
    }
    const int step = labelStep(static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); i += static_cast<std::size_t>(step)) {
        const QDate day = points[i].day.date();
        m_days->append(QStringLiteral("%1/%2").arg(day.month()).arg(day.day()), static_cast<qreal>(i));
    }
    rescale(static_cast<int>(points.size()), highest);
}

void CallVolumeChart::rescale(int days, int highest) {
    // Points sit at 0 to days - 1, so 7 days span 0 to 6. One day or none still gets a width of 1
    // and not an empty range.
    m_days->setRange(0, std::max(1, days - 1));
    for (const QString& label : m_counts->categoriesLabels()) {
        m_counts->remove(label);
    }
    const int step = countStep(highest);
    // The next multiple of the step strictly above the highest count, so the lines stay below the
    // top edge: 37 with step 10 gives 40, 40 gives 50, and 0 with step 1 gives 1.
    const int top = (highest / step + 1) * step;
    // Whole numbers up the left side, none at the top line.
    for (int value = 0; value < top; value += step) {
        m_counts->append(QString::number(value), value);
    }
    m_counts->setRange(0, top);
}

QStringList CallVolumeChart::dayLabels() const { return m_days->categoriesLabels(); }

void CallVolumeChart::applyColours() {
    const QPalette colours = palette();
    const QColor grid = ChartPalette::grid(colours);
    const QColor text = colours.color(QPalette::PlaceholderText);
    const std::pair<QAreaSeries*, int> areas[] = {{m_inboundArea, 0}, {m_outboundArea, 1}};
    for (const auto& [area, index] : areas) {
        const QColor colour = ChartPalette::series(colours, index);
        // A copy, so that only the fill becomes faint while the pen keeps the colour as it is.
        QColor fill = colour;
        fill.setAlphaF(kFillOpacity);
        area->setBrush(fill);
        area->setPen(QPen(colour, kLineWidth));
    }
    for (QCategoryAxis* axis : {m_days, m_counts}) {
        axis->setGridLineColor(grid);
        axis->setLabelsColor(text);
    }
}

void CallVolumeChart::changeEvent(QEvent* event) {
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyColours();
    }
}

}  // namespace zelmo

// The meta-object code compiles here, beside the charts headers it needs, and not in the target's shared
// meta-object unit, which would otherwise parse the charts module for this one class.
#include "moc_call_volume_chart.cpp"
