/*
 * Ties a search field and a category dropdown to the providers that hold the filters. User input
 * is written to a provider, and listeners bring provider changes back into the controls, so the
 * providers hold the real state and the widgets mirror it. The dropdown depends on two sources,
 * the loaded categories and the chosen filter, and both paths end in showCategoryFilter, which
 * reads the choice afresh.
 */
#include "features/booking/presentation/booking_pipeline_filter_bar.h"

#include "features/booking/application/booking_providers.h"
#include "features/booking/application/booking_screen_providers.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/text_field.h"

#include "state/provider_container.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

namespace zelmo {
BookingPipelineFilterBar::BookingPipelineFilterBar(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_search(new TextField(TextField::Options::search(QStringLiteral("Search name, email, number or BK reference")))),
      m_category(new AppDropdown),
      m_grid(new QGridLayout(this)) {
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(8);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The stored text is put in before textChanged is connected, so filling the field does not
    // write to the provider.
    m_search->setText(container.read(booking_pipeline::searchProvider));
    m_search->input()->setAccessibleName(QStringLiteral("Search"));
    connect(m_search->input(), &QLineEdit::textChanged, this,
            [this](const QString& text) { m_container.notifier(booking_pipeline::searchProvider).set(text); });

    // Named by its tooltip and for screen readers; its first entry says what it holds.
    m_category->setToolTip(QStringLiteral("Category"));
    m_category->combo()->setAccessibleName(QStringLiteral("Category"));
    // The combo's size does not follow its longest entry, so a long category name cannot widen the
    // bar.
    m_category->combo()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(m_category, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        // "All categories" is added without a value, so choosing it arrives as an invalid QVariant
        // and is stored as no filter.
        m_container.notifier(booking_pipeline::categoryFilterProvider)
            .set(value.isValid() ? std::optional(value.toString()) : std::nullopt);
    });
    setStacked(false);

    // The controls follow their providers, so a value set anywhere (or kept from a visit before) shows.
    m_filters.push_back(container.listen(booking_pipeline::searchProvider, [this](const QString& text) {
        // Typing reaches the provider and comes back here with the same text; the comparison keeps
        // the field from being rewritten under the user and ends the round trip.
        if (m_search->text() != text) {
            m_search->setText(text);
        }
    }));
    m_filters.push_back(container.listen(booking_pipeline::categoryFilterProvider,
                                         [this](const std::optional<QString>&) { showCategoryFilter(); }));
    m_categories = container.listen(
        bookingCategoriesProvider,
        [this](const state::AsyncValue<std::vector<BookingCategory>>& categories) { showCategories(categories); }, true);
}

void BookingPipelineFilterBar::setStacked(bool stacked) {
    // The count test lets the constructor's call through while the grid is still empty, whatever
    // the mode; later calls for the current mode do nothing.
    if (stacked == m_stacked && m_grid->count() > 0) {
        return;
    }
    m_stacked = stacked;
    m_grid->removeWidget(m_search);
    m_grid->removeWidget(m_category);
    if (stacked) {
        // setFixedWidth in the other branch sets both the minimum and the maximum, so both are
        // released here for the dropdown to fill its row.
        m_category->setMinimumWidth(0);
        m_category->setMaximumWidth(QWIDGETSIZE_MAX);
        m_grid->addWidget(m_search, 0, 0);
        m_grid->addWidget(m_category, 1, 0);
        m_grid->setColumnStretch(1, 0);
    } else {
        m_category->setFixedWidth(kCategoryWidth);
        m_grid->addWidget(m_search, 0, 0);
        m_grid->addWidget(m_category, 0, 1);
    }
    // In either mode the first column takes the spare width, so beside the fixed dropdown it is
    // the search field that grows.
    m_grid->setColumnStretch(0, 1);
}

void BookingPipelineFilterBar::showCategories(const state::AsyncValue<std::vector<BookingCategory>>& categories) {
    // While the categories load (or when they failed) only "All categories" is offered.
    m_category->clear();
    m_category->addItem(QStringLiteral("All categories"));
    for (const BookingCategory& category : categories.valueOrNull().value_or(std::vector<BookingCategory>{})) {
        m_category->addItem(category.name, category.id);
    }
    // Refilling replaced the entries, so the selection is set again from the provider.
    showCategoryFilter();
}

void BookingPipelineFilterBar::showCategoryFilter() {
    // A kept category that is not listed shows "All categories" while the list stays narrowed by it.
    const std::optional<QString> chosen = m_container.read(booking_pipeline::categoryFilterProvider);
    // No filter maps to an empty QVariant, the counterpart of the entry added without a value.
    m_category->setCurrentValue(chosen ? QVariant(*chosen) : QVariant());
}

}  // namespace zelmo
