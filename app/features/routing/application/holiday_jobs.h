#pragma once

#include "features/auth/application/session_job.h"

#include <QDate>
#include <QString>

#include <optional>

namespace zelmo {

// Adds a holiday (for one number, or for all), then reads the holidays again.
class HolidayAdd final : public SessionJobOf<void> {
public:
    HolidayAdd(state::ProviderContainer& container, ActionReporter reporter, QDate date, QString name,
               std::optional<QString> phoneNumberId);

private:
    QCoro::Task<> run() override;

    QDate m_date;
    QString m_name;
    std::optional<QString> m_phoneNumberId;
};

// Removes a holiday, then reads the holidays again.
class HolidayDelete final : public SessionJobOf<void> {
public:
    HolidayDelete(state::ProviderContainer& container, ActionReporter reporter, QString holidayId);

private:
    QCoro::Task<> run() override;

    QString m_holidayId;
};

}  // namespace zelmo
