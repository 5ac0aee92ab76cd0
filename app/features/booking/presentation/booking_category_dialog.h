#pragma once

#include "features/booking/domain/booking_category.h"
#include "shared/widgets/form_scaffold_dialog.h"

#include <optional>

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AppSwitch;
class BookingCategorySwatches;
class TextField;

// Creates a category or edits one: its name, its colour from the palette and whether it is active.
// A new category takes the sort order it is given; an edited one keeps its own. The save (and the
// re-read of the categories after it) runs to its end even if the dialog goes; a failed save keeps the
// dialog open with what was entered.
class BookingCategoryDialog : public FormScaffoldDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    BookingCategoryDialog(state::ProviderContainer& container, std::optional<BookingCategory> category, int sortOrder,
                          int windowWidth, QWidget* parent = nullptr);

    TextField* nameField() const { return m_name; }
    BookingCategorySwatches* swatches() const { return m_swatches; }
    AppSwitch* activeSwitch() const { return m_active; }

private:
    QCoro::Task<> _save();

    state::ProviderContainer& m_container;
    std::optional<BookingCategory> m_category;
    int m_sortOrder;
    TextField* m_name;
    BookingCategorySwatches* m_swatches;
    AppSwitch* m_active;
};

}  // namespace zelmo
