/*
 * Lets the user pick a booking's category from a list that loads separately. One of three pages
 * shows at a time: placeholder, drop-down or failure note. The chosen id and the loaded list are
 * kept apart, and rebuild joins them whenever either changes, so the choice and the list may
 * arrive in any order.
 */
#include "features/booking/presentation/booking_form_category_field.h"

#include "features/booking/presentation/booking_form_category_delegate.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/color_dot.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/skeleton.h"
#include "shared/widgets/typography.h"

#include <QComboBox>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kDot = 10;
// The height of the form's text inputs.
constexpr int kControlHeight = 40;

}  // namespace

BookingFormCategoryField::BookingFormCategoryField(QWidget* parent)
    : QWidget(parent),
      m_stack(new QStackedLayout),
      m_loading(new Skeleton(40)),
      m_dropdown(new AppDropdown),
      m_failure(new InfoNote(QStringLiteral("Could not load categories. Reload the page and try again."),
                             MaterialIcons::icon(u"error_outline"), AppColors::danger())) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto* caption = new PlainLabel(QStringLiteral("Category *"), this);
    caption->setFont(Typography::strong());
    caption->setBuddy(m_dropdown->combo());
    column->addWidget(caption);
    // The first page added becomes the current one, so the field starts out as loading.
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_dropdown);
    m_stack->addWidget(m_failure);
    column->addLayout(m_stack);
    m_dropdown->combo()->setPlaceholderText(QStringLiteral("Pick a category"));
    m_dropdown->combo()->setIconSize(QSize(kDot, kDot));
    m_dropdown->combo()->setFixedHeight(kControlHeight);
    // Item views do not take ownership of a delegate, so the combo box is made its parent.
    m_dropdown->combo()->setItemDelegate(new BookingFormCategoryDelegate(m_dropdown->combo()));
    connect(m_dropdown, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        // An invalid value stands for no selection and clears the choice.
        m_chosen = value.isValid() ? std::optional(value.toString()) : std::nullopt;
    });
}

void BookingFormCategoryField::setCategories(const state::AsyncValue<std::vector<BookingCategory>>& categories) {
    // Refilling the menu would close it under the user: only other categories refill it.
    if (!m_shown.needsDrawing(categories)) {
        return;
    }
    categories.when(
        [this](const std::vector<BookingCategory>& list) {
            // The list is stored before rebuild, which reads it from the member, and the page is
            // switched once the entries are in.
            m_categories = list;
            rebuild();
            m_stack->setCurrentWidget(m_dropdown);
        },
        [this](const std::exception_ptr&) {
            // Without a list activeNamed finds nothing, so names from an earlier load cannot match
            // during a failure or a reload.
            m_categories.reset();
            m_stack->setCurrentWidget(m_failure);
        },
        [this] {
            m_categories.reset();
            m_stack->setCurrentWidget(m_loading);
        });
}

// May be called before the categories are there: rebuild then adds no entries, and the next list
// is searched for the id.
void BookingFormCategoryField::choose(std::optional<QString> id) {
    m_chosen = std::move(id);
    rebuild();
}

// Expects the title in upper case, as only the category's name is converted: "FLIGHTS" finds
// "Flights", but "Flights" finds nothing. The first active match wins.
std::optional<QString> BookingFormCategoryField::activeNamed(const QString& title) const {
    if (!m_categories) {
        return std::nullopt;
    }
    for (const BookingCategory& category : *m_categories) {
        if (category.isActive && category.name.toUpper() == title) {
            return category.id;
        }
    }
    return std::nullopt;
}

// Fills the drop-down with the active categories, plus the chosen one even if inactive, so that a
// booking in a retired category still shows it.
void BookingFormCategoryField::rebuild() {
    QComboBox* combo = m_dropdown->combo();
    m_dropdown->clear();
    int current = -1;
    for (const BookingCategory& category : m_categories.value_or(std::vector<BookingCategory>{})) {
        const bool chosen = m_chosen == category.id;
        if (!category.isActive && !chosen) {
            continue;
        }
        // The closed box shows this full text, while the delegate draws the list entry from the
        // name and inactive roles set below.
        m_dropdown->addItem(category.isActive ? category.name : category.name + QStringLiteral("  (inactive)"), category.id);
        combo->setItemIcon(combo->count() - 1, ColorDot::icon(category.color, kDot));
        combo->setItemData(combo->count() - 1, category.name, BookingFormCategoryDelegate::kNameRole);
        combo->setItemData(combo->count() - 1, !category.isActive, BookingFormCategoryDelegate::kInactiveRole);
        if (chosen) {
            current = combo->count() - 1;
        }
    }
    // Selecting the entry here is not a user's choice, so the combo box must not announce it. An
    // index of -1 selects nothing and leaves the placeholder text.
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(current);
}

}  // namespace zelmo
