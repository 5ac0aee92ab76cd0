/*
 * Shows the SMTP settings page: a header, a line for failed reloads, a slot with changing content
 * and the email log. The subscription to smtpSettingsProvider passes each state to show(), which
 * either hands the row to the existing form or puts new content in the slot. The form is kept
 * through reloads and failed reloads so that typed text survives them. m_form is set only while
 * the slot holds a form.
 */
#include "features/email/presentation/smtp_settings_screen.h"

#include "core/errors/app_failure.h"
#include "features/email/application/email_providers.h"
#include "features/email/presentation/email_log_list.h"
#include "features/email/presentation/smtp_settings_form.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/reload_failure_line.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/widget_slot.h"

#include "state/provider_container.h"

#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kSkeletonRows = 5;
constexpr int kSkeletonColumns = 2;
// The log sits a little further below the form than the page's usual spacing.
constexpr int kLogGap = 20 - PageBody::kSpacing;

QWidget* inCard(QWidget* state) { return new SectionCard(state, QMargins(16, 24, 16, 24)); }

}  // namespace

SmtpSettingsScreen::SmtpSettingsScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_failureLine(new ReloadFailureLine),
      m_slot(new QWidget),
      m_logs(new EmailLogList(container)) {
    auto* header = new PageHeader(QStringLiteral("SMTP Settings"), QStringLiteral("How confirmation emails leave the building"));
    WidgetSlot::layoutOf(m_slot);
    auto* logs = new QWidget;
    auto* logColumn = new QVBoxLayout(logs);
    logColumn->setContentsMargins(0, kLogGap, 0, 0);
    logColumn->addWidget(m_logs);
    auto* body = new PageBody({header, m_failureLine, m_slot, logs}, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
    // Listening starts after the slot has its layout, because show() puts its content there.
    m_subscription = container.listen(
        smtpSettingsProvider, [this](const state::AsyncValue<std::optional<SmtpSettings>>& settings) { show(settings); },
        true);
}

void SmtpSettingsScreen::show(const state::AsyncValue<std::optional<SmtpSettings>>& settings) {
    // The line reports an error only beside an existing form. Without one, the error takes up the
    // slot instead, through the error branch below.
    m_failureLine->follow(m_form && settings.hasError() ? settings.error() : nullptr,
                          [this] { m_container.invalidate(smtpSettingsProvider); });
    // The outer optional is empty when no value has been read, the inner one when the read found
    // no row. Only with both filled is there a row for the form.
    const std::optional<std::optional<SmtpSettings>> value = settings.valueOrNull();
    if (m_form && value && *value) {
        // Read again: the form keeps what was typed and follows the stored row elsewhere.
        m_form->setSettings(**value);
        return;
    }
    if (m_form && (settings.isRefreshing() || settings.hasError())) {
        return;  // a reload in progress, or one that failed, keeps the form and what was typed in it
    }
    Clock* clock = m_container.read(uiClockProvider);
    // Cleared before the branches run, since only the one that finds a row sets it again. If the
    // row has vanished and no reload or error is pending, the form gives way to the missing-row
    // card and form() returns null.
    m_form = nullptr;
    QWidget* content = settings.when(
        [this](const std::optional<SmtpSettings>& row) -> QWidget* {
            if (!row) {
                return inCard(new EmptyState(MaterialIcons::icon(u"dns", AppColors::brand()),
                                             QStringLiteral("No SMTP row"),
                                             QStringLiteral("The settings row is missing. Re-run the database "
                                                            "migrations to recreate it.")));
            }
            m_form = new SmtpSettingsForm(m_container, *row);
            return m_form;
        },
        [this](std::exception_ptr error) -> QWidget* {
            // The retry action captures the container itself instead of this screen, and needs
            // nothing else to start a new read.
            state::ProviderContainer& container = m_container;
            return inCard(EmptyState::error(AppFailure::from(error).message(),
                                            [&container] { container.invalidate(smtpSettingsProvider); }));
        },
        [clock]() -> QWidget* { return new TableSkeleton(kSkeletonRows, kSkeletonColumns, nullptr, clock); });
    // replace() needs the old content, so m_content may change only afterwards.
    WidgetSlot::replace(m_slot, m_content, content);
    m_content = content;
}

}  // namespace zelmo
