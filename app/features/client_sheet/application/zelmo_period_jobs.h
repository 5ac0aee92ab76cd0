#pragma once

#include "features/auth/application/session_job.h"
#include "features/client_sheet/domain/zelmo_day.h"
#include "features/client_sheet/domain/zelmo_month.h"
#include "features/client_sheet/domain/zelmo_year.h"

#include <QDate>
#include <QString>

namespace zelmo {

// What grows the client sheet: a new year, month or day, each read again with its siblings and picked
// once it is stored.

// A new year is picked with no month or day, so the grid no longer shows a day of another year.
class ZelmoYearCreate final : public SessionJobOf<ZelmoYear> {
public:
    ZelmoYearCreate(state::ProviderContainer& container, ActionReporter reporter, int year);

private:
    QCoro::Task<ZelmoYear> run() override;

    int m_year;
};

// A new month of a year is picked with no day.
class ZelmoMonthCreate final : public SessionJobOf<ZelmoMonth> {
public:
    ZelmoMonthCreate(state::ProviderContainer& container, ActionReporter reporter, QString yearId, QString name,
                     int monthNumber);

private:
    QCoro::Task<ZelmoMonth> run() override;

    QString m_yearId;
    QString m_name;
    int m_monthNumber;
};

class ZelmoDayCreate final : public SessionJobOf<ZelmoDay> {
public:
    ZelmoDayCreate(state::ProviderContainer& container, ActionReporter reporter, QString monthId, QDate date);

private:
    QCoro::Task<ZelmoDay> run() override;

    QString m_monthId;
    QDate m_date;
};

}  // namespace zelmo
