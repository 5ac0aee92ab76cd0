#include "features/leads/presentation/lead_filter_bar.h"

#include "features/leads/application/lead_batches_provider.h"
#include "features/leads/application/leads_screen_providers.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/search_binding.h"
#include "shared/widgets/status_filter_binding.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/wrap_layout.h"

#include "state/provider_container.h"

#include <QComboBox>
#include <QToolButton>

namespace zelmo {
namespace {

// A little wider than the texts need, so "Search name or phone" and "All statuses" show whole.
constexpr int kSearchWidth = 210;
constexpr int kBatchWidth = 160;
constexpr int kStatusWidth = 150;

// The drop-downs are named by their tooltip and for screen readers; their first entry says what they hold.
void name(AppDropdown* dropdown, const QString& label, int width) {
    dropdown->setFixedWidth(width);
    dropdown->setToolTip(label);
    dropdown->combo()->setAccessibleName(label);
}

}  // namespace

LeadFilterBar::LeadFilterBar(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_search(new TextField(TextField::Options::search(QStringLiteral("Search name or phone")))),
      m_batch(new AppDropdown),
      m_status(new AppDropdown),
      m_callbacksOnly(new QToolButton) {
    // One row where it fits (a card's header scrolls it sideways), more below each other where not.
    auto* row = new WrapLayout(8, this);

    m_search->setFixedWidth(kSearchWidth);
    m_filters.push_back(SearchBinding::bind(m_search, container, detail::searchProvider));
    row->addWidget(m_search);

    name(m_batch, QStringLiteral("Batch"), kBatchWidth);
    m_batch->combo()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(m_batch, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        m_container.notifier(detail::batchFilterProvider)
            .set(value.isValid() ? std::optional(value.toString()) : std::nullopt);
    });
    row->addWidget(m_batch);

    name(m_status, QStringLiteral("Status"), kStatusWidth);
    m_filters.push_back(StatusFilterBinding::bind<LeadCallStatus>(m_status, container, detail::statusFilterProvider));
    row->addWidget(m_status);

    m_callbacksOnly->setCheckable(true);
    m_callbacksOnly->setAutoRaise(true);
    m_callbacksOnly->setIconSize(QSize(20, 20));
    m_callbacksOnly->setFixedSize(40, 40);  // as tall as the fields beside it
    m_callbacksOnly->setToolTip(QStringLiteral("Callbacks only"));
    m_callbacksOnly->setAccessibleName(QStringLiteral("Callbacks only"));
    connect(m_callbacksOnly, &QToolButton::clicked, this, [this] {
        auto& notifier = m_container.notifier(detail::callbacksOnlyProvider);
        notifier.set(!notifier.value());
    });
    row->addWidget(m_callbacksOnly);

    // The controls follow their providers, so a value set anywhere (or kept from a visit before) shows.
    m_filters.push_back(container.listen(detail::callbacksOnlyProvider, [this](bool on) { showCallbacksOnly(on); }, true));
    m_filters.push_back(
        container.listen(detail::batchFilterProvider, [this](const std::optional<QString>&) { showBatchFilter(); }));
    m_batches = container.listen(
        leadBatchesProvider,
        [this](const state::AsyncValue<std::vector<LeadBatch>>& batches) { showBatches(batches); }, true);
}

void LeadFilterBar::showBatches(const state::AsyncValue<std::vector<LeadBatch>>& batches) {
    // While the batches load (or when they failed) only "All batches" is offered.
    m_batch->clear();
    m_batch->addItem(QStringLiteral("All batches"));
    for (const LeadBatch& batch : batches.valueOrNull().value_or(std::vector<LeadBatch>{})) {
        m_batch->addItem(batch.name, batch.id);
    }
    showBatchFilter();
}

void LeadFilterBar::showBatchFilter() {
    // A kept batch that is not listed shows "All batches" while the list stays narrowed by it.
    const std::optional<QString> chosen = m_container.read(detail::batchFilterProvider);
    m_batch->setCurrentValue(chosen ? QVariant(*chosen) : QVariant());
}

void LeadFilterBar::showCallbacksOnly(bool on) {
    m_callbacksOnly->setChecked(on);
    m_callbacksOnly->setIcon(MaterialIcons::icon(u"event_repeat", on ? AppColors::brand() : AppColors::muted()));
}

}  // namespace zelmo
