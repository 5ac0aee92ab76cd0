#pragma once

#include "features/reports/domain/daily_point.h"
#include "features/reports/presentation/report_card.h"

#include "state/provider_subscription.h"

#include <QCoroTask>

#include <vector>

class QPushButton;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class CallVolumeChart;

// "Call volume": a legend with the period's totals over the calls-per-day chart, and "CSV", which
// saves the days loaded at that moment as a file.
class CallVolumeCard : public ReportCard {
    Q_OBJECT
public:
    explicit CallVolumeCard(state::ProviderContainer& container, QWidget* parent = nullptr);

    QPushButton* exportButton() const { return m_export; }
    CallVolumeChart* chart() const { return m_chart; }
    // "16 calls  -  5 answered  (31%)".
    static QString summary(const std::vector<DailyPoint>& points);

    // Saves the days' CSV; nothing for none, an error toast when it fails.
    QCoro::Task<> exportCsv(std::vector<DailyPoint> points);

private:
    void show(const std::vector<DailyPoint>& points);

    state::ProviderContainer& m_container;
    QPushButton* m_export;
    CallVolumeChart* m_chart = nullptr;
    std::vector<DailyPoint> m_points;
    state::ProviderSubscription m_subscription;
};

}  // namespace zelmo
