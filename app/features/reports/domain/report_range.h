#pragma once

#include <QDateTime>
#include <QString>

#include <array>

namespace zelmo {

// The reports' choice of period: the last 7, 30 or 90 days, today included.
class ReportRange {
public:
    enum Value { week, month, quarter };

    static constexpr std::array<Value, 3> all{week, month, quarter};

    constexpr ReportRange(Value value = month) : m_value(value) {}
    constexpr Value value() const { return m_value; }

    QString label() const;
    int days() const;
    // The local midnight that starts the period's first day: today's date less (days - 1) calendar
    // days, so every period has exactly its number of days, daylight-saving changes or not.
    QDateTime from(const QDateTime& now) const;

    bool operator==(const ReportRange&) const = default;

private:
    Value m_value;
};

}  // namespace zelmo
