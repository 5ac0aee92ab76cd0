#pragma once

#include "features/routing/domain/holiday.h"
#include "features/routing/domain/number_routing.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QWidget>

#include <vector>

namespace zelmo {

namespace state {
class ProviderContainer;
}
class HolidayRow;

// The holidays, latest first, added through a date picker and a naming dialog and removed once confirmed.
class HolidaysTab : public QWidget {
    Q_OBJECT
public:
    explicit HolidaysTab(state::ProviderContainer& container, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    std::vector<HolidayRow*> rows() const;

    QCoro::Task<> add();
    // Asks, then removes the holiday.
    QCoro::Task<> remove(QString id);

private:
    void showContent();
    QWidget* list(const std::vector<Holiday>& holidays);

    state::ProviderContainer& m_container;
    state::AsyncValue<std::vector<Holiday>> m_holidays;
    std::vector<NumberRouting> m_numbers;
    QWidget* m_slot;
    QWidget* m_content = nullptr;
    state::ProviderSubscription m_holidaysSubscription;
    state::ProviderSubscription m_numbersSubscription;
};

}  // namespace zelmo
