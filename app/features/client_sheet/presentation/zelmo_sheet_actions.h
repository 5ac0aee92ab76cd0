#pragma once

#include "features/client_sheet/domain/zelmo_year.h"

#include <QCoroTask>
#include <QString>

#include <vector>

class QWidget;

namespace zelmo {

namespace state {
class ProviderContainer;
}

// What grows the sheet: a new year, month or day, each picked once it is stored. A failure is shown
// as a toast on `page` while it is on screen and changes nothing else.
class ZelmoSheetActions {
public:
    ZelmoSheetActions() = delete;

    // Whether the signed-in user sees the controls that add years, months and days (supervisors).
    static bool canAdd(state::ProviderContainer& container);

    // The first of this year, the next and the previous that is not listed; this year when all are.
    static int suggestedYear(const std::vector<ZelmoYear>& years, int currentYear);

    // Asks for a year, starting from the suggestion, and adds it.
    static QCoro::Task<> addYear(QWidget* page, state::ProviderContainer& container, std::vector<ZelmoYear> years);
    // Adds `year` without asking.
    static QCoro::Task<> createYear(QWidget* page, state::ProviderContainer& container, int year);
    static QCoro::Task<> addMonth(QWidget* page, state::ProviderContainer& container, QString yearId);
    // Asks for a date within the month (the months and years must be loaded) and adds it.
    static QCoro::Task<> addDay(QWidget* page, state::ProviderContainer& container, QString monthId);
};

}  // namespace zelmo
