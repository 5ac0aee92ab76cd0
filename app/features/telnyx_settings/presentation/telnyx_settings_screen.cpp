/*
 * Shows the settings page as a header above one slot, whose content follows the settings provider.
 * Each provider state reaches showSettings(), which either passes a fresh row to the existing form
 * or replaces the slot's content with a form, an error with a retry, or a skeleton. Once a form
 * exists, reloads and failures leave it in place.
 */
#include "features/telnyx_settings/presentation/telnyx_settings_screen.h"

#include "core/errors/app_failure.h"
#include "features/telnyx_settings/application/telnyx_settings_providers.h"
#include "features/telnyx_settings/presentation/settings_form.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/widget_slot.h"

#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kSkeletonRows = 6;
constexpr int kSkeletonColumns = 5;

}  // namespace

// The router parameter is unnamed because the screen doesn't use it.
TelnyxSettingsScreen::TelnyxSettingsScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent), m_container(container), m_slot(new QWidget) {
    WidgetSlot::layoutOf(m_slot);
    auto* header = new PageHeader(QStringLiteral("Telnyx Settings"),
                                  QStringLiteral("Connection, messaging profile, recording and spend controls"));
    auto* body = new PageBody({header, m_slot}, true, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
    // Subscribing comes last because the callback fills m_slot, which must already have its
    // layout. The subscription is kept in a member so that it lasts as long as the screen.
    m_settings = container.listen(
        telnyxSettingsProvider, [this](const state::AsyncValue<TelnyxSettings>& settings) { showSettings(settings); }, true);
}

void TelnyxSettingsScreen::showSettings(const state::AsyncValue<TelnyxSettings>& settings) {
    if (m_form && settings.hasValue()) {
        // A reload keeps what was typed; only the stored row's own display follows it.
        m_form->setStored(settings.value());
        return;
    }
    if (m_form && (settings.isRefreshing() || settings.hasError())) {
        return;  // a reload in progress, or one that failed, keeps the form and what was typed in it
    }
    // Cleared before the branches run, so form() gives null while an error or the skeleton is
    // shown; only the value branch sets it again. A failed first load gets here because m_form is
    // still null, and so shows the error.
    m_form = nullptr;
    QWidget* content = settings.when(
        [this](const TelnyxSettings& row) -> QWidget* {
            m_form = new SettingsForm(m_container, row);
            return m_form;
        },
        [this](std::exception_ptr error) -> QWidget* {
            return EmptyState::error(AppFailure::from(error).message(), [this] { m_container.invalidate(telnyxSettingsProvider); });
        },
        [this]() -> QWidget* { return new TableSkeleton(kSkeletonRows, kSkeletonColumns, nullptr, m_container.read(uiClockProvider)); });
    // The slot is given both the outgoing and the incoming widget, so m_content must be updated
    // after each swap for the next one to name the right widget.
    WidgetSlot::replace(m_slot, m_content, content);
    m_content = content;
}

}  // namespace zelmo
