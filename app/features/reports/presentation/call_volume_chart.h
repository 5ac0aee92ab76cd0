#pragma once

#include "features/reports/domain/daily_point.h"

#include <QChartView>

#include <vector>

class QAreaSeries;
class QCategoryAxis;
class QLineSeries;

namespace zelmo {

// The calls per day as two lines, inbound and outbound, each over a lightly filled area, in the
// chart colours of the palette in use (also when the theme changes). Hovering a line names it and its
// count for that day. Changes move in 150 ms.
class CallVolumeChart : public QChartView {
    Q_OBJECT
public:
    static constexpr int kHeight = 240;

    explicit CallVolumeChart(QWidget* parent = nullptr);

    void setPoints(const std::vector<DailyPoint>& points);
    // Every how many days the bottom axis has a label: the days over 6, rounded up, within 1 to 30.
    static int labelStep(int days);
    // The bottom axis's labels, in order.
    QStringList dayLabels() const;
    // What hovering line `series` (0 inbound, 1 outbound) at a count says.
    static QString hoverText(int series, int count);

protected:
    void changeEvent(QEvent* event) override;

private:
    QLineSeries* line(const QString& name);
    void applyColours();
    void rescale(int days, int highest);

    QLineSeries* m_inbound;
    QLineSeries* m_outbound;
    QAreaSeries* m_inboundArea;
    QAreaSeries* m_outboundArea;
    QCategoryAxis* m_days;
    QCategoryAxis* m_counts;
};

}  // namespace zelmo
