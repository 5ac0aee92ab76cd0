#pragma once

#include "features/telnyx_settings/domain/webhook_urls.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QWidget>

namespace zelmo {

// "Webhook URLs": this backend's two webhook addresses, asked for once when the card is made. Until
// they arrive, and for good when asking fails, a placeholder stands in.
class WebhookUrlsCard : public QWidget {
    Q_OBJECT
public:
    explicit WebhookUrlsCard(state::ProviderContainer& container, QWidget* parent = nullptr);

    bool hasAddresses() const { return m_rows != nullptr; }

private:
    QCoro::Task<> load();
    void showAddresses(const WebhookUrls& urls);
    QWidget* _urlRow(const QString& label, const QString& address);

    state::ProviderContainer& m_container;
    QWidget* m_body;
    QWidget* m_placeholder;
    QWidget* m_rows = nullptr;
};

}  // namespace zelmo
