#pragma once

#include "features/booking/domain/booking_category.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QWidget>

#include <vector>

class QGridLayout;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AppDropdown;
class TextField;

// The pipeline's filters: the search (each keystroke searches) and the category, every category
// offered, inactive ones too. Each control writes its filter at once and opens showing the value in
// force; neither touches the selection.
class BookingPipelineFilterBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCategoryWidth = 220;

    explicit BookingPipelineFilterBar(state::ProviderContainer& container, QWidget* parent = nullptr);

    TextField* search() const { return m_search; }
    AppDropdown* category() const { return m_category; }
    // Stacked: the search above the category, each the full width (narrow windows).
    void setStacked(bool stacked);
    bool isStacked() const { return m_stacked; }

private:
    void showCategories(const state::AsyncValue<std::vector<BookingCategory>>& categories);
    void showCategoryFilter();

    state::ProviderContainer& m_container;
    TextField* m_search;
    AppDropdown* m_category;
    QGridLayout* m_grid;
    bool m_stacked = false;
    state::ProviderSubscription m_categories;
    std::vector<state::ProviderSubscription> m_filters;
};

}  // namespace zelmo
