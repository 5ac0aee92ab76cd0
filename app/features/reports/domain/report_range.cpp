/*
 * Turns the chosen report period into its caption, its length in days and its first local day's
 * start, which is worked out from that length.
 */
#include "features/reports/domain/report_range.h"

namespace zelmo {

QString ReportRange::label() const {
    switch (m_value) {
    case week:
        return QStringLiteral("Last 7 days");
    case month:
        return QStringLiteral("Last 30 days");
    case quarter:
        return QStringLiteral("Last 90 days");
    }
    return {};
}

int ReportRange::days() const {
    switch (m_value) {
    case week:
        return 7;
    case month:
        return 30;
    case quarter:
        return 90;
    }
    return 0;
}

QDateTime ReportRange::from(const QDateTime& now) const {
    // For week on 10 March, addDays(-6) gives 4 March.
    return now.toLocalTime().date().addDays(-(days() - 1)).startOfDay();
}

}  // namespace zelmo
