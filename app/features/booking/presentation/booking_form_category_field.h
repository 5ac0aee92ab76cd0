#pragma once

#include "features/booking/domain/booking_category.h"

#include "shared/widgets/shown_result.h"

#include "state/async_value.h"

#include <QWidget>

#include <optional>
#include <vector>

class QStackedLayout;

namespace zelmo {

class AppDropdown;

// "Category *": a placeholder bar while the categories load, a red note when they could not be
// loaded, else a drop-down of the active categories (and the chosen one, also when inactive), each
// with a dot in its colour.
class BookingFormCategoryField : public QWidget {
    Q_OBJECT
public:
    explicit BookingFormCategoryField(QWidget* parent = nullptr);

    void setCategories(const state::AsyncValue<std::vector<BookingCategory>>& categories);
    const std::optional<QString>& chosen() const { return m_chosen; }
    void choose(std::optional<QString> id);
    // The first active category whose name in upper case is `title`; none before the list has loaded.
    std::optional<QString> activeNamed(const QString& title) const;

    AppDropdown* dropdown() const { return m_dropdown; }
    QWidget* failureNote() const { return m_failure; }

private:
    void rebuild();

    QStackedLayout* m_stack;
    QWidget* m_loading;
    AppDropdown* m_dropdown;
    QWidget* m_failure;
    std::optional<std::vector<BookingCategory>> m_categories;
    ShownResult<std::vector<BookingCategory>> m_shown;
    std::optional<QString> m_chosen;
};

}  // namespace zelmo
