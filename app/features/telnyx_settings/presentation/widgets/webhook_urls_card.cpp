/*
 * Shows the voice and SMS webhook addresses in a section card, each with a copy button. The
 * constructor puts a skeleton into m_body and starts load(), which asks the repository once and
 * hands the answer to showAddresses(). That swaps the skeleton for the rows and sets m_rows, which
 * is what hasAddresses() reports.
 */
#include "features/telnyx_settings/presentation/widgets/webhook_urls_card.h"

#include "core/notifications/app_toast.h"
#include "core/theme/theme_colors.h"
#include "core/utils/async/while_alive.h"
#include "features/telnyx_settings/application/telnyx_settings_providers.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/skeleton.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/widget_slot.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {

WebhookUrlsCard::WebhookUrlsCard(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_body(new QWidget),
      m_placeholder(new Skeleton(60, std::nullopt, 6, nullptr, container.read(uiClockProvider))) {
    WidgetSlot::layoutOf(m_body)->addWidget(m_placeholder);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SectionCard(m_body, QMargins(20, 8, 20, 16), QStringLiteral("Webhook URLs")));
    // Must stay last: a QCoro task runs at once, on this stack, up to its first suspension, so the
    // body and placeholder that showAddresses() uses have to exist by now. Nobody awaits the task.
    load();
}

QCoro::Task<> WebhookUrlsCard::load() {
    try {
        QCoro::Task<WebhookUrls> asking = m_container.read(telnyxSettingsRepositoryProvider)->webhookUrls();
        const WebhookUrls urls = co_await whileAlive(this, std::move(asking));
        showAddresses(urls);
    } catch (const OwnerGone&) {
        // Kept apart from a failed request: the catch-all below would swallow it and end the task
        // as if it had run normally.
        throw;
    } catch (...) {
        // The placeholder stays: the addresses are only a convenience here.
    }
}

// Expects the placeholder still to stand in m_body, and clears the pointer after the swap. load()
// calls it at most once for a card.
void WebhookUrlsCard::showAddresses(const WebhookUrls& urls) {
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* hint = new PlainLabel(QStringLiteral("Paste these into the Telnyx portal: the voice URL on the connection, the "
                                               "SMS URL on the messaging profile."),
                                rows);
    hint->setWordWrap(true);
    Typography::setMuted(hint);
    column->addWidget(hint);
    column->addWidget(_urlRow(QStringLiteral("Voice"), urls.voiceWebhookUrl));
    column->addWidget(_urlRow(QStringLiteral("SMS"), urls.smsWebhookUrl));
    WidgetSlot::replace(m_body, m_placeholder, rows);
    m_placeholder = nullptr;
    m_rows = rows;
}

// The row is made without a parent; the column layout it is added to gives it one.
QWidget* WebhookUrlsCard::_urlRow(const QString& label, const QString& address) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* name = new PlainLabel(label, row);
    name->setFont(Typography::strong());
    // The same fixed width in both rows lines up the address boxes.
    name->setFixedWidth(52);
    line->addWidget(name);
    auto* box = new PlainLabel(address, row);
    box->setObjectName(QStringLiteral("webhookAddress"));
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long address must not widen the page on a narrow window: the box cuts it instead.
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    box->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 6px; padding: 6px 8px; }")
                           .arg(ThemeColors::of(ColorRole::Line).name()));
    line->addWidget(box, 1);
    auto* copy = new QToolButton(row);
    // Gives "copyVoice" and "copySMS", so the two buttons can be told apart, while both address
    // boxes share one object name.
    copy->setObjectName(QStringLiteral("copy") + label);
    copy->setAutoRaise(true);
    copy->setToolTip(QStringLiteral("Copy"));
    copy->setIcon(MaterialIcons::icon(u"content_copy", AppColors::muted()));
    // Label and address are captured by value, since the references end with this method but
    // clicks come later. With the card as context, the connection ends when the card is destroyed.
    connect(copy, &QToolButton::clicked, this, [this, label, address] {
        QApplication::clipboard()->setText(address);
        AppToast::success(this, label + QStringLiteral(" webhook URL copied."));
    });
    line->addWidget(copy);
    return row;
}

}  // namespace zelmo
